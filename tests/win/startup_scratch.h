// A scratch directory below the temporary directory for the startup tests, removed with its
// contents at the end of the test.
#pragma once

#include <windows.h>

#include <string>

#include "common/pathtext.h"
#include "common/sysdirs.h"
#include "system/fileutil.h"

class StartupScratch {
public:
  StartupScratch() : path_(MakeUniqueName(TempDirPath(), ".dir")) { CreateDirectoryA(path_.c_str(), nullptr); }
  ~StartupScratch() { DeletePathTree(path_, true, true, true); }
  StartupScratch(const StartupScratch&) = delete;
  StartupScratch& operator=(const StartupScratch&) = delete;

  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return AppendBackslash(path_) + name; }

  // Creates a file with a few bytes in it.
  static void WriteFile(const std::string& path) {
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    ::WriteFile(file, "data", 4, &written, nullptr);
    CloseHandle(file);
  }

private:
  std::string path_;
};
