// INI entries.
#include "common/errors.h"
#include "common/inifile.h"
#include "common/runlog.h"
#include "install/installform.h"
#include "install/phases.h"
#include "startup/constants.h"
#include "startup/globals.h"
#include "uninstlog/undolog.h"

void CreateIniEntries(TInstallRun& run) {
  TUndoChanges& log = run.Form.UndoLog;
  for (const IniRecord& entry : Loaded().Entries.IniEntries) {
    const std::string file = SubstituteConstants(entry.IniFile.Text());
    const std::string section = SubstituteConstants(entry.Section.Text());
    const std::string key = SubstituteConstants(entry.KeyName.Text());
    const std::string value = SubstituteConstants(entry.ValueText.Text());

    // Only for the run log: an empty file name is shown as WIN.INI, while the calls below still
    // get the empty name.
    const std::string where = (file.empty() ? std::string("WIN.INI") : file) + " [" + section + "] " + key;
    // An entry without a key name or without inWriteKey writes no value and logs no line, but can
    // still leave removal records below.
    if (!key.empty() && (entry.IniFlags & inWriteKey) &&
        !((entry.IniFlags & inOnlyIfKeyMissing) && IniKeyPresent(section, key, file))) {
      bool written = true;
      while (!WriteIniValue(section, key, value, file)) {
        // True from the box gives the entry up and ends the loop; false tries the same write
        // again.
        if (RetryIgnoreAbortBox(Format("Fehler beim Erzeugen eines INI-Eintrag in der Datei %s.", file.c_str()),
                                AdviceSkipEntry)) {
          written = false;
          break;
        }
      }
      RunLog((written ? "INI-Eintrag geschrieben: " : "INI-Eintrag übergangen: ") + where + "=" + value);
    } else if (!key.empty() && (entry.IniFlags & inWriteKey)) {
      // Reached only when inOnlyIfKeyMissing is set and the key was found.
      RunLog("INI-Eintrag beibehalten (vorhanden): " + where);
    }

    // The records are written whether or not a value was written.
    if (entry.IniFlags & inRemoveSectionOnUninstall) log.Add(ukRemoveIniSection, {file, section}, 0);
    if (entry.IniFlags & inRemoveSectionIfEmptyOnUninstall) log.Add(ukRemoveIniSection, {file, section}, sfOnlyIfEmpty);
    // A key record needs a key name; the section records above do not.
    if ((entry.IniFlags & inRemoveKeyOnUninstall) && !key.empty()) log.Add(ukRemoveIniKey, {file, section, key}, 0);
    // Checked after the records are added, so a cancel finds this entry's removals already in the
    // log.
    CheckForCancel();
  }
  // Counted once for the whole list, even an empty one, whereas CreateIcon adds 1000 per icon.
  run.Form.AddProgress(1000);
}
