// The program entry of the uninstaller (unins###.exe in the application folder): the same module
// start as Setup's, then either the original's part (copy and start itself) or the copy's (the
// uninstallation). Exit code 1 when a guarded step failed, 0 otherwise.
#include <windows.h>

#include "common/params.h"
#include "common/random.h"
#include "common/winplatform.h"
#include "startup/cominit.h"
#include "startup/guard.h"
#include "system/syslibrary.h"
#include "ui/application.h"
#include "uninstaller/copyargs.h"
#include "uninstaller/selfcopy_win.h"
#include "uninstaller/uninstall_win.h"
#include "uninstaller/uninsttext.h"

namespace {

void InitUninstallerModules() {
  InitShellIsNew();
  InitCom();
  // Names of temporary files are drawn from it.
  SeedRandom(GetTickCount() ^ GetCurrentProcessId());
}

void RunUninstaller() {
  const auto copy = ParseCopyArguments(CommandLineTail());
  if (!copy) {
    StartUninstallCopy();
    return;
  }
  ScheduleOwnRemoval();
  RunUninstallation(*copy);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // Before anything loads a library: the copy runs from the temporary folder.
  RestrictLibrarySearch();
  if (!RunGuarded(InitUninstallerModules)) return 1;
  Application.SetTitle(UninstallCaption);
  return RunGuarded(RunUninstaller) ? 0 : 1;
}
