// Stand-ins for two corners of the C++ run-time that bring far more into a program than they do.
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
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <new>
#include <string>

#include "common/format.h"

namespace {

class ContainerMisuse : public std::exception {
public:
  explicit ContainerMisuse(std::string text) : text_(std::move(text)) {}
  const char* what() const noexcept override { return text_.c_str(); }

private:
  std::string text_;
};

}  // namespace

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
