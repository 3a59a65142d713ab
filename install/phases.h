// The phases of the installation and the services they share. Each phase records every change in
// the run's uninstall log right after making it.
#pragma once

#include <cstdint>
#include <string>

#include "install/install.h"

class TUndoChanges;

// How CreateDirectories treats the directories it creates.
struct TCreateDirOptions {
  bool NoRecord = false;         // write no log record
  bool RecordIfExisted = false;  // also record (or list for removal) a directory that existed
  bool RemoveAtExit = false;     // list it in RemoveDirsAtExit instead of recording it
  bool NotifyShell = false;      // tell the shell about each directory created
};

// Creates the directory with its missing parents, parents first, each recorded by itself.
// Raises "Setup konnte das Verzeichnis "<dir>" nicht erstellen".
void CreateDirectories(std::string dir, TCreateDirOptions options, TUndoChanges& log);

// Deletes what the setup lists for deletion before anything is installed; nothing is reported.
void ProcessInstallDeletes();
// Records the deletions of the uninstallation, last entry first.
void RecordUninstallDeletes(TUndoChanges& log);
// The application directory and the directory entries.
void CreateDirs(TInstallRun& run);

// INI and registry entries, with Retry / Ignore / Abort on a failed write.
void CreateIniEntries(TInstallRun& run);
void CreateRegistryEntries(TInstallRun& run);

// Chooses the free unins### name, creates the empty log file.
void ChooseUninstallFileNames(TInstallRun& run);
// Registers the application under the Uninstall key; false when that is not possible here.
bool RegisterUninstall(TInstallRun& run);
// Records the programs to run at uninstallation, last entry first.
void RecordUninstallRuns(TInstallRun& run);

// Installs every file entry.
void InstallFiles(TInstallRun& run);
// Registers an installed font under fontName; fontValue receives the text it was registered with.
void InstallFont(const std::string& fontFile, const std::string& fontName, std::string& fontValue,
                 bool addResource);
// Calls the library's DllRegisterServer, asking Retry / Ignore / Abort when that fails.
void CallRegisterServer(const std::string& fileName);

// The program icons with the uninstall icon: shortcut files on the newer shell, program-manager
// items on the older one. An error is shown and ends the icons of the list, but not the phase
// (the uninstall icon is still made) nor the installation; only the silent abort passes.
void CreateIcons(TInstallRun& run);
// The state of one run of CreateIcons.
class TIconRun;
// Makes one icon, recorded unless keepOnUninstall, and adds 1000 to the gauge. iconName is the
// name as stored ("{group}\Name"); the other texts are expanded already.
void CreateIcon(TIconRun& icons, const std::string& iconName, const std::string& target, const std::string& arguments,
                bool keepOnUninstall, bool startMinimized, int32_t iconIndex, const std::string& iconFile,
                const std::string& workingDirectory);
