/*
 * Turns an undo record into one German line for a log. The record's kind picks the wording and
 * decides how its strings and ExtraData are read, in the same way as the replay reads them.
 * Nothing is changed, and an unknown kind still gives a line with its number.
 */
#include "uninstlog/recordtext.h"

#include "common/errors.h"

std::string RootKeyName(uint32_t rootKey) {
  switch (rootKey) {
    case 0x80000000: return "HKEY_CLASSES_ROOT";
    case 0x80000001: return "HKEY_CURRENT_USER";
    case 0x80000002: return "HKEY_LOCAL_MACHINE";
    case 0x80000003: return "HKEY_USERS";
    default: return Format("%.8X", rootKey);
  }
}

std::string DescribeRecord(const UndoRecord& record) {
  const auto s = [&](size_t index) { return record.String(index); };
  // The replay, too, takes an empty file name for WIN.INI.
  const auto iniFile = [&] { return s(0).empty() ? std::string("WIN.INI") : s(0); };
  // Built for every record, but used by the registry kinds only; elsewhere ExtraData holds flags,
  // and this text is dropped.
  const std::string key = RootKeyName(record.ExtraData) + "\\" + s(0);
  switch (record.Kind) {
    case ukLaunchProgram: return "Programm ausführen: " + s(0) + (s(1).empty() ? "" : " " + s(1));
    case ukRemoveTree:
      // tfRecurse shows in the text only together with tfDeleteFiles.
      if (record.ExtraData & tfDeleteFiles)
        return std::string(record.ExtraData & tfRecurse ? "Dateien und Verzeichnisse löschen: " : "Dateien löschen: ") + s(0);
      return "Verzeichnis entfernen: " + s(0);
    case ukRemoveFile: return "Datei löschen: " + s(0);
    case ukRemoveProgmanEntry:
      // Without an item name the record stands for the whole group.
      return s(1).empty() ? "Programmgruppe entfernen: " + s(0) : "Programmsymbol entfernen: " + s(0) + "\\" + s(1);
    case ukRemoveIniKey: return "INI-Eintrag entfernen: " + iniFile() + " [" + s(1) + "] " + s(2);
    case ukRemoveIniSection: return "INI-Abschnitt entfernen: " + iniFile() + " [" + s(1) + "]";
    case ukRemoveRegKey: return "Registrierungsschlüssel entfernen: " + key;
    case ukBlankRegValue: return "Registrierungswert leeren: " + key + " " + s(1);
    case ukRemoveRegKeyIfEmpty: return "Registrierungsschlüssel entfernen, wenn leer: " + key;
    case ukRemoveRegValue: return "Registrierungswert entfernen: " + key + " " + s(1);
    default: return Format("Unbekannter Eintrag (Art %d)", static_cast<int>(record.Kind));
  }
}
