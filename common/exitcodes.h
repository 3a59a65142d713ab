// The exit codes of setup.exe and the uninstaller: those that deployment tools already know.
#pragma once

enum ExitCode : int {
  ecUnset = -1,              // no step has decided the run's code yet
  ecSuccess = 0,
  ecBadCommandLine = 87,
  ecCancelled = 1602,        // by the user, also by giving up in the new-disk dialog
  ecFatalError = 1603,       // the run failed (an installation was rolled back)
  ecAlreadyRunning = 1618,   // another installation or removal of the same application runs
  ecBadSetupData = 1620,     // the setup data is missing, damaged or incompatible
  ecUnsupportedOs = 1633,    // this Windows version is not supported
  ecRestartStarted = 1641,   // success, and the restart was started
  ecRestartNeeded = 3010,    // success; a restart is needed and was not done
};

// The code that the step deciding the run's outcome set; ecUnset until one did.
extern int RunExitCode;
