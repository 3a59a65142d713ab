#include "uninstaller/uninstall_win.h"

#include <windows.h>

#include <shlobj.h>

#include <vector>

#include "common/appmutex.h"
#include "common/errors.h"
#include "common/exitcodes.h"
#include "common/msgbox.h"
#include "common/runlog.h"
#include "common/switches.h"
#include "common/sysdirs.h"
#include "system/handles.h"
#include "uninstaller/onceonly.h"
#include "uninstaller/resultpipe_win.h"
#include "uninstaller/retrydirs.h"
#include "uninstaller/selfcopy_win.h"
#include "uninstaller/uninstallform.h"
#include "uninstaller/uninstnames.h"
#include "uninstaller/uninsttext.h"
#include "uninstlog/recordtext.h"
#include "uninstlog/replaytext.h"
#include "uninstlog/undolog.h"

namespace {

void ShowBox(const std::string& text, BoxKind kind) { ModalBoxStr(text, UninstallCaption, kind, MB_OK); }

// Reads the whole log before anything is changed; false (after saying why) when it cannot serve.
bool LoadLog(const std::string& logFile, TUndoChanges& log) {
  if (!FileExists(logFile)) {
    ShowBox(LogMissingText(logFile), BoxCritical);
    return false;
  }
  try {
    log.LoadFromFile(logFile);
    return true;
  } catch (const EUninstallLogDamaged& error) {
    ShowBox(LogUnusableText(error.Message()), BoxCritical);
  } catch (const EInOutError& error) {
    ShowBox(LogUnusableText(NamingFile(error, logFile).Message()), BoxCritical);
  }
  return false;
}

// Writes the log anew with the records still to undo, so that a start after an uninstallation
// cut off here does not repeat what is done. Without it such a start repeats more, which is no
// reason to stop this one.
void KeepProgress(const TUndoChanges& log, const std::string& logFile) {
  try {
    log.SaveToFile(logFile);
  } catch (const Exception&) {
  }
}

// Empty now that the uninstaller's files are gone: the folders go as the replay would have let
// them go. A folder that still holds something stays, as in the replay.
void RetryDirectories(const std::vector<RetryDir>& dirs) {
  SetCurrentDirectoryA(WindowsDirPath().c_str());
  for (const RetryDir& dir : dirs)
    if (RemoveDirectoryA(dir.Path.c_str()) && dir.NotifyShell)
      SHChangeNotify(SHCNE_RMDIR, SHCNF_PATHA, dir.Path.c_str(), nullptr);
}

}  // namespace

int RunUninstallation(const CopyArguments& arguments) {
  const std::string logFile = LogFileNameOf(arguments.Original);
  RunLog("Deinstallationsprotokoll: " + logFile);
  TUndoChanges log;
  if (!LoadLog(logFile, log)) return ecBadSetupData;

  const std::string mutexName = UninstallMutexName(logFile);
  const TKernelHandle running(CreateMutexA(nullptr, FALSE, mutexName.c_str()));
  if (running.Get() && GetLastError() == ERROR_ALREADY_EXISTS) {
    ShowBox(AlreadyRunningText(log.AppName), BoxError);
    return ecAlreadyRunning;
  }
  // Nor while Setup installs or another uninstaller removes the same application.
  const TKernelHandle application(CreateMutexA(nullptr, FALSE, ApplicationMutexName(log.AppName).c_str()));
  if (application.Get() && GetLastError() == ERROR_ALREADY_EXISTS) {
    ShowBox(OtherRunText(log.AppName), BoxError);
    return ecAlreadyRunning;
  }
  // Without windows the uninstallation that was asked for goes ahead.
  if (ModalBoxStr(ConfirmUninstallText(log.AppName), UninstallCaption, BoxQuestion, MB_YESNO | MB_DEFBUTTON2,
                  IDYES) != IDYES)
    return ecCancelled;

  const std::vector<RetryDir> retry = DirectoriesToRetry(log.Records(), DirectoryOf(arguments.Original));
  std::vector<bool> onceOnly;  // by the records' places in the log, oldest first
  std::vector<std::string> descriptions;
  for (const UndoRecord& record : log.Records()) {
    onceOnly.push_back(UndoIsOnceOnly(record));
    if (RunLogOpen()) descriptions.push_back(DescribeRecord(record));
  }
  bool allRemoved = false;
  {
    TUninstallForm form(log.AppName, log.Records().size());
    if (RunUi != UiLevel::Quiet) {
      form.Show();
      form.Update();
    }
    // The record just undone was the one at the place of the records' new count.
    log.OnRecordUndone = [&] {
      const size_t undone = log.Records().size();
      if (onceOnly[undone]) KeepProgress(log, logFile);
      if (undone < descriptions.size()) RunLog(descriptions[undone]);
      form.RecordUndone();
    };
    allRemoved = log.Replay(true);
    log.OnRecordUndone = nullptr;
    // Whoever started the original learns the outcome now; the original's program can only go
    // once it has ended.
    ReportResult(arguments.ResultPipe, allRemoved ? ecSuccess : ecFatalError);
    WaitForOriginalToEnd(arguments.ProcessId);
    // Both files, even when the first stays: a log without its program is of no use.
    const bool programGone = DeleteOwnFile(arguments.Original);
    const bool logGone = DeleteOwnFile(logFile);
    allRemoved = allRemoved && programGone && logGone;
    RetryDirectories(retry);
  }
  ShowBox(allRemoved ? AllRemovedText(log.AppName) : PartsLeftText(log.AppName),
          allRemoved ? BoxInformation : BoxError);
  return allRemoved ? ecSuccess : ecFatalError;
}
