#include "common/winplatform.h"

#include <windows.h>

bool ShellIsNew = false;

bool PlatformIsNT() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof(info);
  return GetVersionExA(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

void InitShellIsNew() { ShellIsNew = LOBYTE(LOWORD(GetVersion())) >= 4; }

bool ReadShellIsNew() { return ShellIsNew; }

bool UserIsAdmin() {
  if (!PlatformIsNT()) return true;
  // Only administrators may open the service manager with read, write and execute rights.
  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE);
  if (!manager) return false;
  CloseServiceHandle(manager);
  return true;
}
