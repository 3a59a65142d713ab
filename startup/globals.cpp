#include "startup/globals.h"

std::string SourceDir;
std::string TempDir;
std::string WinDir;
std::string SystemDir;
std::string SystemDrive;
std::string ProgramFilesDir;
std::string CommonFilesDir;
ShellFolders UserFolders;
ShellFolders CommonFolders;
std::string FontsDir;

bool SLMode = false;
std::string SLFile;
int32_t SLDataOffset = 0;
int32_t SLFilesOffset = 0;

std::string DirParam;
std::string GroupParam;
RunSwitches Switches;

bool IsAdmin = false;
uint32_t BytesNeeded = 0;
bool WillCreateIcons = false;
bool NeedsRestart = false;
bool RestartChosen = false;
bool SetupCompleted = false;

std::vector<std::string> DeleteFilesAtExit;
std::vector<std::string> RemoveDirsAtExit;

std::string ChosenDir;
std::string ChosenGroup;
bool ChosenNoIcons = false;

SetupData& Loaded() {
  static SetupData data;
  return data;
}

namespace {
void (*pendingShellFolders)() = nullptr;
}

void DeferShellFolders(void (*determine)()) { pendingShellFolders = determine; }

void EnsureShellFolders() {
  if (!pendingShellFolders) return;
  pendingShellFolders();  // should it fail, the next reader asks again
  pendingShellFolders = nullptr;
}

void ResetStartupValues() {
  SourceDir.clear();
  TempDir.clear();
  WinDir.clear();
  SystemDir.clear();
  SystemDrive.clear();
  ProgramFilesDir.clear();
  CommonFilesDir.clear();
  UserFolders = {};
  CommonFolders = {};
  FontsDir.clear();
  pendingShellFolders = nullptr;
  SLMode = false;
  SLFile.clear();
  SLDataOffset = 0;
  SLFilesOffset = 0;
  DirParam.clear();
  GroupParam.clear();
  Switches = {};
  IsAdmin = false;
  BytesNeeded = 0;
  WillCreateIcons = false;
  NeedsRestart = false;
  RestartChosen = false;
  SetupCompleted = false;
  DeleteFilesAtExit.clear();
  RemoveDirsAtExit.clear();
  ChosenDir.clear();
  ChosenGroup.clear();
  ChosenNoIcons = false;
  Loaded() = SetupData{};
}
