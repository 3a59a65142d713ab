// File attributes, environment, and the Windows, system and temporary directories (Windows).
#pragma once

#include <cstdint>
#include <string>

// The file attributes of path, or INVALID_FILE_ATTRIBUTES (all bits set). One trailing
// backslash is removed except after a drive ("C:\"). Critical-error boxes are suppressed.
uint32_t PathAttributes(const std::string& path);
bool IsDirectory(const std::string& path);
bool PathExists(const std::string& path);  // file or directory
bool FileExists(const std::string& path);  // a file, not a directory

// Value of an environment variable; empty when unset.
std::string EnvValue(const std::string& name);
// Short (8.3) form of path; path unchanged when the system fails.
std::string ShortPathOf(const std::string& path);
std::string WindowsDirPath();  // as the system reports it
std::string SystemDirPath();   // as the system reports it
// TMP or TEMP when it names a directory, else the Windows directory; full path ending in "\".
std::string TempDirPath();
