// A program that imports mpr.dll as setup.exe once did: started beside a planted mpr.dll, it
// shows that the planted library is loaded where nothing keeps it out.
#include <windows.h>

#include <winnetwk.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char name[MAX_PATH];
  DWORD size = sizeof name;
  return WNetGetConnectionA("Z:", name, &size) == NO_ERROR ? 0 : 1;
}
