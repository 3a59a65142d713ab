// Ctrl-C and SIGTERM during a build: the handler only notes the signal, the build sees it at its
// next check and unwinds, removing its working folder, and the command line then ends as the
// signal would have ended it. A second signal ends the process at once.
#pragma once

#include <string>

// Installs the handlers for SIGINT and SIGTERM (and SIGBREAK where there is one).
void CatchInterruptions();

// The signal received since CatchInterruptions; 0: none.
int InterruptionSignal();

// Ends the process as the signal does by default (after the build has cleaned up).
[[noreturn]] void EndByInterruption(int signal);

// Whether the process with this id still runs; true when that cannot be told.
bool ProcessRunning(long id);
