// The uninstallation that the copy carries out for the original.
#pragma once

#include "uninstaller/copyargs.h"

// Waits for the original to end; reads and checks its log completely; makes sure no other
// uninstallation of the same log runs; asks the user; then replays the log in full-uninstall mode
// under the progress window, deletes the original program and its log, removes the folders that
// held them once they are empty, and says how it went. After each record that must not be undone
// twice the log is written anew, so that a start after a cut-off uninstallation goes on from
// there. Nothing is changed when the log is missing or damaged, another uninstallation runs, or
// the user says No; a box says why.
void RunUninstallation(const CopyArguments& arguments);
