// The installation driver: the phases in their order, and on any failure or cancel the rollback
// of everything recorded so far.
#include <windows.h>

#include <memory>

#include "common/exitcodes.h"
#include "common/msgbox.h"
#include "common/runlog.h"
#include "common/switches.h"
#include "install/faultpoints.h"
#include "install/installform.h"
#include "install/phases.h"
#include "startup/globals.h"
#include "startup/mainform.h"
#include "startup/prepare.h"
#include "ui/application.h"
#include "uninstlog/recordtext.h"

TInstallForm* InstallForm = nullptr;

namespace {

std::unique_ptr<TInstallForm> installForm;

void RunPhases(TInstallRun& run) {
  TInstallForm& form = run.Form;
  const DataHeader& header = Loaded().Header;
  const bool withUninstall = header.Flags & hfWithUninstall;

  ProcessInstallDeletes();
  CheckForCancel();
  RecordUninstallDeletes(form.UndoLog);
  CheckForCancel();
  form.SetStatus("Lege Verzeichnisse an...");
  CreateDirs(run);
  CheckForCancel();
  if (withUninstall) {
    ChooseUninstallFileNames(run);
    run.UninstallKeyWritten = RegisterUninstall(run);
  }
  form.SetStatus("Extrahiere Dateien...");
  InstallFiles(run);
  form.SetFilename("");
  CheckForCancel();
  if (!ChosenNoIcons && WillCreateIcons) {
    form.SetStatus("Erzeuge Programmsymbole...");
    CreateIcons(run);
  }
  CheckForCancel();
  // The header counts entries before the version filter: a phase whose entries were all filtered
  // out still runs over its empty list.
  if (header.IniCount != 0) {
    form.SetStatus("Erzeuge INI-Einträge...");
    CreateIniEntries(run);
  }
  CheckForCancel();
  if (header.RegistryCount != 0) {
    form.SetStatus("Erzeuge Registrierungseinträge...");
    CreateRegistryEntries(run);
  }
  CheckForCancel();
  if (withUninstall) {
    form.SetStatus("Speichere Uninstall-Informationen...");
    RecordUninstallRuns(run);
    if (header.Flags & hfUsesAppDir) form.UndoLog.AppDir = ChosenDir;
    try {
      form.UndoLog.SaveToFile(run.LogFileName);
    } catch (const EInOutError& error) {
      throw NamingFile(error, run.LogFileName);
    }
  }
}

// The changes that the rollback undoes, newest first, for the run's log.
void LogRollback(const TUndoChanges& log) {
  if (!RunLogOpen()) return;
  RunLog("Die Installation wird rückgängig gemacht:");
  const std::vector<UndoRecord>& records = log.Records();
  for (auto record = records.rbegin(); record != records.rend(); ++record) RunLog("  " + DescribeRecord(*record));
}

// Shows what went wrong (nothing for the silent abort), removes the uninstaller files and undoes
// every recorded change, then ends the program.
void Fail(TInstallRun& run, bool silent) {
  // A silent abort is the user's cancel, unless an error's Abort came first and said so.
  if (RunExitCode == ecUnset) RunExitCode = silent ? ecCancelled : ecFatalError;
  try {
    if (!silent) {
      Application.HandleException();
      ModalBoxStr("Setup wurde nicht korrekt beendet.\r\n\r\nBitte beheben Sie das Problem und starten Setup erneut.",
                  "", BoxCritical, MB_OK);
    }
    if (!run.Completed) {
      if (run.UninstallerWritten) DeleteFileA(run.UninstallerFileName.c_str());
      if (run.LogFileCreated) DeleteFileA(run.LogFileName.c_str());
      RemoveExitItems();  // before the replay: they may lie in directories that it removes
      LogRollback(run.Form.UndoLog);
      run.Form.UndoLog.Replay(false);
      RunLog("Rückgängig gemacht.");
    }
  } catch (...) {
    Application.HandleException();
  }
  Application.Terminate();
}

}  // namespace

void RunInstallation(TInstallForm& form) {
  TInstallRun run(form);
  ArmFaultPoints(form.UndoLog);
  try {
    RunPhases(run);
    run.Completed = true;
    form.UndoLog.Clear();  // nothing is left to roll back
    form.Finished = true;
    form.Close();
    PostMessageA(MainForm->Handle(), StepMessage, 0, 0);
  } catch (const EAbort&) {
    Fail(run, true);
  } catch (...) {
    Fail(run, false);
  }
}

void StartInstallation() {
  installForm = std::make_unique<TInstallForm>();
  InstallForm = installForm.get();
  if (RunUi != UiLevel::Quiet) InstallForm->Show();
  RunInstallation(*InstallForm);
}

void FreeInstallForm() {
  InstallForm = nullptr;
  installForm.reset();
}
