/*
 * Converts text between UTF-8 and code page 1252, and from the code page to UTF-16. HighControls
 * serves both directions: CodePointToByte searches it and ByteToCodePoint indexes it. Going to the
 * code page can fail, and one bad character then rejects the whole text; the other direction
 * replaces undefined bytes and has no failure result.
 */
#include "compiler/cp1252.h"

#include <cstdint>

namespace {

// Code points of the bytes 80 to 9F hex; 0 marks the bytes that code page 1252 leaves undefined.
constexpr char16_t HighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Outside 80 to 9F hex, a byte equals its code point. U+20AC stands at index 0 of the table and so
// becomes byte 80 hex, while U+0081 is in neither range nor table and gives nothing.
std::optional<char> CodePointToByte(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  for (int i = 0; i < 32; ++i)
    if (HighControls[i] != 0 && HighControls[i] == cp) return static_cast<char>(0x80 + i);
  return std::nullopt;
}

char16_t ByteToCodePoint(char c) {
  const auto byte = static_cast<uint8_t>(c);
  if (byte < 0x80 || byte >= 0xA0) return byte;
  return HighControls[byte - 0x80] ? HighControls[byte - 0x80] : 0xFFFD;
}

// Three bytes are enough because ByteToCodePoint returns a single char16_t and no surrogates.
// U+20AC comes out as E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::optional<std::string> Utf8ToCp1252(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<uint8_t>(utf8[i]);
    int extra = 0;
    char32_t cp = lead;
    // C0 and C1 could only start overlong forms, and F5 upward would exceed U+10FFFF. These and
    // stray continuation bytes fall to the last branch.
    if (lead >= 0xF0 && lead < 0xF5) { extra = 3; cp = lead & 0x07; }
    else if (lead >= 0xE0 && lead < 0xF0) { extra = 2; cp = lead & 0x0F; }
    else if (lead >= 0xC2 && lead < 0xE0) { extra = 1; cp = lead & 0x1F; }
    else if (lead >= 0x80) return std::nullopt;
    // i + extra is the index of the sequence's last byte, so a sequence cut off at the end is
    // refused before the loop reads past the text.
    if (i + extra >= utf8.size() && extra > 0) return std::nullopt;
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<uint8_t>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      cp = (cp << 6) | (next & 0x3F);
    }
    // Overlong forms and surrogates are not valid UTF-8.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || (cp >= 0xD800 && cp < 0xE000))
      return std::nullopt;
    const auto byte = CodePointToByte(cp);
    if (!byte) return std::nullopt;
    out += *byte;
    i += 1 + extra;
  }
  return out;
}

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) AppendUtf8(out, ByteToCodePoint(c));
  return out;
}

std::u16string Cp1252ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (const char c : text) out += ByteToCodePoint(c);
  return out;
}
