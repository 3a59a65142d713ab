// Starts setup.exe (argv[1]) as a deployment tool does, quietly with /FORCERESTART, on a setup that
// always needs a restart, and checks the exit code that it sees: 1641, the restart was started.
// The log (argv[2]) shows how far Setup got.
#include <windows.h>

#include <cstdio>
#include <string>

#include "compiler/writer/setup_writer.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string folder = "C:\\restartsetup\\";
  CreateDirectoryA(folder.c_str(), nullptr);
  if (!CopyFileA(argv[1], (folder + "setup.exe").c_str(), FALSE)) return 3;
  SetupData data;
  data.Header.AppTitle = "Neustart";
  data.Header.AppTitleVer = "Neustart 1.0";
  data.Header.DefaultAppDir = "C:\\Neustart";
  data.Header.DefaultGroup = "Neustart";
  data.Header.Versions = {0x03330400, 0};
  data.Header.Flags = hfUsesAppDir | hfNoDirPage | hfNoGroupPage | hfRestartAlways;
  WriteBytesToFile(folder + "SETUP.0", BuildSetupData(data));

  std::string commandLine = "\"" + folder + "setup.exe\" /QUIET /FORCERESTART \"/LOG=" + argv[2] + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                      &process))
    return 4;
  DWORD exitCode = 0;
  if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0 || !GetExitCodeProcess(process.hProcess, &exitCode))
    return 5;
  std::printf("setup.exe ended with %lu\n", static_cast<unsigned long>(exitCode));
  return exitCode == 1641 ? 0 : 1;
}
