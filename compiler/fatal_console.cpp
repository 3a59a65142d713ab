// FatalError of the command-line compiler: the engine's message goes to the console (as UTF-8),
// then the silent abort unwinds to the command's handler.
#include <cstdio>

#include "common/errors.h"
#include "compiler/cp1252.h"

void FatalError(const std::string& text) {
  std::fprintf(stderr, "ombrel: %s\n", Cp1252ToUtf8(text).c_str());
  throw EAbort();
}
