// Stand-ins for three corners of the C++ run-time that bring far more into a program than they do.
// The linker takes a program's own definitions before the library's, so this file is linked into
// each shipped program itself. Should the library be needed for one of these names all the same,
// the link fails on the doubled definition rather than growing quietly.
//
// - The terminate handler, run when an exception finds no handler or leaves a noexcept function:
//   the run-time's names the exception's type through a demangler of some 45 KB, on a standard
//   error that a GUI program does not have. This one ends the program the same way and writes the
//   exception's text where a standard error exists (under Wine, the terminal).
// - The errors that the standard containers raise when misused (a position past the end, a size
//   beyond the maximum): the run-time's classes for them keep their text in a second, older string
//   type, whose code (some 50 KB) would come along for these alone. Here they are one class with
//   the same text, seen by every handler as the std::exception it is.
// - The memory of exception objects: the run-time's allocation keeps a pool of 64 KB, taken at
//   the start of every program and guarded by a lock, for exceptions thrown when the heap is
//   exhausted (2 KB of code). Here each comes from the heap, and a small reserve serves one
//   exception at a time when the heap has nothing left.
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <exception>
#include <new>
#include <string>
#include <unwind.h>

#include "common/format.h"

namespace {

class ContainerMisuse : public std::exception {
public:
  explicit ContainerMisuse(std::string text) : text_(std::move(text)) {}
  const char* what() const noexcept override { return text_.c_str(); }

private:
  std::string text_;
};

// The header that the run-time keeps before each exception object (and, alone, for an exception
// thrown again from a std::exception_ptr), laid out as the run-time was compiled with it: what
// was thrown, the handlers' progress, the unwinder's own record last. Their sizes are those the
// run-time's allocation adds: 96 and 80 bytes on 32-bit Windows, 160 and 144 on 64-bit.
struct ExceptionHeader {
  std::type_info* exceptionType;
  void (*exceptionDestructor)(void*);
  std::terminate_handler unexpectedHandler;
  std::terminate_handler terminateHandler;
  ExceptionHeader* nextException;
  int handlerCount;
  int handlerSwitchValue;
  const unsigned char* actionRecord;
  const unsigned char* languageSpecificData;
  _Unwind_Ptr catchTemp;
  void* adjustedPtr;
  _Unwind_Exception unwindHeader;
};
struct CountedExceptionHeader {
  int referenceCount;
  ExceptionHeader exception;
};
static_assert(sizeof(CountedExceptionHeader) == (sizeof(void*) == 4 ? 96 : 160));
static_assert(sizeof(ExceptionHeader) == (sizeof(void*) == 4 ? 80 : 144));

// Room for one exception when the heap has none: the engine's exceptions take less than half.
alignas(16) unsigned char reserve[512];
std::atomic_flag reserveTaken = ATOMIC_FLAG_INIT;

// A block of `size` bytes whose first `header` bytes are zero.
void* AllocateWithHeader(size_t size, size_t header) noexcept {
  void* block = std::malloc(size);
  if (!block && size <= sizeof reserve && !reserveTaken.test_and_set()) block = reserve;
  if (!block) std::terminate();
  std::memset(block, 0, header);
  return block;
}

void FreeWithHeader(void* block) noexcept {
  if (block == reserve)
    reserveTaken.clear();
  else
    std::free(block);
}

}  // namespace

namespace __cxxabiv1 {

extern "C" void* __cxa_allocate_exception(std::size_t thrownSize) noexcept {
  constexpr size_t header = sizeof(CountedExceptionHeader);
  return static_cast<char*>(AllocateWithHeader(header + thrownSize, header)) + header;
}

extern "C" void __cxa_free_exception(void* thrown) noexcept {
  FreeWithHeader(static_cast<char*>(thrown) - sizeof(CountedExceptionHeader));
}

extern "C" __cxa_dependent_exception* __cxa_allocate_dependent_exception() noexcept {
  return static_cast<__cxa_dependent_exception*>(AllocateWithHeader(sizeof(ExceptionHeader), sizeof(ExceptionHeader)));
}

extern "C" void __cxa_free_dependent_exception(__cxa_dependent_exception* header) noexcept {
  FreeWithHeader(header);
}

}  // namespace __cxxabiv1

namespace __gnu_cxx {

void __verbose_terminate_handler() {
  if (abi::__cxa_current_exception_type()) {
    try {
      throw;
    } catch (const std::exception& error) {
      std::fputs("terminate called after throwing an exception: ", stderr);
      std::fputs(error.what(), stderr);
      std::fputs("\n", stderr);
    } catch (...) {
      std::fputs("terminate called after throwing an exception\n", stderr);
    }
  } else {
    std::fputs("terminate called without an active exception\n", stderr);
  }
  std::abort();
}

}  // namespace __gnu_cxx

namespace std {

void __throw_logic_error(const char* text) { throw ContainerMisuse(text); }

void __throw_length_error(const char* text) { throw ContainerMisuse(text); }

void __throw_out_of_range_fmt(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatList(format, args);
  va_end(args);
  throw ContainerMisuse(std::move(text));
}

// The rest of the library's file of these, which would otherwise come along with it.
void __throw_bad_alloc() { throw std::bad_alloc(); }

void __throw_bad_array_new_length() { throw std::bad_array_new_length(); }

}  // namespace std
