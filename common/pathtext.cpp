/*
 * Works on paths as plain text and never asks the file system about them. Most helpers return a
 * changed copy; ReplaceAll and FitToReturnedLength alter the caller's string in place.
 */
#include "common/pathtext.h"

std::string AppendBackslash(const std::string& text) {
  if (text.empty() || text.back() == '\\') return text;
  return text + '\\';
}

std::string StripBackslash(const std::string& text) {
  if (!text.empty() && text.back() == '\\') return text.substr(0, text.size() - 1);
  return text;
}

std::string StripBackslashUnlessRoot(const std::string& text) {
  const size_t n = text.size();
  // The length test comes first so that n - 2 cannot wrap below zero. "C:\Dir\" becomes "C:\Dir",
  // while the colon in "C:\" keeps the backslash.
  if (n >= 2 && text[n - 1] == '\\' && text[n - 2] != ':') return text.substr(0, n - 1);
  return text;
}

std::string DirectoryPart(const std::string& path) {
  const size_t pos = path.find_last_of("\\:");
  return pos == std::string::npos ? std::string() : path.substr(0, pos + 1);
}

std::string TrimBlanksAndControls(const std::string& text) {
  // Blanks and control characters: codes 1..32 (and 0) as unsigned bytes.
  auto isTrimmed = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  size_t first = 0, last = text.size();
  while (first < last && isTrimmed(text[first])) ++first;
  while (last > first && isTrimmed(text[last - 1])) --last;
  return text.substr(first, last - first);
}

std::string QuoteIfSpaced(const std::string& text) {
  std::string result = TrimBlanksAndControls(text);
  // Without the length test a lone quote would count as both the opening and the closing one.
  const bool quoted = result.size() >= 2 && result.front() == '"' && result.back() == '"';
  if (result.find(' ') != std::string::npos && !quoted) result = '"' + result + '"';
  return result;
}

void ReplaceAll(std::string& text, const std::string& search, const std::string& replacement) {
  if (search.empty()) return;
  size_t pos = 0;
  while ((pos = text.find(search, pos)) != std::string::npos) {
    text.replace(pos, search.size(), replacement);
    // Stepping past the inserted text keeps a replacement of "a" by "aa" from looping forever.
    pos += replacement.size();
  }
}

bool FitToReturnedLength(std::string& buffer, size_t n) {
  // Compared before resize changes the size: with 260 bytes, n = 20 gives true and n = 260 false.
  const bool fitted = n < buffer.size();
  buffer.resize(n);
  return fitted;
}
