#include "common/cmdline.h"

#include <algorithm>

std::string CommandLineTailOf(const std::string& commandLine) {
  size_t pos = 0;
  bool inQuotes = false;
  // Only the blank ends the program name; tabs belong to it.
  for (; pos < commandLine.size(); ++pos) {
    const char c = commandLine[pos];
    if (c == '"') inQuotes = !inQuotes;
    else if (c == ' ' && !inQuotes) break;
  }
  while (pos < commandLine.size() && commandLine[pos] == ' ') ++pos;
  return commandLine.substr(pos);
}

namespace {

// Separators are the codes 1..32. A 0 byte inside the text ends it, as in the system's
// zero-terminated command line.
bool IsSeparator(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 1 && u <= 32;
}

bool IsParamChar(char c) { return static_cast<unsigned char>(c) > 32; }

// The end of the text as the system sees it: its first 0 byte, or its size.
size_t TextEnd(const std::string& text) { return std::min(text.find('\0'), text.size()); }

// NextParam with the end of the text already known, so a walk over all parameters looks for the
// 0 byte once and not once per parameter.
std::string NextParamBefore(const std::string& text, size_t end, size_t& pos) {
  if (pos > end) pos = end;
  for (;;) {
    while (pos < end && IsSeparator(text[pos])) ++pos;
    if (pos + 1 < end && text[pos] == '"' && text[pos + 1] == '"') {
      pos += 2;
      continue;
    }
    break;
  }
  std::string param;
  while (pos < end && IsParamChar(text[pos]) && param.size() < MaxParamLength) {
    if (text[pos] == '"') {
      ++pos;
      // A quoted run is copied up to the closing quote; what does not fit in the parameter is
      // dropped, so the parameter never exceeds MaxParamLength.
      while (pos < end && text[pos] != '"') {
        if (param.size() < MaxParamLength) param += text[pos];
        ++pos;
      }
      if (pos < end) ++pos;
    } else {
      param += text[pos++];
    }
  }
  return param;
}

}  // namespace

std::string NextParam(const std::string& text, size_t& pos) { return NextParamBefore(text, TextEnd(text), pos); }

std::vector<std::string> SplitParams(const std::string& tail) {
  const size_t end = TextEnd(tail);
  std::vector<std::string> params;
  size_t pos = 0;
  for (std::string param = NextParamBefore(tail, end, pos); !param.empty(); param = NextParamBefore(tail, end, pos))
    params.push_back(std::move(param));
  return params;
}

int CountParamsIn(const std::string& tail) { return static_cast<int>(SplitParams(tail).size()); }

std::string ParamOf(const std::string& tail, int index) {
  const std::vector<std::string> params = SplitParams(tail);
  return index >= 1 && static_cast<size_t>(index) <= params.size() ? params[static_cast<size_t>(index) - 1]
                                                                    : std::string();
}
