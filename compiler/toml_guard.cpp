/*
 * Walks the manifest text once, byte by byte, keeping in one state whether the current byte
 * belongs to code, a comment or one of TOML's four kinds of string. Only bytes seen in code are
 * held to the ASCII and control character rules; the state decides which quotes open or close
 * something. The first offence throws, with its position taken from the line count and line start
 * kept along the way.
 */
#include "compiler/toml_guard.h"

#include "compiler/manifest.h"

void CheckTomlCharacters(std::string_view text, const std::string& displayName) {
  enum class In { Code, Comment, Basic, Literal, MultiBasic, MultiLiteral } in = In::Code;
  size_t line = 1, lineStart = 0;
  const auto fail = [&](size_t at, const char* what) {
    // Columns count characters, as the TOML parser's messages do: UTF-8 continuation bytes add none.
    size_t column = 1;
    // Given a = "é" é, the second é sits at byte 9; the first one's continuation byte is not
    // counted, so column 9 is reported, not 10.
    for (size_t k = lineStart; k < at; ++k) column += (static_cast<unsigned char>(text[k]) & 0xC0) != 0x80;
    throw ManifestError(displayName + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + what);
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto rest = text.substr(i);
    if (c == '\0') fail(i, "a 0 byte, which TOML does not allow");
    if (c == '\n') {
      ++line;
      lineStart = i + 1;
      // Comments and one-line strings end with the line, so an unclosed quote cannot hide the
      // lines after it. Multi-line strings keep their state.
      if (in == In::Comment || in == In::Basic || in == In::Literal) in = In::Code;
      continue;
    }
    switch (in) {
      case In::Code:
        if (static_cast<unsigned char>(c) >= 0x80) fail(i, "a non-ASCII character outside a string or comment");
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r') || c == 0x7F)
          fail(i, "a control character outside a string or comment");
        // Three quotes must be tested before one, or """ would open a one-line string. Adding 2
        // here and 1 in the loop steps past the whole delimiter.
        if (c == '#') in = In::Comment;
        else if (rest.starts_with("\"\"\"")) in = In::MultiBasic, i += 2;
        else if (rest.starts_with("'''")) in = In::MultiLiteral, i += 2;
        else if (c == '"') in = In::Basic;
        else if (c == '\'') in = In::Literal;
        break;
      case In::Comment:
        break;
      case In::Basic:
        if (c == '\\') ++i;
        else if (c == '"') in = In::Code;
        break;
      case In::Literal:
        if (c == '\'') in = In::Code;
        break;
      case In::MultiBasic:
        // An escaped quote is skipped, so \""" leaves two quotes and the string stays open. A line
        // break after the backslash is not skipped, since the branch above must count it.
        if (c == '\\' && i + 1 < text.size() && text[i + 1] != '\n') ++i;
        else if (rest.starts_with("\"\"\"")) in = In::Code, i += 2;
        break;
      case In::MultiLiteral:
        if (rest.starts_with("'''")) in = In::Code, i += 2;
        break;
    }
  }
}
