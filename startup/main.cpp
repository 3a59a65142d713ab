// The program entry of setup.exe: module start, the application's title, PrepareSetup, the main
// window's run, CleanupAtExit. Exit code 1 when a guarded step failed, 0 otherwise.
#include <windows.h>

#include "startup/guard.h"
#include "startup/mainform.h"
#include "startup/prepare.h"
#include "system/syslibrary.h"
#include "ui/application.h"

namespace {

void RunMainWindow() {
  TMainForm mainForm;
  Application.Run(mainForm);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // Before anything loads a library: none may come from the download folder Setup runs from.
  RestrictLibrarySearch();
  // A failure to initialise COM is reported here, before anything else runs.
  if (!RunGuarded(InitStartupModules)) return 1;
  Application.SetTitle("Setup");
  // A failed startup ends at once: no window exists yet and there is nothing to clean up.
  if (!RunGuarded(PrepareSetup)) return 1;

  // The main window conducts the run until it closes; a failure to create it is reported here.
  if (!RunGuarded(RunMainWindow)) return 1;

  if (!RunGuarded(CleanupAtExit)) return 1;
  return 0;
}
