// The shell's special folders (Windows).
#pragma once

#include <string>

// File-system path of a special folder (CSIDL_...); empty on the older shell or on failure.
std::string ShellFolderPath(int csidl);
