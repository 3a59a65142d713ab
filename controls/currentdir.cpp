/*
 * Reads and changes the process's current directory and resolves paths by actually moving there.
 * SplitFromCurrent changes to the drive, then the directory, then perhaps the last name, so the
 * system itself decides what exists. SplitDirectoryPath wraps it and restores the saved directory
 * on success and on error. Since the current directory belongs to the whole process, other threads
 * see these temporary moves.
 */
#include "controls/currentdir.h"

#include <windows.h>

#include "common/errors.h"
#include "common/widepath.h"
#include "startup/startupoptions.h"

std::string CurrentDirectory() {
  // The wide name, where the system has it, also holds folders whose names the code page cannot.
  std::wstring wide(MAX_PATH, L'\0');
  DWORD wideLength = GetCurrentDirectoryW(static_cast<DWORD>(wide.size()), wide.data());
  // A buffer that is too small returns the needed size including the null, a success the length
  // without it: a path of 300 characters first gives 301, then 300.
  if (wideLength >= wide.size()) {
    wide.resize(wideLength);
    wideLength = GetCurrentDirectoryW(static_cast<DWORD>(wide.size()), wide.data());
  }
  std::string result;
  if (wideLength > 0 && wideLength < wide.size()) {
    wide.resize(wideLength);
    if (TryCodePagePath(wide, result)) return result;
  }
  std::string buffer(MAX_PATH, '\0');
  DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
  if (length >= buffer.size()) {
    buffer.resize(length);
    length = GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
  }
  // Empty when the call failed or the directory grew again between the two calls.
  buffer.resize(length < buffer.size() ? length : 0);
  return buffer;
}

void ChangeCurrentDirectory(const std::string& path) {
  // A drive without a medium fails with its code instead of the system's critical-error box.
  const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS);
  const BOOL changed = SetCurrentDirectoryA(path.c_str());
  // Read the code before SetErrorMode, which could overwrite it.
  const DWORD error = GetLastError();
  SetErrorMode(oldMode);
  if (!changed) throw EInOutError(static_cast<int>(error));
}

void TryChangeCurrentDirectory(const std::string& path) { SetCurrentDirectoryA(path.c_str()); }

namespace {

bool FileExists(const std::string& name) {
  const DWORD attributes = GetFileAttributesA(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Leaves the current directory wherever the resolving ended; the caller must restore it.
TSplitPath SplitFromCurrent(const std::string& path, const std::string& saved) {
  TSplitPath split{saved.empty() ? '\0' : saved[0], path, ""};
  std::string root;
  if (path.size() > 1 && path.front() == '[' && path.back() == ']') {
    split.dirPart = path.substr(1, path.size() - 2);
  } else {
    root = ExtractDrivePart(split.dirPart);
    // A path without a drive part belongs to the saved directory's drive.
    if (root.empty())
      root = ExtractDrivePart(saved);
    else
      split.dirPart.erase(0, root.size());
    split.drive = root.size() >= 2 && root[1] == ':' ? root[0] : '\0';
  }

  // Select the drive first, because the rest of the path carries no drive and resolves against the
  // current one. A failure here is ignored.
  TryChangeCurrentDirectory(root);
  std::string& dir = split.dirPart;
  std::string& file = split.filePart;
  // Split at the last backslash: "\Windows\System" becomes "\Windows" and "System", while
  // "\System" keeps "\" as its directory.
  file = dir.substr(ExtractDirPart(dir).size());
  if (dir.size() == file.size() + 1) {
    dir = "\\";
  } else if (dir.size() > file.size()) {
    dir.resize(dir.size() - file.size() - 1);
  } else {
    const std::string current = CurrentDirectory();
    dir = current.substr(ExtractDrivePart(current).size());
    if (dir.empty()) dir = "\\";
  }
  if (!dir.empty()) ChangeCurrentDirectory(dir);
  // FileExists looks in the current directory, so the move to dir must come before it. A last name
  // that is neither a pattern nor a file has to be a directory: "System" is entered and joined
  // back to "\Windows\System".
  if (!file.empty() && file.find_first_of("*?") == std::string::npos && !FileExists(file)) {
    ChangeCurrentDirectory(file);
    dir = dir.size() == 1 ? "\\" + file : dir + "\\" + file;
    file.clear();
  }
  // Without a letter the server and share would be lost, so they go back in front.
  if (split.drive == '\0') dir = root + dir;
  return split;
}

}  // namespace

TSplitPath SplitDirectoryPath(const std::string& path) {
  const std::string saved = CurrentDirectory();
  try {
    TSplitPath split = SplitFromCurrent(path, saved);
    if (!saved.empty()) TryChangeCurrentDirectory(saved);
    return split;
  } catch (...) {
    if (!saved.empty()) TryChangeCurrentDirectory(saved);
    throw;
  }
}
