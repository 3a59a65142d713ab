// The program entry of setup.exe: module start, the application's title, PrepareSetup, the main
// window's run, CleanupAtExit. The exit code says how the run ended, in the codes that deployment
// tools know (common/exitcodes.h).
#include <windows.h>

#include <string>

#include "common/exitcodes.h"
#include "common/runlog.h"
#include "common/switches.h"
#include "startup/globals.h"
#include "startup/guard.h"
#include "startup/mainform.h"
#include "startup/prepare.h"
#include "system/syslibrary.h"
#include "ui/application.h"

namespace {

void RunMainWindow() {
  TMainForm mainForm;
  // Without windows nothing activates the main window, which starts the steps otherwise.
  if (RunsUnattended()) PostMessageA(mainForm.Handle(), StepMessage, 0, 0);
  Application.Run(mainForm, !RunsUnattended());
}

// The code of a run that got through its main window: what a step decided, else success, with
// the restart's outcome, or a cancel when the window closed before the installation completed.
int OutcomeCode(bool restartStarted) {
  if (RunExitCode != ecUnset) return RunExitCode;
  if (!SetupCompleted) return ecCancelled;
  if (NeedsRestart) return restartStarted ? ecRestartStarted : ecRestartNeeded;
  return ecSuccess;
}

int Ended(int code) {
  RunLog("Rückgabewert: " + std::to_string(code));
  CloseRunLog();
  return code;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // Before anything loads a library: none may come from the download folder Setup runs from.
  RestrictLibrarySearch();
  // A failure to initialise COM is reported here, before anything else runs.
  if (!RunGuarded(InitStartupModules)) return ecFatalError;
  Application.SetTitle("Setup");
  Application.OnErrorMessage = [](const std::string& message) {
    RunLog("Fehler: " + message);
    return RunsUnattended();
  };
  // A failed startup ends at once: no window exists yet and there is nothing to clean up.
  if (!RunGuarded(PrepareSetup)) return Ended(RunExitCode != ecUnset ? RunExitCode : ecFatalError);

  // The main window conducts the run until it closes; a failure to create it is reported here.
  if (!RunGuarded(RunMainWindow)) return Ended(ecFatalError);

  if (!RunGuarded(CleanupAtExit)) return Ended(ecFatalError);
  return Ended(OutcomeCode(RestartStarted));
}
