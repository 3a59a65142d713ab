// The rename list of WININIT.INI, rewritten as text. Portable.
#pragma once

#include <string>

// Returns the new contents of WININIT.INI with the line entry appended to the end of its
// [rename] section; a [rename] section is added at the end when there is none. contents is the
// existing file (lines ending in CR LF or LF); every written line ends in CR LF.
std::string AddRenameEntry(const std::string& contents, const std::string& entry);
