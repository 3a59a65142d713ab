/*
 * Starts a program through its command line and, if asked, waits for its end while the caller's
 * pump keeps running. A failed start leaves the system error in resultCode.
 */
#include "common/pathtext.h"
#include "common/callback.h"
#include "system/fileutil.h"
#include "system/handles.h"

namespace {

// Every input kind the first Win32 systems know; newer bits make their wait fail.
constexpr DWORD AllInputKinds = 0xFF;

}  // namespace

bool LaunchProgram(const std::string& program, const std::string& params, const std::string& workDir,
                   bool wait, const Callback<void()>& pump, DWORD& resultCode) {
  // CreateProcessA gets no application name and takes the program from the start of this line, so
  // a path with spaces needs quotes.
  std::string commandLine = QuoteIfSpaced(program) + " " + params;
  const std::string dir = workDir.empty() ? StripBackslashUnlessRoot(DirectoryPart(program)) : workDir;
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      dir.empty() ? nullptr : dir.c_str(), &startup, &info)) {
    resultCode = GetLastError();
    return false;
  }
  CloseHandle(info.hThread);
  TKernelHandle process(info.hProcess);
  if (wait) {
    // New input ends the wait with WAIT_OBJECT_0 + 1, and pump runs again; the process's end or a
    // failed wait leaves the loop.
    do {
      if (pump) pump();
    } while (MsgWaitForMultipleObjects(1, &info.hProcess, FALSE, INFINITE, AllInputKinds) == WAIT_OBJECT_0 + 1);
  }
  return true;
}
