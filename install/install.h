// The installation, as the main window's step machine starts it, and the state its phases share.
#pragma once

#include <string>

class TInstallForm;

// The progress window while the installation runs; none otherwise.
extern TInstallForm* InstallForm;

// Creates and shows the progress window and runs the installation in it. On success the main
// window receives StepMessage; on failure or cancel the changes are rolled back and the
// application terminates.
void StartInstallation();
// Destroys the progress window after a completed installation.
void FreeInstallForm();

// The state of one run of the installation, shared by its phases.
struct TInstallRun {
  explicit TInstallRun(TInstallForm& form) : Form(form) {}
  TInstallForm& Form;
  std::string UninstallerFileName;  // unins###.exe in the application directory
  std::string LogFileName;          // unins###.dat beside it
  bool UninstallerWritten = false;  // the file entry that is the uninstaller was installed
  bool LogFileCreated = false;      // the empty log file exists
  bool UninstallKeyWritten = false; // the application is registered for removal
  bool Completed = false;           // every phase, saving the log included, succeeded
};

// Runs the phases in order; returns when they completed (StepMessage posted) or when the run
// failed and was rolled back (the application is then terminating).
void RunInstallation(TInstallForm& form);
