// Stand-ins for two parts of the C run-time's start-up code that a shipped program has no use for.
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

}  // extern "C"
