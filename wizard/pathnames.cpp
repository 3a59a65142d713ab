/*
 * Splits a path at its backslashes and tests each name in turn, stopping at the first bad one;
 * device names are compared in upper case after the extension is cut off.
 */
#include "wizard/pathnames.h"

#include <cctype>

namespace {

std::string UpperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace

bool IsDeviceName(const std::string& name) {
  // The system compares the part before the first dot, with the blanks at its end dropped.
  std::string base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  base = UpperAscii(base);
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") return true;
  // The length test lets "COM10" pass, and the digit range lets "COM0" pass.
  return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) && base[3] >= '1' &&
         base[3] <= '9';
}

NameProblem FindNameProblem(const std::string& path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    const std::string name = path.substr(start, end - start);
    start = end + 1;
    if (name.empty()) continue;
    // Tested before the trailing dot, which would otherwise claim both names.
    if (name == "." || name == "..") return {NameFault::nfDotName, name};
    if (name.back() == '.' || name.back() == ' ') return {NameFault::nfTrailingDotOrBlank, name};
    if (IsDeviceName(name)) return {NameFault::nfDeviceName, name};
  }
  // The default fault is nfNone: no name was refused.
  return {};
}
