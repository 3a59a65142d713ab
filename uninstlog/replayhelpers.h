// The system operations the log replay is built from (Windows).
#pragma once

#include <string>

class TSimpleStringList;

// Takes one user off the file's counter under HKLM\...\SharedDLLs, keeping the stored type.
// True when the counter reached 0 and was removed: the file is no longer used by anyone.
// False when others still use it or it has no counter. Raises when the key cannot be opened.
bool CountDownSharedFile(const std::string& fileName);

// Calls the library's DllUnregisterServer; true only when it exists and reports success.
bool UnregisterServer(const std::string& fileName);

// Deletes the file (and the .GID and .FTS companions of a .HLP help file). False only when the
// file exists and cannot be deleted. With notify, tells the shell and records its directory in
// changedDirs.
bool DeleteFileAndCompanions(const std::string& fileName, bool notify, TSimpleStringList& changedDirs);

// Removes a directory, first waiting up to 5 s while a subdirectory removed earlier (listed in
// removedDirs) still shows: the Windows 95 family lets them linger for a moment. A removed
// directory is added to removedDirs.
bool RemoveDirWaiting(const std::string& directory, TSimpleStringList& removedDirs);

// Whether the section has no keys in the INI file (WIN.INI when the name is empty).
bool IniSectionEmpty(const std::string& section, const std::string& iniFile);

// Dispatches every message waiting in the thread's queue without blocking.
void PumpMessages();
