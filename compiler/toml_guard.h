// A check of manifest text before it reaches toml++. The toml++ 3.3 parser reaches code it
// marks unreachable (undefined behaviour) on a non-ASCII character outside strings and comments
// and fails an assertion on a control character in a table header. TOML allows neither there,
// so both, and 0 bytes anywhere, are refused first.
#pragma once

#include <string>
#include <string_view>

// Raises ManifestError naming the file, line and column of the first such character.
void CheckTomlCharacters(std::string_view text, const std::string& displayName);
