// How the copy tells the original the uninstallation's exit code: an anonymous pipe whose writing
// end the copy inherits. The original waits on it and ends with that code, so that whoever started
// the uninstaller (the system's software list, a deployment tool) sees when it is over and how it
// went; the copy then deletes the original's program once it has ended.
#pragma once

#include <windows.h>

#include <cstdint>

class TResultPipe {
public:
  // Raises EInOutError when the system gives no pipe.
  TResultPipe();
  ~TResultPipe();
  TResultPipe(const TResultPipe&) = delete;
  TResultPipe& operator=(const TResultPipe&) = delete;
  // The inheritable writing end, for the copy's command line.
  uint64_t WritingEnd() const;
  // Waits until the copy reports (or ends without reporting: a failed run); closes the original's
  // handle of the writing end first, so that the copy's end is the last one.
  int WaitForResult();

private:
  HANDLE read_ = nullptr;
  HANDLE write_ = nullptr;
};

// The copy's side: writes the code to the inherited writing end and closes it. Does nothing after
// the first call, or when handle is 0.
void ReportResult(uint64_t handle, int code);
