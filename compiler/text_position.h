// Finding the first character of a UTF-8 text that code page 1252 cannot hold, by line and column.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct TextProblem {
  size_t Line = 1, Column = 1;  // from 1; columns count characters, as the TOML parser's do
  std::string What;             // "the character "Ω" (U+03A9) is outside code page 1252"
  std::string Place() const { return std::to_string(Line) + ":" + std::to_string(Column); }
};

// The first character from (line, column) on, up to but not including (endLine, endColumn), that
// is not UTF-8 or lies outside code page 1252.
std::optional<TextProblem> FindCp1252Problem(std::string_view utf8, size_t line = 1, size_t column = 1,
                                             size_t endLine = SIZE_MAX, size_t endColumn = SIZE_MAX);

// The first byte of text that is not part of a UTF-8 character (a Latin-1 "é", say).
std::optional<TextProblem> FindUtf8Problem(std::string_view text);

// Why a text cannot be read as UTF-8 at all ("UTF-16 text; save it as UTF-8"), or nothing.
std::optional<std::string> Utf16Problem(std::string_view bytes);
