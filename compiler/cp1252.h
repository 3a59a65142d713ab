// Conversion between UTF-8 (manifests, terminals) and code page 1252 (the setup data's texts).
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The text in code page 1252, or nothing when it is not valid UTF-8 or holds a character that
// code page 1252 cannot represent.
std::optional<std::string> Utf8ToCp1252(std::string_view utf8);

// Every code page 1252 byte as UTF-8; the five undefined bytes become U+FFFD.
std::string Cp1252ToUtf8(std::string_view text);
// The same as UTF-16, as Windows resources hold texts.
std::u16string Cp1252ToUtf16(std::string_view text);
