// The installation, as the main window's step machine starts it.
#pragma once

class TSetupChildForm;

// The installation window while the installation runs; none otherwise.
extern TSetupChildForm* InstallForm;

// Creates and shows the installation window and runs the installation in it. On success the
// main window receives StepMessage; on failure or cancel the installation ends the program.
void StartInstallation();
// Destroys the installation window after a completed installation.
void FreeInstallForm();
