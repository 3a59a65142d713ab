// Registry entries.
#include <windows.h>

#include "common/errors.h"
#include "common/registry.h"
#include "common/runlog.h"
#include "install/installform.h"
#include "install/phases.h"
#include "startup/constants.h"
#include "startup/globals.h"
#include "uninstlog/recordtext.h"
#include "uninstlog/undolog.h"

namespace {

std::string KeyError(const char* format, uint32_t rootKey, const std::string& subKey) {
  return Format(format, RootKeyName(rootKey).c_str(), subKey.c_str());
}

// Creates the key and writes the entry's value; raises with the message the user sees.
void WriteRegistryEntry(const RegistryRecord& entry, const std::string& subKey, const std::string& valueName) {
  TRegKey key;
  if (key.Create(RootKeyHandle(entry.RootKey), subKey, KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_ENUMERATE_SUB_KEYS) !=
      ERROR_SUCCESS)
    throw Exception(KeyError("Fehler beim Erzeugen von Registrierungsschlüssel:\r\n%s\\%s", entry.RootKey, subKey));
  // The key exists by now, so an entry without a value, or one whose value is already there, still
  // leaves its key behind.
  if (entry.ValueKind == rvNone) return;
  if ((entry.RegFlags & rfOnlyIfValueMissing) && RegValuePresent(key.Get(), valueName)) return;

  DWORD type = REG_SZ;
  std::string data;
  switch (entry.ValueKind) {
    case rvString:
    case rvExpandString:
      // Environment variables in an expandable string stay for the reader to expand.
      type = entry.ValueKind == rvString ? REG_SZ : REG_EXPAND_SZ;
      data = SubstituteConstants(entry.ValueData.Text());
      // RegSetValueExA expects the size of a string to include its terminating zero, so the zero
      // is made part of the data: "abc" goes out as 4 bytes.
      data.push_back('\0');
      break;
    case rvDWord:
      type = REG_DWORD;
      // Exactly four bytes, cut or filled with zeros at the high end: a single stored byte 05
      // becomes 05 00 00 00, the number 5.
      data = entry.ValueData.Bytes().substr(0, 4);
      data.resize(4, '\0');
      break;
    case rvBinary:
      // The stored length counts with its low 8 bits only.
      type = REG_BINARY;
      // A stored length of 300 gives 300 & 0xFF = 44 bytes.
      data = entry.ValueData.Bytes().substr(0, entry.ValueData.Length() & 0xFF);
      break;
    default:
      return;
  }
  if (RegSetValueExA(key.Get(), valueName.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                     static_cast<DWORD>(data.size())) != ERROR_SUCCESS)
    throw Exception(KeyError("Fehler beim Schreiben von Registrierungsschlüssel:\r\n%s\\%s", entry.RootKey, subKey));
}

}  // namespace

// The undo records go into the form's log, which a rollback replays and which is saved for the
// uninstallation when the setup has one. An entry with none of the four uninstall flags adds no
// record, so neither of them touches it on its own account.
void CreateRegistryEntries(TInstallRun& run) {
  TUndoChanges& log = run.Form.UndoLog;
  for (const RegistryRecord& entry : Loaded().Entries.Registry) {
    const std::string subKey = SubstituteConstants(entry.SubKey.Text());
    const std::string valueName = SubstituteConstants(entry.ValueName.Text());
    const std::string where = RootKeyName(entry.RootKey) + "\\" + subKey +
                              (entry.ValueKind != 0 ? " Wert \"" + valueName + "\"" : std::string());
    for (;;) {
      try {
        WriteRegistryEntry(entry, subKey, valueName);
        RunLog("Registrierung geschrieben: " + where);
        break;
      } catch (const EAbort&) {
        throw;
      } catch (const Exception& error) {
        // True gives the entry up; false leaves the handler, and the loop tries the same entry
        // again with the names already expanded.
        if (RetryIgnoreAbortBox(error.Message() + ".", AdviceSkipEntry)) {
          RunLog("Registrierung übergangen: " + where);
          break;
        }
      }
    }
    // Written also when the entry failed and the user chose to go on without it.
    if (entry.RegFlags & rfRemoveRegKeyOnUninstall) log.Add(ukRemoveRegKey, {subKey}, entry.RootKey);
    if (entry.RegFlags & rfRemoveRegKeyIfEmptyOnUninstall) log.Add(ukRemoveRegKeyIfEmpty, {subKey}, entry.RootKey);
    // The flags are tested independently, so one entry can add several records. A rollback goes
    // newest first and therefore handles the value before the key.
    if (entry.RegFlags & rfRemoveValueOnUninstall) log.Add(ukRemoveRegValue, {subKey, valueName}, entry.RootKey);
    if (entry.RegFlags & rfClearValueOnUninstall) log.Add(ukBlankRegValue, {subKey, valueName}, entry.RootKey);
  }
  run.Form.AddProgress(1000);
}
