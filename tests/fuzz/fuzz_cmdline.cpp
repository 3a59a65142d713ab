// Command-line parsing on arbitrary bytes: the walk over the program name, NextParam's
// quoting and the parameter length limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/cmdline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string commandLine(reinterpret_cast<const char*>(data), size);
  const std::string tail = CommandLineTailOf(commandLine);
  if (tail.size() > commandLine.size()) std::abort();

  size_t pos = 0;
  int count = 0;
  for (;;) {
    const size_t before = pos;
    const std::string param = NextParam(tail, pos);
    if (param.empty()) break;
    // Each parameter stays within the limit and consumes input.
    if (param.size() > MaxParamLength || pos <= before || pos > tail.size()) std::abort();
    ++count;
  }
  if (CountParamsIn(tail) != count) std::abort();
  if (count > 0 && ParamOf(tail, count).empty()) std::abort();
  if (!ParamOf(tail, count + 1).empty()) std::abort();
  return 0;
}
