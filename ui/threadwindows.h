// Disables the thread's enabled, visible top-level windows (except one) for the object's
// lifetime: what makes a message box or a modal form modal for the whole program.
#pragma once

#include <windows.h>

#include <vector>

class DisabledThreadWindows {
public:
  explicit DisabledThreadWindows(HWND except);
  ~DisabledThreadWindows();
  DisabledThreadWindows(const DisabledThreadWindows&) = delete;
  DisabledThreadWindows& operator=(const DisabledThreadWindows&) = delete;

private:
  static BOOL CALLBACK DisableIfEnabled(HWND window, LPARAM param);
  HWND except_;
  std::vector<HWND> disabled_;
};
