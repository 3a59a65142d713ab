// The fault points of the test build of setup.exe: with OB_FAIL_AFTER_CHANGE=n in its environment
// the installation fails right after recording its n-th change, as an error of that moment would.
#include <cstdlib>

#include "common/errors.h"
#include "install/faultpoints.h"
#include "uninstlog/undolog.h"

void ArmFaultPoints(TUndoChanges& log) {
  const char* value = std::getenv("OB_FAIL_AFTER_CHANGE");
  if (!value) return;
  const long failAt = std::strtol(value, nullptr, 10);
  log.OnRecordAdded = [failAt, count = 0L]() mutable {
    if (++count == failAt) throw Exception(Format("Testfehler nach Änderung %ld", count));
  };
}
