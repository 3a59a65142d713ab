// Parsers for the value forms of the manifest that are more than a plain TOML value. Each returns
// the value or raises ValueProblem with a short description; the manifest reader adds the place.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

struct ValueProblem : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// "4.0" -> 0400h, "3.51" -> 0333h, "4.1" -> 040Ah, "4" -> 0400h, "0" -> 0 (not on that platform).
// One digit after the point counts tenths, two digits hundredths, as the installer prints them.
uint16_t ParseWinVersion(std::string_view text);

// "#RRGGBB" -> 00BBGGRR; a system colour by its name ("btnface", "window", ...) -> 80000000h | index.
int32_t ParseColor(std::string_view text);

// Hex digits, optionally separated by spaces, colons or commas: "01 ff 7A" -> three bytes.
std::string ParseHexBytes(std::string_view text);

// "1.2.3.4" -> VersionMS 00010002h, VersionLS 00030004h; each part 0 to 65535.
void ParseFileVersion(std::string_view text, uint32_t& ms, uint32_t& ls);
