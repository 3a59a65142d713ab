#include <windows.h>

#include "common/runlog.h"
#include "common/switches.h"
#include "startup/globals.h"
#include "startup/prepare.h"
#include "startup/winversion.h"
#include "system/fileutil.h"
#include "system/handles.h"

namespace {

void RestartFailedBox() {
  RunLog("Setup konnte den Computer nicht neu starten.");
  if (RunsUnattended()) return;
  MessageBoxA(nullptr, "Setup konnte den Computer nicht neu starten. Bitte holen Sie das später nach.", "Fehler",
              MB_OK | MB_ICONEXCLAMATION);
}

// NT lets a process restart the system only with the shutdown privilege enabled in its token.
bool EnableShutdownPrivilege() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return false;
  TKernelHandle owner(token);
  TOKEN_PRIVILEGES privileges{};
  LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &privileges.Privileges[0].Luid);
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
  // Also ERROR_NOT_ALL_ASSIGNED, which AdjustTokenPrivileges reports with a success result.
  return GetLastError() == ERROR_SUCCESS;
}

}  // namespace

bool RestartStarted = false;

bool RestartWindows() {
  if (IsNT && !EnableShutdownPrivilege()) {
    RestartFailedBox();
    return false;
  }
  if (!ExitWindowsEx(EWX_REBOOT, 0)) {
    RestartFailedBox();
    return false;
  }
  RunLog("Der Computer wird neu gestartet.");
  return true;
}

void RemoveExitItems() {
  for (const std::string& file : DeleteFilesAtExit) DeleteFileA(file.c_str());
  DeleteFilesAtExit.clear();
  // Newest first, so that a subdirectory goes before the parent that was created for it; a
  // directory that still holds something stays.
  for (auto dir = RemoveDirsAtExit.rbegin(); dir != RemoveDirsAtExit.rend(); ++dir) RemoveDirectoryA(dir->c_str());
  RemoveDirsAtExit.clear();
}

void CleanupAtExit() {
  RemoveExitItems();
  if (!TempDir.empty()) DeletePathTree(TempDir, true, true, true);
  if (RestartChosen) RestartStarted = RestartWindows();
}
