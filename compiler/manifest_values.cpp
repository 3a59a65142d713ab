/*
 * Turns the text of single manifest values into packed numbers and raw bytes. The parsers share no
 * state and take their text whole: a part that is missing, malformed or out of range raises
 * ValueProblem. ParseUnsigned and HexDigit do the digit work and report failure by their return
 * value, which leaves the wording of the message to the parser that called them.
 */
#include "compiler/manifest_values.h"

#include <array>
#include <charconv>
#include <vector>

namespace {

// The Windows system colour indices, by the names of their constants without the prefix.
constexpr std::array<std::string_view, 25> SystemColors = {
    "scrollbar",     "background",     "activecaption", "inactivecaption", "menu",
    "window",        "windowframe",    "menutext",      "windowtext",      "captiontext",
    "activeborder",  "inactiveborder", "appworkspace",  "highlight",       "highlighttext",
    "btnface",       "btnshadow",      "graytext",      "btntext",         "inactivecaptiontext",
    "btnhighlight",  "3ddkshadow",     "3dlight",       "infotext",        "infobk"};

// Accepts decimal digits and nothing else: from_chars takes no sign for an unsigned type and skips
// no spaces, and the pointer check refuses a rest, as in "4x".
bool ParseUnsigned(std::string_view text, unsigned& value) {
  if (text.empty()) return false;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

uint16_t ParseWinVersion(std::string_view text) {
  const auto bad = [&] {
    return ValueProblem("\"" + std::string(text) + "\" is not a Windows version such as \"4.0\", \"3.51\" or \"0\"");
  };
  const size_t dot = text.find('.');
  unsigned major = 0, minor = 0;
  if (!ParseUnsigned(text.substr(0, dot), major) || major > 255) throw bad();
  if (dot != std::string_view::npos) {
    const auto fraction = text.substr(dot + 1);
    if (fraction.size() < 1 || fraction.size() > 2 || !ParseUnsigned(fraction, minor)) throw bad();
    // Makes "4.1" the same version as "4.10", 040Ah, while "4.01" is 0401h.
    if (fraction.size() == 1) minor *= 10;
  }
  return static_cast<uint16_t>(major << 8 | minor);
}

int32_t ParseColor(std::string_view text) {
  if (text.size() == 7 && text[0] == '#') {
    uint32_t rgb = 0;
    for (size_t i = 1; i < 7; ++i) {
      const int digit = HexDigit(text[i]);
      if (digit < 0) break;
      rgb = rgb << 4 | static_cast<uint32_t>(digit);
      // Swaps red and blue: #FF8000 becomes 000080FFh. A text with a bad digit leaves the loop
      // instead and then fails the search by name.
      if (i == 6) return static_cast<int32_t>((rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16));
    }
  }
  // The position in SystemColors is part of the result, so its order must not change: "btnface"
  // stands at 15 and gives 8000000Fh. Case counts.
  for (size_t i = 0; i < SystemColors.size(); ++i)
    if (SystemColors[i] == text) return static_cast<int32_t>(0x80000000u | i);
  std::string names;
  for (const auto name : SystemColors) names += (names.empty() ? "" : ", ") + std::string(name);
  throw ValueProblem("\"" + std::string(text) + "\" is neither #RRGGBB nor a system colour (" + names + ")");
}

std::string ParseHexBytes(std::string_view text) {
  std::string bytes;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == ' ' || c == ':' || c == ',') {
      ++i;
      continue;
    }
    const int high = HexDigit(c);
    // Separators may stand between pairs but not inside one: "0 1" and a lone last digit both make
    // low -1.
    const int low = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
    if (high < 0 || low < 0) throw ValueProblem("binary data must be pairs of hex digits, as \"01 ff 7a\"");
    bytes += static_cast<char>(high << 4 | low);
    i += 2;
  }
  return bytes;
}

void ParseFileVersion(std::string_view text, uint32_t& ms, uint32_t& ls) {
  std::vector<unsigned> parts;
  bool valid = true;
  size_t start = 0;
  while (true) {
    const size_t dot = text.find('.', start);
    unsigned part = 0;
    valid = valid && ParseUnsigned(text.substr(start, dot - start), part) && part <= 0xFFFF;
    parts.push_back(part);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (!valid || parts.size() != 4)
    throw ValueProblem("\"" + std::string(text) + "\" is not a file version of four numbers such as \"1.2.0.15\"");
  ms = parts[0] << 16 | parts[1];
  ls = parts[2] << 16 | parts[3];
}
