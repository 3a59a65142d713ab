// Started by the launch tests: waits a moment, then writes its command line and working
// directory to the file named by the environment variable OB_REPORT_FILE, and exits with 7.
#include <windows.h>

#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  Sleep(500);  // the caller that waits must still be waiting when the report appears
  char file[MAX_PATH] = "";
  char dir[MAX_PATH] = "";
  GetEnvironmentVariableA("OB_REPORT_FILE", file, MAX_PATH);
  GetCurrentDirectoryA(MAX_PATH, dir);
  const std::string report = std::string(GetCommandLineA()) + "\n" + dir + "\n";
  HANDLE out = CreateFileA(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(out, report.data(), static_cast<DWORD>(report.size()), &written, nullptr);
  CloseHandle(out);
  return 7;
}
