// How error texts are shown: a message that does not end in a full stop or a character below it
// (such as "!", ")" or a blank) gets a full stop appended. Empty text stays empty.
#pragma once

#include <string>

inline std::string AppendFullStop(std::string text) {
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
  return text;
}

// The caption of every box that reports an error by its message, at startup and while the
// windows run alike.
inline constexpr char ErrorCaption[] = "Fehler";
