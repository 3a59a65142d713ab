#include "tests/win/win_testutil.h"

#include <cstdlib>
#include <vector>

#include "common/errors.h"
#include "common/pathtext.h"
#include "common/sysdirs.h"
#include "system/fileutil.h"
#include "system/handles.h"

// Stripped of its trailing backslash, so the stored path has the same form whatever MakeUniqueName
// returns.
TScratchDir::TScratchDir() : path_(StripBackslash(MakeUniqueName(TempDirPath(), ".dir"))) {
  CreateDirectoryA(path_.c_str(), nullptr);
}

TScratchDir::~TScratchDir() { DeletePathTree(path_, true, true, true); }

void WriteTextFile(const std::string& path, const std::string& contents) {
  TKernelHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  DWORD written = 0;
  WriteFile(file.Get(), contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr);
}

std::string ReadTextFile(const std::string& path) {
  // Readable also while another process still holds the file open for writing: a child's output
  // file can outlive the child in a program that the child started and that inherited it.
  TKernelHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, 0, nullptr));
  if (file.Get() == INVALID_HANDLE_VALUE) return {};
  // The file may still be growing, so this size is only a snapshot; the text is cut to the bytes
  // really read afterwards.
  std::string contents(GetFileSize(file.Get(), nullptr), '\0');
  DWORD read = 0;
  ReadFile(file.Get(), contents.data(), static_cast<DWORD>(contents.size()), &read, nullptr);
  contents.resize(read);
  return contents;
}

std::string TestExeDir() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  return DirectoryPart(path);
}

bool RunsUnderWow64() {
  BOOL wow64 = FALSE;
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

std::string ProgramFilesOfThisProcess() {
  return RunsUnderWow64() ? "C:\\Program Files (x86)" : "C:\\Program Files";
}

std::string Artefact(const char* name) { return std::string(OB_WIN_ARTEFACTS) + "/" + name; }

TEnvOverride::TEnvOverride(const char* name, const char* value) : name_(name), old_(EnvValue(name)) {
  // Tells an unset variable from an empty one, which EnvValue does not. The destructor needs this
  // to remove the variable again instead of leaving it empty.
  hadValue_ = GetEnvironmentVariableA(name, nullptr, 0) != 0;
  SetEnvironmentVariableA(name, value);
}

TEnvOverride::~TEnvOverride() { SetEnvironmentVariableA(name_.c_str(), hadValue_ ? old_.c_str() : nullptr); }

std::string ChildRole() { return EnvValue("OB_TEST_CHILD"); }

bool IsChildRole(const std::string& role) { return ChildRole() == role; }

namespace {

// Waits for the process while handling the messages other threads and processes send to this
// one's windows (a child's window that becomes active can send to windows of earlier tests);
// posted messages stay queued. False on timeout.
bool WaitServingSentMessages(HANDLE process, DWORD timeoutMs) {
  // A fixed end time, so that messages served in between do not extend the wait: after 3 of 120
  // seconds the next wait gets 117.
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  for (;;) {
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) return false;
    const DWORD result =
        MsgWaitForMultipleObjects(1, &process, FALSE, static_cast<DWORD>(deadline - now), QS_SENDMESSAGE);
    if (result == WAIT_OBJECT_0) return true;
    // With one handle, WAIT_OBJECT_0 + 1 means that a sent message has arrived. Other results are
    // a timeout or a failed wait.
    if (result != WAIT_OBJECT_0 + 1) return false;
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);  // handles the sent messages
  }
}

}  // namespace

