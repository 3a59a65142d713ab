// What a later uninstallation needs: the uninstaller's and the log's names, the entry under the
// Uninstall key, and the programs to run at uninstallation.
#include <windows.h>

#include "common/binfile.h"
#include "common/errors.h"
#include "common/pathtext.h"
#include "common/registry.h"
#include "common/winplatform.h"
#include "install/installform.h"
#include "install/phases.h"
#include "startup/constants.h"
#include "startup/globals.h"
#include "system/handles.h"
#include "uninstlog/recordtext.h"
#include "uninstlog/undolog.h"

namespace {

constexpr char UninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
// These are the numeric values of the predefined registry roots, held as numbers because the undo
// record stores the root that way too.
constexpr uint32_t LocalMachine = 0x80000002, CurrentUser = 0x80000001;

std::string UninstallKeyName(int n) {
  return Format("%s_ob%d", Loaded().Header.AppTitleVer.CStr(), n);
}

// The size passed includes the terminating zero, which c_str() supplies.
bool SetStringValue(HKEY key, const char* name, const std::string& value) {
  return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}

}  // namespace

// Needs the destination directory in place, since it creates the log file there at once, still
// empty, to claim the name. With unins000.* present and unins001.* absent, the pair becomes
// unins001.exe and unins001.dat. LogFileCreated is set only after the creation succeeded, so a
// rollback deletes no log that this run did not make.
void ChooseUninstallFileNames(TInstallRun& run) {
  for (int i = 0; i <= 999; ++i) {
    const std::string base = AppendBackslash(ChosenDir) + Format("unins%.3d", i);
    // Any file of that base name, whatever its extension, reserves the number for both files.
    if (TFindHandle(base + ".*").Found()) continue;
    run.UninstallerFileName = base + ".exe";
    run.LogFileName = base + ".dat";
    try {
      BinaryFile(run.LogFileName, BinaryFile::Mode::Create).Close();
    } catch (const EInOutError& error) {
      throw NamingFile(error, run.LogFileName);
    }
    run.LogFileCreated = true;
    return;
  }
  throw Exception("Konnte keine Datei im Zielverzeichnis erstellen, weil bereits zu viele Dateien im Verzeichnis sind");
}

// Call after ChooseUninstallFileNames, whose uninstaller name goes into UninstallString. False
// means that no entry was made and the installation goes on without one; once the Uninstall key is
// open, a failure to create or fill the entry raises instead.
bool RegisterUninstall(TInstallRun& run) {
  if (!ShellIsNew) return false;
  const uint32_t root = IsAdmin ? LocalMachine : CurrentUser;
  TRegKey uninstall;
  if (uninstall.Create(RootKeyHandle(root), UninstallKey, KEY_QUERY_VALUE) != ERROR_SUCCESS) return false;

  const bool replace = Loaded().Header.Flags2 & hf2ReplaceUninstallKey;
  int n = 0;
  // Stops at the first number that cannot be opened: with _ob1 and _ob2 present, n ends at 3. When
  // replacing, both are deleted on the way and n goes back to 1.
  for (;;) {
    ++n;
    TRegKey existing;
    if (existing.Open(uninstall.Get(), UninstallKeyName(n), KEY_QUERY_VALUE) != ERROR_SUCCESS) break;
    // Windows keeps a deleted key until its last handle is closed, so this one is released before
    // the deletion.
    existing.Close();
    if (replace) DeleteRegKeyTree(uninstall.Get(), UninstallKeyName(n));
  }
  if (replace) n = 1;

  const std::string path = std::string(UninstallKey) + "\\" + UninstallKeyName(n);
  TRegKey entry;
  if (entry.Create(uninstall.Get(), UninstallKeyName(n), KEY_SET_VALUE) != ERROR_SUCCESS)
    throw Exception(Format("Fehler beim Erzeugen von Registrierungsschlüssel:\r\n%s\\%s", RootKeyName(root).c_str(),
                           path.c_str()));
  // Recorded as soon as it exists, so that a failure to write its values leaves nothing behind.
  run.Form.UndoLog.Add(ukRemoveRegKey, {path}, root);
  if (!SetStringValue(entry.Get(), "DisplayName", Loaded().Header.AppTitleVer.Text()) ||
      !SetStringValue(entry.Get(), "UninstallString", QuoteIfSpaced(run.UninstallerFileName)))
    throw Exception(Format("Fehler beim Schreiben von Registrierungsschlüssel:\r\n%s\\%s", RootKeyName(root).c_str(),
                           path.c_str()));
  return true;
}

// Entries are added last to first because the log is replayed newest first: A, B, C are recorded
// as C, B, A and so run as A, B, C. Constants are expanded now, so the log holds finished text.
void RecordUninstallRuns(TInstallRun& run) {
  const auto& runs = Loaded().Entries.UninstallRuns;
  for (auto entry = runs.rbegin(); entry != runs.rend(); ++entry) {
    run.Form.UndoLog.Add(ukLaunchProgram,
                         {SubstituteConstants(entry->Program.Text()), SubstituteConstants(entry->Arguments.Text()),
                          SubstituteConstants(entry->StartIn.Text())},
                         (entry->RunFlags & rnNoWait) ? rfNoWait : 0);
  }
}
