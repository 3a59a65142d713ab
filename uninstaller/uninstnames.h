// The names the uninstaller derives from its own: its log file, and the mutex that lets only one
// uninstallation of an application run at a time. Portable.
#pragma once

#include <cstddef>
#include <string>

// The uninstall log beside the uninstaller: the same name with the extension ".dat" in place of
// its own (unins000.exe gives unins000.dat).
std::string LogFileNameOf(const std::string& uninstaller);

// The longest name the system accepts for a mutex.
constexpr size_t MaxMutexNameLength = 259;

// The mutex of the uninstallation that replays logFile (a full path): the path in upper case,
// since the file system ignores letter case, with its backslashes (which a mutex name cannot
// hold) made slashes, behind a prefix of our own. A name that would be too long keeps a
// checksum of the whole path and the path's end.
std::string UninstallMutexName(const std::string& logFile);
