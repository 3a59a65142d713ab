// One start of the installed uninstaller as Windows starts it from the Uninstall key: the original
// hands over to a copy of itself, which the tests then drive.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "tests/e2e/driver.h"

namespace e2e {

class UninstallerRun {
public:
  UninstallerRun() = default;
  // Ends the copy if it still runs.
  ~UninstallerRun();
  UninstallerRun(const UninstallerRun&) = delete;
  UninstallerRun& operator=(const UninstallerRun&) = delete;

  // Starts the command line as the shell starts an Uninstall key's "UninstallString" (the program,
  // in double quotes when its path has a blank) in the environment given, and waits for the copy.
  testing::AssertionResult Start(const std::string& commandLine, const std::string& environment);

  DWORD CopyId() const { return copyId_; }
  bool OriginalEnded(DWORD timeoutMs) { return original_.Wait(timeoutMs); }

  // The copy's next box; a failure (and an empty content) when none comes.
  MessageBoxContent NextBox(HWND& box);

  // Waits until the original and the copy have ended, the original with the exit code expected
  // (the uninstallation's, which the copy reports to it).
  testing::AssertionResult Ends(DWORD expectedExitCode = 0);

private:
  ChildProcess original_;
  HANDLE copy_ = nullptr;
  DWORD copyId_ = 0;
};

}  // namespace e2e
