// A library that the tests plant under the names of system libraries beside the programs. When it
// is loaded, it leaves an empty file named after itself (mpr.dll, ...) in the folder that the
// environment variable OB_DLL_MARKERS names, and makes its loading fail.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  char folder[MAX_PATH] = "";
  char path[MAX_PATH] = "";
  const DWORD length = GetEnvironmentVariableA("OB_DLL_MARKERS", folder, MAX_PATH);
  if (length > 0 && length < MAX_PATH && GetModuleFileNameA(self, path, MAX_PATH)) {
    const char* name = path;
    for (const char* c = path; *c; ++c)
      if (*c == '\\' || *c == '/') name = c + 1;
    char marker[2 * MAX_PATH + 2];
    lstrcpyA(marker, folder);
    lstrcatA(marker, "\\");
    lstrcatA(marker, name);
    CloseHandle(CreateFileA(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  }
  return FALSE;
}
