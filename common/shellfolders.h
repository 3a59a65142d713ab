// The shell's special folders (Windows).
#pragma once

#include <string>

// File-system path of a special folder (CSIDL_...); empty on the older shell or on failure.
std::string ShellFolderPath(int csidl);
// The shell's known folder for the user's own programs (FOLDERID_UserProgramFiles, Windows 7 and
// later), whether it exists yet or not; empty where the shell does not know it.
std::string UserProgramFilesPath();
