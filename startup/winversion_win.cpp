#include "startup/winversion.h"

#include <windows.h>

void InitWindowsVersion() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof(info);
  GetVersionExA(&info);
  IsNT = info.dwPlatformId == VER_PLATFORM_WIN32_NT;
  // GetVersion: low byte major, next byte minor.
  const DWORD version = GetVersion();
  WindowsVersion = static_cast<uint16_t>(((version & 0xFF) << 8) | ((version >> 8) & 0xFF));
  IsWin4 = WindowsVersion >= 0x0400;
}
