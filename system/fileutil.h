// File-system and process helpers (Windows).
#pragma once

#include <windows.h>

#include <string>

#include "common/binfile.h"
#include "common/callback.h"

// Full name "ob-XXXXX" + extension (with its dot) in directory of a file that does not exist
// yet; nothing is created. Raises Exception when every name is taken.
std::string MakeUniqueName(const std::string& directory, const std::string& extension);

// Creates a new file "ob-XXXXX" + extension in directory, drawn as MakeUniqueName draws names,
// opened for writing without sharing (on NT also with the right to rename it through the handle);
// returns its full name. Creating it is the test whether a
// name is free, so no other program can take the name between the test and the creation. Raises
// Exception when every name is taken and EInOutError when the file cannot be created.
std::string CreateUniqueFile(const std::string& directory, const std::string& extension, BinaryFile& file);

// Renames the file open as file (opened with DELETE access, which CreateUniqueFile grants on NT) to
// newPath, failing when newPath exists: one request to the system, where MoveFile opens the file
// again by its name. False with the system error in error; ERROR_CALL_NOT_IMPLEMENTED where the
// system cannot rename through a handle (the Windows 95 family).
bool RenameOpenFile(HANDLE file, const std::string& newPath, DWORD& error);

// Replaces destination by tempFile at the next restart; an empty destination schedules
// tempFile for deletion. NT: MoveFileEx; Windows 95 family: WININIT.INI. Raises on failure.
void RestartReplace(const std::string& tempFile, const std::string& destination);

// Removes a directory in place of RemoveDirectory; false counts as a failure.
using TDeleteDirProc = bool (*)(const std::string& directory, void* param);

// Deletes files (and optionally subdirectories) matching path, then the directory itself when
// isDir. Read-only attributes are removed first. Returns whether every directory that had to go
// is gone (file deletion failures are not counted).
bool DeletePathTree(const std::string& path, bool isDir, bool deleteFiles, bool deleteSubdirs,
                    TDeleteDirProc removeDir = nullptr, void* param = nullptr);

// Copies the file's fixed version record; false when it has none or a call fails.
bool ReadFixedVersionInfo(const std::string& file, VS_FIXEDFILEINFO& info);

// Adds one user to the file's counter under HKLM\...\SharedDLLs, keeping the stored type
// (REG_SZ, REG_BINARY or REG_DWORD). Raises when the key cannot be opened.
void CountUpSharedFile(const std::string& file, bool alreadyExisted);

// Last-write time (UTC) of the file; false (time 0) when it is missing or a directory.
bool GetFileTimeOf(const std::string& file, FILETIME& time);

// Starts program with parameters in workDir (empty: the program's directory). With wait, calls
// pump (when given) and waits for the process or input until the process ends. Returns false
// with the system error code in resultCode when the start fails.
bool LaunchProgram(const std::string& program, const std::string& params, const std::string& workDir,
                   bool wait, const Callback<void()>& pump, DWORD& resultCode);

// The full path the system makes of path (relative to the current directory, "." and ".."
// resolved); path itself when the system cannot.
std::string FullPath(const std::string& path);
