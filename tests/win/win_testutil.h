// Shared pieces of the Windows tests: a scratch directory, small file and environment helpers,
// and running this test program again as a child, under another Windows version.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

// A fresh directory below the temporary directory, removed with its contents at the end.
class TScratchDir {
public:
  TScratchDir();
  ~TScratchDir();
  TScratchDir(const TScratchDir&) = delete;
  TScratchDir& operator=(const TScratchDir&) = delete;
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

private:
  std::string path_;
};

void WriteTextFile(const std::string& path, const std::string& contents);
std::string ReadTextFile(const std::string& path);  // empty when missing
// The message of the Exception that action raises; "(no error)" when it raises none.
std::string MessageOf(const std::function<void()>& action);
std::string TestExeDir();                           // directory of win_tests.exe, with backslash
// Whether this is a 32-bit program on 64-bit Windows, which sees folders and keys of its own.
bool RunsUnderWow64();
// The program folder that the system names to this process: "Program Files (x86)" for a 32-bit
// program on 64-bit Windows. Its common files folder is "Common Files" inside it.
std::string ProgramFilesOfThisProcess();
// Where a screenshot named name is kept for people to look at (the artefacts folder).
std::string Artefact(const char* name);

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

// Child runs. Wine reads the Windows version a program sees at its start from AppDefaults by the
// program's file name, so a test that needs another version runs a copy of this program under a
// name of its own. The child learns its role from the environment variable OB_TEST_CHILD; tests
// meant only for a child skip themselves without it.
struct ChildRun {
  std::string ExeName;       // file name of the copy
  std::string Version;       // Wine's Windows version for that name ("win95", ...); empty: the default
  std::string Filter;        // gtest filter of the child tests
  std::string LeadingArgs;   // the child's first parameters, before the filter
  std::string TrailingArgs;  // parameters after the filter
  std::string Role;          // the child's OB_TEST_CHILD; empty: Version
  bool RelativeName = false; // start the copy by its bare file name from its own directory
  bool FilterByEnvironment = false;  // the filter in GTEST_FILTER: the command line is the child's own
};

std::string ChildRole();  // OB_TEST_CHILD of this process, empty in a normal run
bool IsChildRole(const std::string& role);

// Runs the child and returns its exit code, and its output in output when given.
DWORD RunChild(const ChildRun& run, std::string* output = nullptr);

// Runs the child and expects its tests to have run (not skipped) and passed.
void ExpectChildPasses(const ChildRun& run);
void ExpectChildPasses(const std::string& exeName, const char* version, const std::string& filter,
                       const std::string& trailingArgs = "", bool relativeName = false);
