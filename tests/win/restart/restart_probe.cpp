// Schedules the replacement of argv[2] by argv[1] for the next restart, then restarts Windows the
// way Setup does at its exit. A restart-failed box would keep this program waiting for its OK.
#include <windows.h>

#include "startup/prepare.h"
#include "startup/winversion.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  InitWindowsVersion();
  if (!MoveFileExA(argv[1], argv[2], MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING)) return 3;
  RestartWindows();
  return 0;
}
