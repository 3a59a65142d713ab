#include <windows.h>

#include <array>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/random.h"
#include "common/registry.h"
#include "common/shellfolders.h"
#include "common/syshelpers.h"
#include "startup/cominit.h"
#include "startup/constants.h"
#include "startup/embedded.h"
#include "startup/globals.h"
#include "startup/prepare.h"
#include "startup/setupdata.h"
#include "startup/startupoptions.h"
#include "startup/winversion.h"
#include "system/fileutil.h"
#include "system/handles.h"
#include "system/privatesecurity.h"

namespace {

// CSIDL numbers of the shell folder slots (desktop directory, Start menu, Programs, Startup,
// Send To, Fonts) for the user and for all users.
constexpr std::array<int, ShellFolderSlotCount> UserFolderIds = {16, 11, 2, 7, 9, 20};
constexpr std::array<int, ShellFolderSlotCount> CommonFolderIds = {25, 22, 23, 24, 9, 20};

bool PlatformIsWin32s() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof(info);
  return GetVersionExA(&info) && info.dwPlatformId == VER_PLATFORM_WIN32s;
}

void ReadCommandLine() {
  const int count = CountParams();
  std::vector<std::string> params;
  for (int i = 0; i <= count; ++i) params.push_back(ParamByIndex(i));
  StartupParams scanned = ScanStartupParams(params);
  UseEmbeddedSetup(scanned, params[0]);
  SLMode = scanned.SLMode;
  SLFile = std::move(scanned.SLFile);
  SLDataOffset = scanned.SLDataOffset;
  SLFilesOffset = scanned.SLFilesOffset;
  SourceDir = std::move(scanned.SourceDir);
  DirParam = std::move(scanned.DirParam);
  GroupParam = std::move(scanned.GroupParam);
}

void LoadTheSetupData() {
  std::string fileName = SLFile;
  if (!SLMode) {
    fileName = AppendBackslash(SourceDir) + "SETUP.0";
    if (!FileExists(fileName))
      FatalError("Die Datei SETUP.0 fehlt im Installationsverzeichnis. Bitte beheben Sie das Problem "
                 "oder erwerben Sie eine neue Kopie des Programms.");
  }
  SetupData& data = Loaded();
  LoadSetupData(fileName, static_cast<uint32_t>(SLDataOffset), data);
  NeedsRestart = (data.Header.Flags & hfRestartAlways) != 0;
  WillCreateIcons = ComputeWillCreateIcons(data, ReadShellIsNew());
  BytesNeeded = SumFileSizes(data.Entries);
}

void DetermineShellFolders() {
  if (!ReadShellIsNew()) {
    UserFolders = {};
    CommonFolders = {};
    return;
  }
  for (int slot = 0; slot < ShellFolderSlotCount; ++slot)
    UserFolders[slot] = StripBackslashUnlessRoot(ShellFolderPath(UserFolderIds[slot]));
  for (int slot = 0; slot < ShellFolderSlotCount; ++slot) {
    std::string folder;
    if (IsAdmin) folder = ShellFolderPath(CommonFolderIds[slot]);
    if (folder.empty()) folder = ShellFolderPath(UserFolderIds[slot]);
    CommonFolders[slot] = StripBackslashUnlessRoot(folder);
  }
}

}  // namespace

void InitStartupModules() {
  InitShellIsNew();
  InitCom();
  InitWindowsVersion();
  ResetStartupValues();
  SetEnvironmentLookup(&EnvValue);
}

bool DirectoryIsWritable(const std::string& dir) {
  std::string name;
  try {
    name = MakeUniqueName(dir, ".tmp");
  } catch (const Exception&) {
    return false;
  }
  {
    // CREATE_NEW: the probe never truncates a file that appeared in the meantime.
    TKernelHandle file(CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                   nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE) return false;
  }
  return DeleteFileA(name.c_str()) != 0;
}

void DetermineDirectoryValues() {
  WinDir = WindowsDirPath();
  SystemDir = SystemDirPath();
  // A system directory outside the Windows directory may be a shared read-only one.
  if (SystemDirNeedsProbe(WinDir, SystemDir) && !DirectoryIsWritable(SystemDir)) SystemDir = WinDir;
  SystemDrive = ChooseSystemDrive(IsNT, IsNT ? EnvValue("SystemDrive") : std::string(), WinDir);
  ProgramFilesDir = ChooseProgramFilesDir(ProgramFilesPath(), SystemDrive);
  CommonFilesDir = ChooseCommonFilesDir(CommonFilesPath(), ProgramFilesDir);
  DetermineShellFolders();
  FontsDir = UserFolders[sfFonts].empty() ? SystemDir : UserFolders[sfFonts];
}

void CreatePrivateTempDir() {
  const std::string name = MakeUniqueName(TempDirPath(), ".tmp");
  // Created with its private DACL, never open to others for a moment; a folder that someone made
  // under the drawn name in the meantime is refused, not used.
  TPrivateSecurity security;
  if (!CreateDirectoryA(name.c_str(), security.Attributes()))
    throw Exception(Format("Setup konnte das Verzeichnis \"%s\" nicht erstellen", name.c_str()));
  TempDir = name;
}

void PrepareSetup() {
  if (PlatformIsWin32s()) FatalError("Dieses Programm läuft nicht unter Win32s.");
  IsAdmin = UserIsAdmin();
  SeedRandom(GetTickCount());
  ReadCommandLine();
  LoadTheSetupData();
  DetermineDirectoryValues();
  CreatePrivateTempDir();
}
