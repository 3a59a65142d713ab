// Text helpers for paths and strings. Portable: no Windows header, builds natively.
#pragma once

#include <cstddef>
#include <string>

// Empty stays empty; otherwise a "\" is appended unless the text already ends with one.
std::string AppendBackslash(const std::string& text);
// Removes exactly one trailing "\" when there is one.
std::string StripBackslash(const std::string& text);
// Like StripBackslash, but a drive root ("C:\") and a text of one character stay as they are.
std::string StripBackslashUnlessRoot(const std::string& text);
// The directory part of a path up to and including its last "\" or ":"; empty when none.
std::string DirectoryPart(const std::string& path);
// Removes blanks and control characters (codes 0 to 32) at both ends.
std::string TrimBlanksAndControls(const std::string& text);
// Trims blanks and control characters at both ends; encloses the result in double quotes when
// it contains a blank and is not already enclosed in them.
std::string QuoteIfSpaced(const std::string& text);
// A letter of the ASCII alphabet in upper or lower case, as drive letters are compared and shown;
// any other character stays as it is.
inline char UpperLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
inline char LowerLetter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
// Replaces every occurrence of search, scanning left to right; an inserted text is never
// scanned again. An empty search text changes nothing.
void ReplaceAll(std::string& text, const std::string& search, const std::string& replacement);

// The retry step of the growing-buffer pattern: buffer was sized before a system call that
// returned n. Sets the buffer's length to n and returns whether n was smaller than the length
// before (the value fitted). When false, the caller calls again with the enlarged buffer.
bool FitToReturnedLength(std::string& buffer, size_t n);
