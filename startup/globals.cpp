/*
 * Holds the storage behind the run's shared values: texts and lists are members of one static
 * object, reached through namespace-level references, while flags and numbers are plain variables.
 * The shell folders are filled late, by a function handed to DeferShellFolders and run by the
 * first EnsureShellFolders after it. ResetStartupValues puts everything back, including that
 * pending function and the loaded setup data.
 */
#include "startup/globals.h"

namespace {

// The values with a destructor are members of one object, destroyed at the end in one piece
// rather than each on its own.
struct TTextValues {
  std::string SourceDir, TempDir, WinDir, SystemDir, SystemDrive, ProgramFilesDir, CommonFilesDir;
  ShellFolders UserFolders, CommonFolders;
  std::string FontsDir, UserProgramFilesDir;
  std::string SLFile;
  std::string DirParam, GroupParam;
  RunSwitches Switches;
  std::vector<std::string> DeleteFilesAtExit, RemoveDirsAtExit;
  std::string ChosenDir, ChosenGroup;
};
TTextValues textValues;

}  // namespace

std::string& SourceDir = textValues.SourceDir;
std::string& TempDir = textValues.TempDir;
std::string& WinDir = textValues.WinDir;
std::string& SystemDir = textValues.SystemDir;
std::string& SystemDrive = textValues.SystemDrive;
std::string& ProgramFilesDir = textValues.ProgramFilesDir;
std::string& CommonFilesDir = textValues.CommonFilesDir;
ShellFolders& UserFolders = textValues.UserFolders;
ShellFolders& CommonFolders = textValues.CommonFolders;
std::string& FontsDir = textValues.FontsDir;
std::string& UserProgramFilesDir = textValues.UserProgramFilesDir;

bool SLMode = false;
std::string& SLFile = textValues.SLFile;
int32_t SLDataOffset = 0;
int32_t SLFilesOffset = 0;

std::string& DirParam = textValues.DirParam;
std::string& GroupParam = textValues.GroupParam;
RunSwitches& Switches = textValues.Switches;

bool IsAdmin = false;
uint32_t BytesNeeded = 0;
bool WillCreateIcons = false;
bool NeedsRestart = false;
bool RestartChosen = false;
bool SetupCompleted = false;

std::vector<std::string>& DeleteFilesAtExit = textValues.DeleteFilesAtExit;
std::vector<std::string>& RemoveDirsAtExit = textValues.RemoveDirsAtExit;

std::string& ChosenDir = textValues.ChosenDir;
std::string& ChosenGroup = textValues.ChosenGroup;
bool ChosenNoIcons = false;

// Constructed on the first call; each call returns the same object, so a reference kept by a
// caller also sees what a later load or reset puts there.
SetupData& Loaded() {
  static SetupData data;
  return data;
}

namespace {
void (*pendingShellFolders)() = nullptr;
}

// Replaces a function still pending; naming one again after it ran makes the next
// EnsureShellFolders run it once more.
void DeferShellFolders(void (*determine)()) { pendingShellFolders = determine; }

// The pointer is still set during the call, so the pending function must not call
// EnsureShellFolders itself: it would recurse without end.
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
  UserProgramFilesDir.clear();
  // Otherwise a later EnsureShellFolders would refill the folders just emptied.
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
