// The uninstallation that the copy carries out for the original.
#pragma once

#include "uninstaller/copyargs.h"

// Reads and checks the original's log completely; makes sure no other uninstallation of the same
// log, and no installation or removal of the same application, runs; asks the user; then replays
// the log in full-uninstall mode under the progress window, reports the outcome to the original,
// waits for it to end, deletes its program and the log, removes the folders that held them once
// they are empty, and says how it went. After each record that must not be undone twice the log
// is written anew, so that a start after a cut-off uninstallation goes on from there. Nothing is
// changed when the log is missing or damaged, another run holds the application, or the user
// says No; a box says why. Returns the exit code (common/exitcodes.h).
int RunUninstallation(const CopyArguments& arguments);
