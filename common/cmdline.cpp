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

}  // namespace

std::string NextParam(const std::string& text, size_t& pos) {
  const size_t end = std::min(text.find('\0'), text.size());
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

int CountParamsIn(const std::string& tail) {
  size_t pos = 0;
  int count = 0;
  while (!NextParam(tail, pos).empty()) ++count;
  return count;
}

std::string ParamOf(const std::string& tail, int index) {
  if (index < 1) return {};
  size_t pos = 0;
  std::string param;
  for (int i = 0; i < index; ++i) {
    param = NextParam(tail, pos);
    if (param.empty()) break;
  }
  return param;
}
