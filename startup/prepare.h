// The program's start and exit outside the windows: module initialisation, PrepareSetup (command
// line, setup data, platform checks, directory values, private temporary directory) and
// CleanupAtExit. Values go to globals.h. Windows builds only.
#pragma once

#include <string>

// Module start, in this order: ShellIsNew, COM for this thread (uninitialised when the program
// terminates; raises "CoInitialize fehlgeschlagen"), the running Windows version, and every
// value of globals.h in its initial state (empty entry and exit lists).
void InitStartupModules();

// Reads the command line, loads the setup data and determines every directory value; the last
// step creates the private temporary directory. Errors end the startup: FatalError (EAbort) for
// the reported ones, other exceptions for the entry's guard.
void PrepareSetup();

// Deletes the files of DeleteFilesAtExit, removes the directories of RemoveDirsAtExit and the
// temporary directory, then restarts Windows when RestartChosen. Failures stay silent, except the
// restart's own message box.
void CleanupAtExit();

// The first part of CleanupAtExit: deletes the files of DeleteFilesAtExit, removes the
// directories of RemoveDirsAtExit, and empties both lists. A failed installation calls it before
// its rollback, since a directory kept for the exit would stop the rollback from removing the
// directory that holds it.
void RemoveExitItems();

// Restarts Windows (on NT after enabling the shutdown privilege); shows the restart-failed box
// when that cannot be done. True when the restart was started.
bool RestartWindows();
// Whether CleanupAtExit started the restart.
extern bool RestartStarted;

// Steps of PrepareSetup, callable on their own:
// WinDir, SystemDir, SystemDrive, ProgramFilesDir, CommonFilesDir; the shell folders and
// FontsDir when first needed (EnsureShellFolders; reads IsNT, IsAdmin and ShellIsNew).
void DetermineDirectoryValues();
// Creates a new uniquely named directory below the temporary directory and sets TempDir. On NT
// only the user, SYSTEM and the Administrators have access to it and to what is created inside
// it (system/privatesecurity.h). Raises "Setup konnte das Verzeichnis "<name>" nicht erstellen".
void CreatePrivateTempDir();
// Whether a new file can be created (exclusively, for writing) and deleted in dir.
bool DirectoryIsWritable(const std::string& dir);
