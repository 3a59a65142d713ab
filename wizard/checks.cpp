/*
 * Validates the directory and program group typed by the user and reports problems through the
 * host. Both checks first tidy the text and write it back to the caller, so the edit field can
 * show what was really tested. They then go from cheap text rules to rules on single names, and
 * the directory check finally asks the host about the drive, its free space and the existing
 * directory. The first refusal shows one message and ends the check with false; questions let the
 * user decide.
 */
#include "wizard/checks.h"

#include <string>

#include "common/errors.h"
#include "wizard/pathnames.h"
#include "wizard/wizardtext.h"

namespace {

// A drive letter, a colon and nothing but backslashes: the root of a drive.
bool IsDriveRoot(const std::string& s) {
  const bool letter = !s.empty() && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'));
  // Matches "C:\" and also "C:\\\", but not "C:" alone, which the full-path check refuses later.
  return letter && s.size() >= 3 && s[1] == ':' && s.find_first_not_of('\\', 2) == std::string::npos;
}

// The message for a refused name of a directory ("Verzeichnis") or group ("Programmgruppe") path.
std::string NameProblemText(const NameProblem& problem, const char* what) {
  // what is the front part of a German compound that the format completes: "Verzeichnis" gives
  // "Verzeichnisname", "Programmgruppen" gives "Programmgruppenname".
  switch (problem.fault) {
    case NameFault::nfDotName:
      return Format("Der %sname darf die Namen \".\" und \"..\" nicht enthalten.", what);
    case NameFault::nfTrailingDotOrBlank:
      return Format("Ein Name im %snamen darf nicht mit einem Punkt oder einem Leerzeichen enden: \r\n\r\n\"%s\"",
                    what, problem.name.c_str());
    case NameFault::nfDeviceName:
      return Format("Der %sname darf keinen Gerätenamen wie CON, PRN, AUX, NUL, COM1 bis COM9 oder LPT1 bis LPT9 "
                    "enthalten: \r\n\r\n\"%s\"",
                    what, problem.name.c_str());
    case NameFault::nfNone:
      break;
  }
  return {};
}

// Shows the message for the first refused name of path; false when there was one.
bool NamesAccepted(const std::string& path, const char* what, CheckHost& host) {
  const NameProblem problem = FindNameProblem(path);
  if (problem.fault == NameFault::nfNone) return true;
  host.ErrorBox(NameProblemText(problem, what));
  return false;
}

}  // namespace

std::string TooLongText(bool group) {
  return group ? Format("Der Programmgruppenname darf höchstens %d Zeichen lang sein.", GroupEditMaxLength)
               : Format("Der Verzeichnisname darf höchstens %d Zeichen lang sein.", DirEditMaxLength);
}

// The code point is padded to at least four hex digits: 0xE4 shows as U+00E4, 0x1F600 as U+1F600.
std::string UnusableCharText(bool group, uint32_t codePoint, size_t position) {
  return Format("Das Zeichen U+%04X an Stelle %d des %s kann Setup nicht verwenden. Bitte ersetzen Sie es.",
                static_cast<unsigned>(codePoint), static_cast<int>(position),
                group ? "Programmgruppennamens" : "Verzeichnisnamens");
}

// The backslash is absent because it separates the directories of a path. The older shell's list
// also refuses commas, parentheses and brackets.
const std::string& ForbiddenDirChars(bool shellIsNew) {
  static const std::string newer = "/:*?\"<>|";
  static const std::string older = "/:*?\"<>|,()[]";
  return shellIsNew ? newer : older;
}

// Only the newer shell accepts a backslash, which allows nested groups such as "Tools\Editors".
const std::string& ForbiddenGroupChars(bool shellIsNew) {
  static const std::string newer = "/:*?\"<>|,";
  static const std::string older = "\\/:*?\"<>|,";
  return shellIsNew ? newer : older;
}

std::string SpacedCharList(const std::string& chars) {
  std::string list;
  for (char c : chars) {
    // Blanks in the set are skipped since they would be invisible in the message; "/:*" becomes "/
    // : *".
    if (c == ' ') continue;
    if (!list.empty()) list += ' ';
    list += c;
  }
  return list;
}

