/*
 * Stops exceptions at the edge of a startup or exit step: EAbort yields a silent false, other
 * standard exceptions are logged and, in attended runs, shown first.
 */
#include "startup/guard.h"

#include <windows.h>

#include "common/errors.h"
#include "common/runlog.h"
#include "common/switches.h"
#include "ui/errortext.h"

void ShowErrorMessage(const std::string& text) {
  RunLog("Fehler: " + AppendFullStop(text));
  if (RunsUnattended()) return;
  MessageBoxA(nullptr, AppendFullStop(text).c_str(), ErrorCaption, MB_OK | MB_ICONSTOP);
}

bool RunGuarded(void (*step)()) {
  try {
    step();
    return true;
  } catch (const EAbort&) {
  } catch (const std::exception&) {
    ShowErrorMessage(CurrentExceptionMessage());
  }
  return false;
}