DWORD RunChild(const ChildRun& run, std::string* output) {
  static TScratchDir children;  // the copies stay until the program ends
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  const std::string exe = children / run.ExeName;
  CopyFileA(self, exe.c_str(), FALSE);

  const std::string appKey = "Software\\Wine\\AppDefaults\\" + run.ExeName;
  HKEY key;
  // Without a version no setting is written and the child runs under the default one. Wine looks
  // the setting up by executable name, so it must be stored before the process starts.
  if (!run.Version.empty() && RegCreateKeyExA(HKEY_CURRENT_USER, appKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                              nullptr, &key, nullptr) == ERROR_SUCCESS) {
    RegSetValueExA(key, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(run.Version.c_str()),
                   static_cast<DWORD>(run.Version.size() + 1));
    RegCloseKey(key);
  }

  const std::string log = children / (run.ExeName + ".log");
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  // Returned unchanged when the process cannot be started.
  DWORD exitCode = 255;
  {
    // Inheritable, so the child can use it as standard output and error. The parent's own handle
    // goes with the end of this block, before the log is read.
    TKernelHandle out(CreateFileA(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr));
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out.Get();
    startup.hStdError = out.Get();
    // The full path is quoted because it may contain spaces. With leading argument A, filter F and
    // trailing argument B the line becomes "path" A --gtest_filter=F B.
    std::string commandLine = (run.RelativeName ? run.ExeName : "\"" + exe + "\"");
    if (!run.LeadingArgs.empty()) commandLine += " " + run.LeadingArgs;
    if (!run.FilterByEnvironment) commandLine += " --gtest_filter=" + run.Filter;
    if (!run.TrailingArgs.empty()) commandLine += " " + run.TrailingArgs;
    // Without a role of its own the child is known by its version, for example "win95".
    TEnvOverride role("OB_TEST_CHILD", (run.Role.empty() ? run.Version : run.Role).c_str());
    // Null removes the variable for the child, so a filter set for the parent's run is not
    // inherited; the child then gets its filter from the command line alone.
    TEnvOverride filter("GTEST_FILTER", run.FilterByEnvironment ? run.Filter.c_str() : nullptr);
    // A bare name is looked up in the current directory of the starting process.
    char previousDir[MAX_PATH] = "";
    GetCurrentDirectoryA(MAX_PATH, previousDir);
    if (run.RelativeName) SetCurrentDirectoryA(children.Path().c_str());
    PROCESS_INFORMATION info{};
    const BOOL started =
        CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info);
    SetCurrentDirectoryA(previousDir);
    if (started) {
      CloseHandle(info.hThread);
      // A child still running after 120 seconds is ended with 254, which differs from the 255 of
      // one that never started.
      if (!WaitServingSentMessages(info.hProcess, 120000)) TerminateProcess(info.hProcess, 254);
      GetExitCodeProcess(info.hProcess, &exitCode);
      CloseHandle(info.hProcess);
    }
  }
  // Removed only after the wait, so the setting is there while the child runs and does not affect
  // a later run under the same name.
  if (!run.Version.empty()) RegDeleteKeyA(HKEY_CURRENT_USER, appKey.c_str());
  if (output) *output = ReadTextFile(log);
  return exitCode;
}

#include <gtest/gtest.h>

void ExpectChildPasses(const ChildRun& run) {
  std::string output;
  EXPECT_EQ(RunChild(run, &output), 0u) << output;
  // Tests that skip themselves also end with exit code 0, so the log must show passed tests and no
  // skipped ones.
  EXPECT_NE(output.find("[  PASSED  ]"), std::string::npos) << output;
  EXPECT_EQ(output.find("SKIPPED"), std::string::npos) << output;  // the child really ran them
}

// Role is not set here, so the version also serves as the role that the child tests ask for.
void ExpectChildPasses(const std::string& exeName, const char* version, const std::string& filter,
                       const std::string& trailingArgs, bool relativeName) {
  ChildRun run;
  run.ExeName = exeName;
  run.Version = version;
  run.Filter = filter;
  run.TrailingArgs = trailingArgs;
  run.RelativeName = relativeName;
  ExpectChildPasses(run);
}

// Only Exception is turned into text; other exception types pass on to the caller. The fixed
// answer for an action that does not throw makes a comparison with an expected message fail
// readably.
std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "(no error)";
}
