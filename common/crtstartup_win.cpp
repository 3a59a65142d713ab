// Stand-ins for parts of the C run-time's start-up code that a shipped program has no use for.
// Like the stand-ins beside it, this file is linked into each shipped program itself; should the
// library's file be needed for another of its names, the link fails on the doubled definition.
//
// - The relocator of data that a program imports from a DLL without declaring it imported: the
//   linker then leaves a list of places to patch at start-up, and the run-time's code for it
//   (some 3 KB with its search of the program's sections) makes the code pages writable to do so.
//   The programs link the libraries statically and declare every Windows function and datum
//   imported, so the list is empty; should it ever hold an entry, the program stops at once
//   rather than run with an unpatched address.
// - The handler of errors in the C library's mathematical functions: the run-time's writes each
//   one to a standard error that a GUI program does not have. Without it the library's own
//   answer applies, as with the run-time's, which returns 0 after writing.
// - The filter of exceptions that nothing handles: the run-time's passes them to the handlers of
//   the C library's signals, which the programs never set, and keeps a list of keys with
//   destructors for each thread, which the programs never register.
#include <windows.h>

#include <float.h>
#include <cstdlib>

extern "C" {

// Both ends of the list, which the linker places.
extern char __RUNTIME_PSEUDO_RELOC_LIST__;
extern char __RUNTIME_PSEUDO_RELOC_LIST_END__;

void _pei386_runtime_relocator() {
  if (&__RUNTIME_PSEUDO_RELOC_LIST__ != &__RUNTIME_PSEUDO_RELOC_LIST_END__) std::abort();
}

struct _exception;

int _matherr(struct _exception*) { return 0; }

// Would register the handler above with the C library.
void __mingw_setusermatherr(int (*)(struct _exception*)) {}

// The filter that the start-up installs over the system's, which it keeps here.
LPTOP_LEVEL_EXCEPTION_FILTER __mingw_oldexcpt_handler = nullptr;

LONG CALLBACK _gnu_exception_handler(EXCEPTION_POINTERS* exception) {
  const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
  // A C++ exception that no handler caught, where the system raises them (64-bit Windows): the
  // thrower then ends the program as the language says.
  if ((record.ExceptionCode & 0x20FFFFFF) == 0x20474343 && !(record.ExceptionFlags & EXCEPTION_NONCONTINUABLE))
    return EXCEPTION_CONTINUE_EXECUTION;
  return __mingw_oldexcpt_handler ? __mingw_oldexcpt_handler(exception) : EXCEPTION_CONTINUE_SEARCH;
}

// Called by the start-up's thread-local data callback for each thread and the process.
BOOL __mingw_TLScallback(HANDLE, DWORD reason, LPVOID) {
  if (reason == DLL_THREAD_ATTACH) _fpreset();  // each thread computes as the main one does
  return TRUE;
}

}  // extern "C"
