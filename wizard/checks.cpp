#include "wizard/checks.h"

#include <string>

#include "common/errors.h"

const std::string& ForbiddenDirChars(bool shellIsNew) {
  static const std::string newer = "/:*?\"<>|";
  static const std::string older = "/:*?\"<>|,()[]";
  return shellIsNew ? newer : older;
}

const std::string& ForbiddenGroupChars(bool shellIsNew) {
  static const std::string newer = "/:*?\"<>|,";
  static const std::string older = "\\/:*?\"<>|,";
  return shellIsNew ? newer : older;
}

std::string SpacedCharList(const std::string& chars) {
  std::string list;
  for (char c : chars) {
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

  if (s.find("\\\\") != std::string::npos) {
    host.ErrorBox(
        "Setup kann nicht in einen UNC-Pfadnamen installieren. Wenn Sie auf ein Netzwerklaufwerk "
        "installieren wollen, müssen Sie dem Netzwerkpfad einen Laufwerksbuchstaben zuordnen.");
    return false;
  }

  if (s.size() < 4 || s[1] != ':' || s[2] != '\\') {
    host.ErrorBox(
        "Sie müssen einen vollen Pfadnamen inkl. Laufwerksbuchstaben eingeben; zum Beispiel:\r\n"
        "C:\\MEINPROG");
    return false;
  }

  const std::string& forbidden = ForbiddenDirChars(shellIsNew);
  if (s.find_first_of(forbidden, 3) != std::string::npos) {
    host.ErrorBox(Format("Der Verzeichnisname darf keines der folgenden Zeichen enthalten: \r\n\r\n%s",
                         SpacedCharList(forbidden).c_str()));
    return false;
  }

  // Upper-casing touches only a to z, as the run-time's UpCase does.
  char drive = s[0];
  if (drive >= 'a' && drive <= 'z') drive = static_cast<char>(drive - 'a' + 'A');
  uint64_t freeBytes = 0;
  if (drive < 'A' || drive > 'Z' || !host.DriveFreeBytes(drive, freeBytes)) {
    host.ErrorBox("Das ausgewählte Laufwerk existiert nicht. Bitte wählen Sie ein anderes aus.");
    return false;
  }

  s = StripBackslash(s);
  dirText = s;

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
  if (noIconsTicked) return true;

  std::string g = TrimBlanksAndControls(groupText);
  size_t pos = 0;
  while ((pos = g.find("\\\\", pos)) != std::string::npos) g.erase(pos, 1);
  if (!g.empty() && g[0] == '\\') g.erase(0, 1);
  g = StripBackslash(g);
  groupText = g;

  if (g.empty()) {
    host.ErrorBox("Sie müssen einen Programmgruppennamen eingeben.");
    return false;
  }

  const std::string& forbidden = ForbiddenGroupChars(shellIsNew);
  if (g.find_first_of(forbidden) != std::string::npos) {
    host.ErrorBox(Format("Der Programmgruppenname darf keines der folgenden Zeichen enthalten: \r\n\r\n%s",
                         SpacedCharList(forbidden).c_str()));
    return false;
  }
  return true;
}
