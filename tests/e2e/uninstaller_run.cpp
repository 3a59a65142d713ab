/*
 * Launches an uninstall command line, finds the child process it starts and follows that child
 * until both have ended. Start has to succeed first: it sets copyId_, by which NextBox and Ends
 * look for boxes, and copy_, the handle that Ends waits on and the destructor closes.
 */
#include "tests/e2e/uninstaller_run.h"

#include "tests/e2e/wizard_fixture.h"

namespace e2e {
namespace {

// The process started by the process parentId; 0 when there is none.
DWORD ChildOf(DWORD parentId) {
  const std::vector<DWORD> children = ChildProcesses(parentId);
  return children.empty() ? 0 : children.front();
}

}  // namespace

UninstallerRun::~UninstallerRun() {
  if (!copy_) return;
  if (WaitForSingleObject(copy_, 0) != WAIT_OBJECT_0) {
    TerminateProcess(copy_, 255);
    // TerminateProcess only begins the termination, so wait up to five seconds for the process to
    // be gone.
    WaitForSingleObject(copy_, 5000);
  }
  CloseHandle(copy_);
}

testing::AssertionResult UninstallerRun::Start(const std::string& commandLine, const std::string& environment) {
  std::string program = commandLine, args;
  if (commandLine.starts_with('"')) {
    const size_t close = commandLine.find('"', 1);
    program = commandLine.substr(1, close - 1);
    args = close == std::string::npos ? "" : commandLine.substr(close + 1);
  } else if (const size_t blank = commandLine.find(' '); blank != std::string::npos) {
    program = commandLine.substr(0, blank);
    args = commandLine.substr(blank);
  }
  args.erase(0, args.find_first_not_of(' '));
  if (!original_.Start(program, args, "", environment))
    return testing::AssertionFailure() << "cannot start " << program;
  const bool found = WaitUntil([&] { return (copyId_ = ChildOf(original_.Id())) != 0 || original_.Wait(0); }, WaitMs);
  // The child may appear after the lambda looked for it but before its check that the original
  // ended, so look once more.
  if (!copyId_) copyId_ = ChildOf(original_.Id());
  if (!copyId_) {
    if (const HWND box = WaitForMessageBox(original_.Id(), 0))
      return testing::AssertionFailure() << "the original shows a box: " << ReadMessageBox(box).Text;
    return testing::AssertionFailure() << (found ? "the original ended without starting a copy" : "no copy started");
  }
  // While open, this handle also keeps Windows from reusing copyId_ for another process.
  copy_ = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, copyId_);
  return testing::AssertionSuccess();
}

MessageBoxContent UninstallerRun::NextBox(HWND& box) {
  box = WaitForMessageBox(copyId_, 4 * WaitMs);
  if (!box) {
    ADD_FAILURE() << "the uninstaller showed no box";
    return {};
  }
  return ReadMessageBox(box);
}

testing::AssertionResult UninstallerRun::Ends(DWORD expectedExitCode) {
  DWORD exitCode = 0;
  if (!original_.Wait(WaitMs, &exitCode)) return testing::AssertionFailure() << "the original still runs";
  if (exitCode != expectedExitCode)
    return testing::AssertionFailure() << "the original ended with exit code " << exitCode << ", not " << expectedExitCode;
  if (copy_ && WaitForSingleObject(copy_, 4 * WaitMs) != WAIT_OBJECT_0) {
    if (const HWND box = WaitForMessageBox(copyId_, 0))
      return testing::AssertionFailure() << "the copy still shows a box: " << ReadMessageBox(box).Text;
    return testing::AssertionFailure() << "the copy still runs";
  }
  return testing::AssertionSuccess();
}

}  // namespace e2e