bool CheckDirectoryText(std::string& dirText, bool shellIsNew, uint32_t bytesNeeded, bool noDirExistsWarning,
                        CheckHost& host) {
  std::string s = TrimBlanksAndControls(dirText);
  dirText = s;

  // Measured before the trailing backslash is removed, so that backslash counts towards the limit.
  if (s.size() > static_cast<size_t>(DirEditMaxLength)) {
    host.ErrorBox(TooLongText(false));
    return false;
  }

  // Has to precede the double-backslash test, or "C:\\" would get the message about network paths.
  if (IsDriveRoot(s)) {
    host.ErrorBox(
        "Setup kann nicht direkt in das Stammverzeichnis eines Laufwerks installieren. Bitte geben Sie ein "
        "Verzeichnis an; zum Beispiel:\r\nC:\\MEINPROG");
    return false;
  }

  // Finds a double backslash anywhere, so "C:\A\\B" is refused here as well as "\\SERVER\SHARE".
  if (s.find("\\\\") != std::string::npos) {
    host.ErrorBox(
        "Setup kann nicht in einen UNC-Pfadnamen installieren. Wenn Sie auf ein Netzwerklaufwerk "
        "installieren wollen, müssen Sie dem Netzwerkpfad einen Laufwerksbuchstaben zuordnen.");
    return false;
  }

  // The shortest accepted path is "C:\A". Passing this test makes the accesses from index 3 on
  // valid. The drive character itself is not judged until later.
  if (s.size() < 4 || s[1] != ':' || s[2] != '\\') {
    host.ErrorBox(
        "Sie müssen einen vollen Pfadnamen inkl. Laufwerksbuchstaben eingeben; zum Beispiel:\r\n"
        "C:\\MEINPROG");
    return false;
  }

  const std::string& forbidden = ForbiddenDirChars(shellIsNew);
  // Starts behind "C:\", as the drive's own colon is in the forbidden set.
  if (s.find_first_of(forbidden, 3) != std::string::npos) {
    host.ErrorBox(Format("Der Verzeichnisname darf keines der folgenden Zeichen enthalten: \r\n\r\n%s",
                         SpacedCharList(forbidden).c_str()));
    return false;
  }
  if (!NamesAccepted(s.substr(3), "Verzeichnis", host)) return false;

  // Upper-casing touches only a to z, as the run-time's UpCase does.
  char drive = s[0];
  if (drive >= 'a' && drive <= 'z') drive = static_cast<char>(drive - 'a' + 'A');
  uint64_t freeBytes = 0;
  // The range test comes first, so the host is only asked about A to Z; "1:\APP" ends here with
  // the message for a missing drive.
  if (drive < 'A' || drive > 'Z' || !host.DriveFreeBytes(drive, freeBytes)) {
    host.ErrorBox("Das ausgewählte Laufwerk existiert nicht. Bitte wählen Sie ein anderes aus.");
    return false;
  }

  // Later steps and the caller get the path without its trailing backslash: "C:\APP\" becomes
  // "C:\APP".
  s = StripBackslash(s);
  dirText = s;

  // Too little space is only a warning. Agreeing does not finish the check: the question about an
  // existing directory may still follow.
  if (freeBytes < bytesNeeded) {
    // Both figures unsigned; the free figure may exceed 32 bits (std::to_string spares the 64-bit
    // printf conversion, which not every Windows C run-time knows).
    const std::string text = Format(
        "Setup benötigt mindestens %s KB freien Festplattenspeicher zur Installation, das ausgewählte "
        "Laufwerk hat nur %s KB verfügbar.\r\n\r\nMöchten Sie dennoch fortfahren?",
        std::to_string(bytesNeeded / 1024).c_str(), std::to_string(freeBytes / 1024).c_str());
    if (!host.QuestionBox("Nicht genügend Plattenspeicher", text, false)) return false;
  }

  if (!noDirExistsWarning && host.IsDirectory(s)) {
    return host.QuestionBox(
        "Verzeichnis existiert bereits",
        Format("Das Verzeichnis %s existiert bereits.\r\n\r\nMöchten Sie dennoch in dieses Verzeichnis "
               "installieren?",
               s.c_str()),
        true);
  }
  return true;
}

bool CheckGroupText(std::string& groupText, bool noIconsTicked, bool shellIsNew, CheckHost& host) {
  // Without icons no group is needed, so the text is neither tested nor changed.
  if (noIconsTicked) return true;

  std::string g = TrimBlanksAndControls(groupText);
  // pos stays put after an erase, so longer runs shrink completely: three backslashes become two,
  // then one.
  size_t pos = 0;
  while ((pos = g.find("\\\\", pos)) != std::string::npos) g.erase(pos, 1);
  if (!g.empty() && g[0] == '\\') g.erase(0, 1);
  g = StripBackslash(g);
  groupText = g;

  if (g.empty()) {
    host.ErrorBox("Sie müssen einen Programmgruppennamen eingeben.");
    return false;
  }

  // Unlike the directory, the group is measured after its surplus backslashes are gone.
  if (g.size() > static_cast<size_t>(GroupEditMaxLength)) {
    host.ErrorBox(TooLongText(true));
    return false;
  }

  // With the older shell "\Tools\" still passes, because its outer backslashes were removed above,
  // while "Tools\Editors" is refused.
  const std::string& forbidden = ForbiddenGroupChars(shellIsNew);
  if (g.find_first_of(forbidden) != std::string::npos) {
    host.ErrorBox(Format("Der Programmgruppenname darf keines der folgenden Zeichen enthalten: \r\n\r\n%s",
                         SpacedCharList(forbidden).c_str()));
    return false;
  }
  return NamesAccepted(g, "Programmgruppen", host);
}
