#include "compiler/text_position.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "compiler/cp1252.h"

namespace {

// Length of the UTF-8 sequence that starts with lead, 1 for a byte that starts none.
size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF5) return 4;
  if (lead >= 0xE0 && lead < 0xF0) return 3;
  if (lead >= 0xC2 && lead < 0xE0) return 2;
  return 1;
}

// Whether the sequence is one whole UTF-8 character (the lead byte's length taken as found).
bool IsUtf8(std::string_view sequence) {
  const auto lead = static_cast<unsigned char>(sequence[0]);
  if (lead < 0x80) return true;
  if (sequence.size() != SequenceLength(lead) || sequence.size() == 1) return false;
  for (size_t i = 1; i < sequence.size(); ++i)
    if ((static_cast<unsigned char>(sequence[i]) & 0xC0) != 0x80) return false;
  return true;
}

std::string Describe(std::string_view sequence) {
  char code[48];
  bool valid = sequence.size() > 1 || static_cast<unsigned char>(sequence[0]) < 0x80;
  char32_t cp = static_cast<unsigned char>(sequence[0]) & (0x7F >> sequence.size());
  for (size_t i = 1; i < sequence.size() && valid; ++i) {
    valid = (static_cast<unsigned char>(sequence[i]) & 0xC0) == 0x80;
    cp = cp << 6 | (static_cast<unsigned char>(sequence[i]) & 0x3F);
  }
  if (!valid) {
    // Such as a Latin-1 "é" in a file that was not saved as UTF-8.
    std::snprintf(code, sizeof code, "the byte 0x%02X, which is not UTF-8", static_cast<unsigned char>(sequence[0]));
    return code + std::string(" (save the file as UTF-8)");
  }
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
  return "the character \"" + std::string(sequence) + "\" (" + code + "), which code page 1252 cannot hold";
}

// The first character in the range that is not UTF-8, or (withCp1252) not in code page 1252 either.
std::optional<TextProblem> FindProblem(std::string_view utf8, size_t line, size_t column, size_t endLine,
                                       size_t endColumn, bool withCp1252) {
  size_t atLine = 1, atColumn = 1;
  for (size_t i = 0; i < utf8.size();) {
    const size_t length = std::min(SequenceLength(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
    if (atLine > endLine || (atLine == endLine && atColumn >= endColumn)) break;
    const std::string_view sequence = utf8.substr(i, length);
    const bool started = atLine > line || (atLine == line && atColumn >= column);
    if (started && (withCp1252 ? !Utf8ToCp1252(sequence) : !IsUtf8(sequence)))
      return TextProblem{atLine, atColumn, Describe(sequence)};
    if (utf8[i] == '\n') ++atLine, atColumn = 1;
    else ++atColumn;
    i += length;
  }
  return std::nullopt;
}

}  // namespace

std::optional<TextProblem> FindCp1252Problem(std::string_view utf8, size_t line, size_t column, size_t endLine,
                                             size_t endColumn) {
  return FindProblem(utf8, line, column, endLine, endColumn, true);
}

std::optional<TextProblem> FindUtf8Problem(std::string_view text) { return FindProblem(text, 1, 1, SIZE_MAX, SIZE_MAX, false); }

std::optional<std::string> Utf16Problem(std::string_view bytes) {
  const bool bom = bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
  // Without a byte order mark, ASCII text in UTF-16 has a 0 byte beside its first character.
  const bool zeros = bytes.size() >= 2 && (bytes[0] == '\0') != (bytes[1] == '\0');
  if (bom || zeros) return "UTF-16 text; save it as UTF-8";
  return std::nullopt;
}
