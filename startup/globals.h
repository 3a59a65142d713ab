// Process-wide values of the setup run: set during startup (PrepareSetup), read everywhere.
// Paths carry no trailing backslash unless they are a root; an empty text means the value could
// not be determined. Portable: no Windows header.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/switches.h"
#include "ob_version.h"
#include "startup/setupdata.h"

// The version of this program, shown in its About box and its log.
inline constexpr char SetupVersion[] = OB_VERSION;

// The shell folder slots of UserFolders and CommonFolders.
enum ShellFolderSlot {
  sfDesktop = 0,
  sfStartMenu = 1,
  sfPrograms = 2,
  sfStartup = 3,
  sfSendTo = 4,
  sfFonts = 5,
};
constexpr int ShellFolderSlotCount = 6;
using ShellFolders = std::array<std::string, ShellFolderSlotCount>;

// Directories ({src}, {tmp}, {win}, {sys}, {sd}, {pf}, {cf}).
extern std::string& SourceDir;
extern std::string& TempDir;
extern std::string& WinDir;
extern std::string& SystemDir;
extern std::string& SystemDrive;
extern std::string& ProgramFilesDir;
extern std::string& CommonFilesDir;
// The user's shell folders, and the all-users ones (the user's where those are unavailable).
// All empty on the older shell.
extern ShellFolders& UserFolders;
extern ShellFolders& CommonFolders;
// Fonts directory for {fonts} when the shell reports none.
extern std::string& FontsDir;
// The user's own folder for programs ({userpf}), determined with the shell folders.
extern std::string& UserProgramFilesDir;
// Asking the shell for its folders costs a run that makes no icons more than the rest of its
// start, so startup only names the function that determines them (with FontsDir and
// UserProgramFilesDir), and their readers call EnsureShellFolders first, which runs it once.
void DeferShellFolders(void (*determine)());
void EnsureShellFolders();

// Single-file mode ("/SL file data-offset files-offset").
extern bool SLMode;
extern std::string& SLFile;
extern int32_t SLDataOffset;
extern int32_t SLFilesOffset;

// "/DIR=" and "/GROUP=".
extern std::string& DirParam;
extern std::string& GroupParam;
extern RunSwitches& Switches;  // the switches of unattended runs

extern bool IsAdmin;
extern uint32_t BytesNeeded;      // sum of the file sizes, wrapping at 32 bits
extern bool WillCreateIcons;      // a program group is needed
extern bool NeedsRestart;         // Windows must restart to complete the installation
extern bool RestartChosen;        // the user chose to restart now
extern bool SetupCompleted;       // the installation completed; the run ends with success

// Removed by CleanupAtExit, in list order (directories in the order they were created).
extern std::vector<std::string>& DeleteFilesAtExit;
extern std::vector<std::string>& RemoveDirsAtExit;

// The wizard's results, taken over by the main window ({app}, {groupname}, {group}).
extern std::string& ChosenDir;
extern std::string& ChosenGroup;
extern bool ChosenNoIcons;

// The loaded setup data; filled once by PrepareSetup, read-only afterwards.
SetupData& Loaded();

// Sets every value above to its state at module start (empty texts and lists, false, 0).
void ResetStartupValues();
