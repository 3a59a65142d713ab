#include <windows.h>

#include <array>
#include <string>
#include <vector>

#include "common/appmutex.h"
#include "common/errors.h"
#include "common/exitcodes.h"
#include "common/msgbox.h"
#include "common/runlog.h"
#include "common/switches.h"
#include "common/random.h"
#include "common/registry.h"
#include "common/shellfolders.h"
#include "common/syshelpers.h"
#include "common/widepath.h"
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
#include "ui/application.h"

namespace {

// CSIDL numbers of the shell folder slots (desktop directory, Start menu, Programs, Startup,
// Send To, Fonts) for the user and for all users.
constexpr std::array<int, ShellFolderSlotCount> UserFolderIds = {16, 11, 2, 7, 9, 20};
constexpr std::array<int, ShellFolderSlotCount> CommonFolderIds = {25, 22, 23, 24, 9, 20};
constexpr int LocalAppDataId = 28;

bool PlatformIsWin32s() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof(info);
  return GetVersionExA(&info) && info.dwPlatformId == VER_PLATFORM_WIN32s;
}

// Held until the program ends, when the system releases it.
HANDLE ApplicationMutex = nullptr;

void TakeRunSwitches(const RunSwitches& switches);

void ReadCommandLine() {
  const int count = CountParams();
  std::vector<std::string> params;
  for (int i = 0; i <= count; ++i) params.push_back(ParamByIndex(i));
  RunExitCode = ecBadCommandLine;  // the offsets of "/SL" may not be numbers
  StartupParams scanned = ScanStartupParams(params);
  RunExitCode = ecUnset;
  UseEmbeddedSetup(scanned, params[0]);
  SLMode = scanned.SLMode;
  SLFile = std::move(scanned.SLFile);
  SLDataOffset = scanned.SLDataOffset;
  SLFilesOffset = scanned.SLFilesOffset;
  SourceDir = std::move(scanned.SourceDir);
  DirParam = std::move(scanned.DirParam);
  GroupParam = std::move(scanned.GroupParam);
  TakeRunSwitches(scanned.Switches);
}

// The switches of unattended runs: the log opens first, so that it also holds what ends the run
// at once (help, a parameter that nothing knows).
void TakeRunSwitches(const RunSwitches& switches) {
  Switches = switches;
  RunUi = switches.Ui;
  if (!switches.LogFile.empty()) {
    RunExitCode = ecBadCommandLine;
    OpenRunLog(switches.LogFile);
    RunExitCode = ecUnset;
  }
  RunLog("Ombrel Setup " + std::string(SetupVersion) + ", Befehlszeile: " + CommandLineTail());
  if (switches.Help) {
    // Asked for, so shown also in a run without windows.
    Application.MessageBox(SwitchHelpText(SwitchOwner::Setup).c_str(), "Setup", MB_OK | MB_ICONINFORMATION);
    RunExitCode = ecSuccess;
    throw EAbort();
  }
  if (!switches.Unknown.empty()) {
    RunExitCode = ecBadCommandLine;
    FatalError(UnknownSwitchesText(switches.Unknown, SwitchOwner::Setup));
  }
}

// One installation or removal of an application at a time: a second one would fight the first
// over the same files and the same uninstall log.
void TakeApplicationMutex() {
  const std::string& title = Loaded().Header.AppTitle.Text();
  ApplicationMutex = CreateMutexA(nullptr, FALSE, ApplicationMutexName(title).c_str());
  if (ApplicationMutex && GetLastError() == ERROR_ALREADY_EXISTS) {
    RunExitCode = ecAlreadyRunning;
    FatalError(OtherRunText(title));
  }
}

void LoadTheSetupData() {
  // Whatever ends the loading means that the data cannot serve, unless a version check says why.
  RunExitCode = ecBadSetupData;
  std::string fileName = SLFile;
  if (!SLMode) fileName = AppendBackslash(SourceDir) + "SETUP.0";
  // The system's file functions take no longer names: such a file would only seem missing.
  if (fileName.size() >= MAX_PATH) FatalError(PathTooLongText(fileName));
  if (!SLMode && !FileExists(fileName))
    FatalError("Die Datei SETUP.0 fehlt im Installationsverzeichnis. Bitte beheben Sie das Problem "
               "oder erwerben Sie eine neue Kopie des Programms.");
  SetupData& data = Loaded();
  try {
    LoadSetupData(fileName, static_cast<uint32_t>(SLDataOffset), data);
  } catch (const EInOutError& error) {
    throw NamingFile(error, fileName);
  }
  NeedsRestart = (data.Header.Flags & hfRestartAlways) != 0;
  WillCreateIcons = ComputeWillCreateIcons(data, ReadShellIsNew());
  BytesNeeded = SumFileSizes(data.Entries);
  RunExitCode = ecUnset;
  RunLog("Setup-Daten: " + data.Header.AppTitleVer.Text());
}

void DetermineShellFolders() {
  UserProgramFilesDir =
      ChooseUserProgramFilesDir(IsNT, UserProgramFilesPath(), ShellFolderPath(LocalAppDataId), ProgramFilesDir);
  if (!ReadShellIsNew()) {
    UserFolders = {};
    CommonFolders = {};
    FontsDir = SystemDir;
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
  FontsDir = UserFolders[sfFonts].empty() ? SystemDir : UserFolders[sfFonts];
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
  UserFolders = {};
  CommonFolders = {};
  FontsDir.clear();
  DeferShellFolders(&DetermineShellFolders);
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
  if (PlatformIsWin32s()) {
    RunExitCode = ecUnsupportedOs;
    FatalError("Dieses Programm läuft nicht unter Win32s.");
  }
  IsAdmin = UserIsAdmin();
  SeedRandom(GetTickCount());
  ReadCommandLine();
  LoadTheSetupData();
  // A setup for the user alone stays the user's also when an administrator runs it: no key under
  // HKEY_LOCAL_MACHINE and no icons in the folders of all users for a program in one profile.
  if (IsNT && (Loaded().Header.Flags2 & hf2InstallsPerUser)) IsAdmin = false;
  TakeApplicationMutex();
  DetermineDirectoryValues();
  CreatePrivateTempDir();
}
