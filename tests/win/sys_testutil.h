// Shared pieces of the system-helper tests: a scratch directory, small file and registry
// helpers, and running this test program again under another Windows version.
#pragma once

#include <windows.h>

#include <string>

// A fresh directory below the temporary directory, removed with its contents at the end.
class TSysScratch {
public:
  TSysScratch();
  ~TSysScratch();
  TSysScratch(const TSysScratch&) = delete;
  TSysScratch& operator=(const TSysScratch&) = delete;
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

private:
  std::string path_;
};

void WriteTextFile(const std::string& path, const std::string& contents);
std::string ReadTextFile(const std::string& path);  // empty when missing
std::string TestExeDir();                           // directory of win_tests.exe, with backslash

// Sets a process environment variable for the lifetime of the object, then restores it.
class TEnvOverride {
public:
  TEnvOverride(const char* name, const char* value);  // value nullptr: unset
  ~TEnvOverride();
  TEnvOverride(const TEnvOverride&) = delete;
  TEnvOverride& operator=(const TEnvOverride&) = delete;

private:
  std::string name_, old_;
  bool hadValue_;
};

// Child runs: the environment variable OB_SYS_CHILD names the Windows version the child was
// started under; tests meant only for a child skip themselves without it.
bool IsSysChild(const char* version);
// Runs a copy of this program named <exeName> with the Windows version set for that name
// (e.g. "win95"), the gtest filter and extra arguments; returns its exit code, and its output
// in output when given.
// relativeName starts it by its bare file name from its own directory.
DWORD RunSysChild(const std::string& exeName, const char* version, const std::string& filter,
                  std::string* output = nullptr, const std::string& extraArgs = "", bool relativeName = false);

// Runs the child tests of filter under version and expects them to have run and passed.
void ExpectChildPasses(const std::string& exeName, const char* version, const std::string& filter,
                       const std::string& extraArgs = "", bool relativeName = false);
