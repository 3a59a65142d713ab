/*
 * Gives the system tests scratch directories, whole-file reads and writes, temporary environment
 * values and child runs of the test program itself. RunSysChild copies the executable under a
 * chosen name, stores a Wine version for that name, starts the copy with its output going to a log
 * and hands back exit code and log text. OB_SYS_CHILD carries the version to the child, where
 * IsSysChild compares it. ExpectChildPasses builds on this and judges the log as well as the exit
 * code.
 */
#include "tests/win/sys_testutil.h"

#include <cstdlib>
#include <vector>

#include "common/pathtext.h"
#include "common/sysdirs.h"
#include "system/fileutil.h"
#include "system/handles.h"

// The path is kept without a trailing backslash because operator/ puts one between directory and
// name.
TSysScratch::TSysScratch() : path_(StripBackslash(MakeUniqueName(TempDirPath(), ".dir"))) {
  CreateDirectoryA(path_.c_str(), nullptr);
}

TSysScratch::~TSysScratch() { DeletePathTree(path_, true, true, true); }

void WriteTextFile(const std::string& path, const std::string& contents) {
  TKernelHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  DWORD written = 0;
  WriteFile(file.Get(), contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr);
}

std::string ReadTextFile(const std::string& path) {
  TKernelHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (file.Get() == INVALID_HANDLE_VALUE) return {};
  std::string contents(GetFileSize(file.Get(), nullptr), '\0');
  DWORD read = 0;
  ReadFile(file.Get(), contents.data(), static_cast<DWORD>(contents.size()), &read, nullptr);
  // Cuts the text to the bytes really read, so a failed or short read leaves no padding zeros
  // behind.
  contents.resize(read);
  return contents;
}

std::string TestExeDir() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  return DirectoryPart(path);
}

TEnvOverride::TEnvOverride(const char* name, const char* value) : name_(name), old_(EnvValue(name)) {
  // EnvValue gives an empty string both for an unset and for an empty variable. The size query
  // tells them apart, since an empty value still needs one byte for its terminator; it must run
  // before the new value is set.
  hadValue_ = GetEnvironmentVariableA(name, nullptr, 0) != 0;
  SetEnvironmentVariableA(name, value);
}

TEnvOverride::~TEnvOverride() { SetEnvironmentVariableA(name_.c_str(), hadValue_ ? old_.c_str() : nullptr); }

bool IsSysChild(const char* version) { return EnvValue("OB_SYS_CHILD") == version; }

DWORD RunSysChild(const std::string& exeName, const char* version, const std::string& filter, std::string* output,
                  const std::string& extraArgs, bool relativeName) {
  static TSysScratch children;  // the copies stay until the program ends
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  const std::string exe = children / exeName;
  CopyFileA(self, exe.c_str(), FALSE);

  HKEY key;
  const std::string appKey = "Software\\Wine\\AppDefaults\\" + exeName;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, appKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) ==
      ERROR_SUCCESS) {
    // The size of a REG_SZ value includes the terminator, so "win95" is stored with 6 bytes.
    RegSetValueExA(key, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version), DWORD(strlen(version) + 1));
    RegCloseKey(key);
  }

  const std::string log = children / (exeName + ".log");
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  // Stays 255 when the process cannot be started, so the caller sees a failure.
  DWORD exitCode = 255;
  {
    // The handle is inheritable so that the child can write to it. It lives only in this block
    // because ReadTextFile does not share write access and could not open the log while this
    // handle is open.
    TKernelHandle out(CreateFileA(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr));
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out.Get();
    startup.hStdError = out.Get();
    std::string commandLine = (relativeName ? exeName : "\"" + exe + "\"") + " --gtest_filter=" + filter + " " + extraArgs;
    // Set before CreateProcessA, which passes this process's environment on to the child.
    TEnvOverride role("OB_SYS_CHILD", version);
    // A bare name is looked up in the current directory of the starting process.
    char previousDir[MAX_PATH] = "";
    GetCurrentDirectoryA(MAX_PATH, previousDir);
    if (relativeName) SetCurrentDirectoryA(children.Path().c_str());
    PROCESS_INFORMATION info{};
    const BOOL started =
        CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info);
    SetCurrentDirectoryA(previousDir);
    if (started) {
      CloseHandle(info.hThread);
      WaitForSingleObject(info.hProcess, 120000);
      GetExitCodeProcess(info.hProcess, &exitCode);
      CloseHandle(info.hProcess);
    }
  }
  if (output) *output = ReadTextFile(log);
  return exitCode;
}

#include <gtest/gtest.h>

void ExpectChildPasses(const std::string& exeName, const char* version, const std::string& filter,
                       const std::string& extraArgs, bool relativeName) {
  std::string output;
  // An exit code of 0 alone is not enough: a run whose tests skip themselves also ends with 0,
  // hence the two searches below.
  EXPECT_EQ(RunSysChild(exeName, version, filter, &output, extraArgs, relativeName), 0u) << output;
  EXPECT_NE(output.find("[  PASSED  ]"), std::string::npos) << output;
  EXPECT_EQ(output.find("SKIPPED"), std::string::npos) << output;  // the child really ran them
}
