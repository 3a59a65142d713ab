/*
 * Records each window it disables and enables just those again at the end, so a nested object,
 * which finds them already disabled, leaves them to the outer one.
 */
#include "ui/threadwindows.h"

DisabledThreadWindows::DisabledThreadWindows(HWND except) : except_(except) {
  EnumThreadWindows(GetCurrentThreadId(), DisableIfEnabled, reinterpret_cast<LPARAM>(this));
}

DisabledThreadWindows::~DisabledThreadWindows() {
  // A window may have been destroyed in the meantime.
  for (HWND window : disabled_)
    if (IsWindow(window)) EnableWindow(window, TRUE);
}

BOOL CALLBACK DisabledThreadWindows::DisableIfEnabled(HWND window, LPARAM param) {
  auto* self = reinterpret_cast<DisabledThreadWindows*>(param);
  if (window == self->except_ || !IsWindowVisible(window) || !IsWindowEnabled(window)) return TRUE;
  try {
    self->disabled_.push_back(window);
  } catch (...) {
    return FALSE;  // out of memory: leave the rest enabled rather than lose track of them
  }
  EnableWindow(window, FALSE);
  return TRUE;
}
