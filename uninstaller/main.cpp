// The program entry of the uninstaller (unins###.exe in the application folder): the same module
// start as Setup's, then either the original's part (copy and start itself, wait for the copy's
// result) or the copy's (the uninstallation). The exit code is the uninstallation's, in the codes
// that deployment tools know (common/exitcodes.h).
#include <windows.h>

#include <optional>
#include <string>

#include "common/errors.h"
#include "common/exitcodes.h"
#include "common/msgbox.h"
#include "common/params.h"
#include "common/random.h"
#include "common/runlog.h"
#include "common/switches.h"
#include "common/winplatform.h"
#include "startup/cominit.h"
#include "startup/guard.h"
#include "system/fileutil.h"
#include "system/syslibrary.h"
#include "ui/application.h"
#include "uninstaller/copyargs.h"
#include "uninstaller/resultpipe_win.h"
#include "uninstaller/selfcopy_win.h"
#include "uninstaller/uninstall_win.h"
#include "uninstaller/uninsttext.h"

namespace {

int exitCode = ecFatalError;
std::optional<CopyArguments> copyArguments;

void InitUninstallerModules() {
  InitShellIsNew();
  InitCom();
  // Names of temporary files are drawn from it.
  SeedRandom(GetTickCount() ^ GetCurrentProcessId());
}

// The user's switches as given, passed on to the copy; the help and unknown parameters end the run
// here. The copy reads them again and opens the log.
std::string TakeSwitches() {
  RunSwitches switches;
  std::string passed;
  for (int i = 1, count = CountParams(); i <= count; ++i) {
    const std::string param = ParamByIndex(i);
    if (IsCopySwitch(param)) continue;
    if (TakeRunSwitch(param, SwitchOwner::Uninstaller, switches))
      // The copy runs in the temporary folder: a log named relative to here must stay here.
      passed += " \"" + (StartsWithIgnoringCase(param, "/LOG=") ? "/LOG=" + FullPath(switches.LogFile) : param) + "\"";
    else
      switches.Unknown.push_back(param);
  }
  RunUi = switches.Ui;
  // The copy keeps the log of an uninstallation; the original that ends the run here keeps its own.
  const bool endsHere = switches.Help || !switches.Unknown.empty();
  if ((copyArguments || endsHere) && !switches.LogFile.empty()) {
    exitCode = ecBadCommandLine;
    OpenRunLog(switches.LogFile);
    RunLog("Ombrel-Deinstallation, Befehlszeile: " + CommandLineTail());
  }
  if (switches.Help) {
    // Asked for, so shown also in a run without windows.
    Application.MessageBox(SwitchHelpText(SwitchOwner::Uninstaller).c_str(), UninstallCaption,
                           MB_OK | MB_ICONINFORMATION);
    exitCode = ecSuccess;
    throw EAbort();
  }
  if (!switches.Unknown.empty()) {
    exitCode = ecBadCommandLine;
    ModalBoxStr(UnknownSwitchesText(switches.Unknown, SwitchOwner::Uninstaller), UninstallCaption, BoxCritical, MB_OK);
    throw EAbort();
  }
  return passed;
}

void RunUninstaller() {
  copyArguments = ParseCopyArguments(CommandLineTail());
  const std::string switches = TakeSwitches();
  if (!copyArguments) {
    // The original: ends with the code of the uninstallation that its copy carries out.
    TResultPipe result;
    StartUninstallCopy(switches, result.WritingEnd());
    exitCode = result.WaitForResult();
    return;
  }
  ScheduleOwnRemoval();
  exitCode = ecFatalError;
  exitCode = RunUninstallation(*copyArguments);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // Before anything loads a library: the copy runs from the temporary folder.
  RestrictLibrarySearch();
  if (!RunGuarded(InitUninstallerModules)) return ecFatalError;
  Application.SetTitle(UninstallCaption);
  Application.OnErrorMessage = [](const std::string& message) {
    RunLog("Fehler: " + message);
    return RunsUnattended();
  };
  RunGuarded(RunUninstaller);
  // A copy that ended early (a damaged log, No, an error) reports here; after the uninstallation
  // it has reported already.
  if (copyArguments) ReportResult(copyArguments->ResultPipe, exitCode);
  RunLog("Rückgabewert: " + std::to_string(exitCode));
  CloseRunLog();
  return exitCode;
}
