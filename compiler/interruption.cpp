/*
 * Turns an interrupting signal into a number the build can poll, hands that signal back to the
 * system's default action at the end, and probes whether another process is alive.
 */
#include "compiler/interruption.h"

#include <atomic>
#include <csignal>
#include <cstdlib>

#if defined(_WIN32)
#include <windows.h>
#else
#include <cerrno>
#include <signal.h>
#endif

namespace {

std::atomic<int> received{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

extern "C" void NoteSignal(int signal) {
  received.store(signal);
  std::signal(signal, SIG_DFL);
}

}  // namespace

void CatchInterruptions() {
  std::signal(SIGINT, NoteSignal);
  std::signal(SIGTERM, NoteSignal);
#if defined(SIGBREAK)
  std::signal(SIGBREAK, NoteSignal);  // Ctrl-Break in a Windows console
#endif
}

int InterruptionSignal() { return received.load(); }

void EndByInterruption(int signal) {
  std::signal(signal, SIG_DFL);
  std::raise(signal);
  // 128 plus the signal number is the shell's convention: SIGINT, 2, gives 130.
  std::_Exit(128 + signal);  // where raising it does not end the process
}

bool ProcessRunning(long id) {
#if defined(_WIN32)
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id));
  if (!process) return GetLastError() != ERROR_INVALID_PARAMETER;  // no such process
  DWORD code = 0;
  const bool running = !GetExitCodeProcess(process, &code) || code == STILL_ACTIVE;
  CloseHandle(process);
  return running;
#else
  // Signal 0 delivers nothing and only tests the id; a failure with EPERM still means that the
  // process exists.
  return ::kill(static_cast<pid_t>(id), 0) == 0 || errno != ESRCH;
#endif
}
