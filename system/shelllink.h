// Shortcut files (".lnk") written through the shell's link object (Windows). COM must be
// initialised on the calling thread.
#pragma once

#include <cstdint>
#include <string>

// Writes linkFile. An empty working directory or icon file leaves that property unset; show
// minimized makes the link start its target minimized and not activated. Raises Exception when
// the link object cannot be created or saved through, when linkFile is longer than 259
// characters, or when the file cannot be written (its folder must exist).
void CreateShellLink(const std::string& linkFile, const std::string& description, const std::string& target,
                     const std::string& arguments, const std::string& workingDirectory, const std::string& iconFile,
                     int32_t iconIndex, bool showMinimized);
