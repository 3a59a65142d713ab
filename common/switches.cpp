/*
 * Sorts out command-line switches for two kinds of program, told apart by SwitchOwner, and builds
 * the German texts that explain them. TakeRunSwitch handles one parameter per call and collects
 * the results in the caller's RunSwitches; what it refuses can be passed to UnknownSwitchesText,
 * which appends the help. The file also holds the run's interface level and exit code, and picks
 * answers for message boxes.
 */
#include "common/switches.h"

#include <algorithm>
#include <cctype>

#include "common/exitcodes.h"

namespace {

bool EqualsIgnoringCase(const std::string& text, const char* name) {
  return StartsWithIgnoringCase(text, name) && text.size() == std::char_traits<char>::length(name);
}

}  // namespace

bool StartsWithIgnoringCase(const std::string& text, const char* prefix) {
  size_t i = 0;
  for (; prefix[i] != '\0'; ++i) {
    if (i >= text.size()) return false;
    const auto a = static_cast<unsigned char>(text[i]);
    const auto b = static_cast<unsigned char>(prefix[i]);
    // Case is ignored for ASCII only: "/quiet" matches "/QUIET", but a byte from 80h up must be
    // identical, whatever the locale's toupper makes of it.
    if (a != b && !(a < 0x80 && std::toupper(a) == std::toupper(b))) return false;
  }
  return true;
}

bool TakeRunSwitch(const std::string& param, SwitchOwner owner, RunSwitches& switches) {
  // The switches tested together with this flag are refused for the other owner, so they end up in
  // the final else like an unknown one.
  const bool setup = owner == SwitchOwner::Setup;
  if (EqualsIgnoringCase(param, "/QUIET")) {
    switches.Ui = UiLevel::Quiet;
  } else if (EqualsIgnoringCase(param, "/PASSIVE")) {
    // The quieter of the two wins, whatever their order.
    if (switches.Ui != UiLevel::Quiet) switches.Ui = UiLevel::Passive;
  } else if (EqualsIgnoringCase(param, "/NORESTART")) {
    switches.NoRestart = true;
  } else if (setup && EqualsIgnoringCase(param, "/FORCERESTART")) {
    switches.ForceRestart = true;
  } else if (setup && EqualsIgnoringCase(param, "/NOICONS")) {
    switches.NoIcons = true;
  } else if (StartsWithIgnoringCase(param, "/LOG=") && param.size() > 5) {
    // Skips the five characters of "/LOG=", so "/LOG=a.txt" gives "a.txt". A later /LOG= replaces
    // an earlier one, and a bare "/LOG=" is refused because no name follows.
    switches.LogFile = param.substr(5);
  } else if (param == "/?" || EqualsIgnoringCase(param, "/HELP")) {
    switches.Help = true;
  } else {
    return false;
  }
  return true;
}

std::string SwitchHelpText(SwitchOwner owner) {
  const bool setup = owner == SwitchOwner::Setup;
  std::string text = setup ? "Aufruf: setup.exe [Schalter]\r\n\r\n" : "Aufruf: unins000.exe [Schalter]\r\n\r\n";
  text += "/QUIET\tohne Fenster und ohne Fragen\r\n";
  text += "/PASSIVE\tnur mit der Fortschrittsanzeige, ohne Fragen\r\n";
  text += "/NORESTART\tden Computer nie neu starten\r\n";
  if (setup) {
    text += "/FORCERESTART\tden Computer ohne Frage neu starten, wenn es nötig ist\r\n";
    text += "/NOICONS\tkeine Programmsymbole anlegen\r\n";
    // TakeRunSwitch does not take /DIR= and /GROUP= and returns false for them.
    text += "/DIR=\"Verzeichnis\"\tdas Installationsverzeichnis\r\n";
    text += "/GROUP=\"Gruppe\"\tdie Programmgruppe\r\n";
  }
  text += "/LOG=\"Datei\"\tein Protokoll in diese Datei schreiben\r\n";
  text += "/? oder /HELP\tdiese Übersicht\r\n\r\n";
  text += "Rückgabewerte: 0 Erfolg, 3010 Neustart nötig, 1641 Neustart eingeleitet, 1602 abgebrochen, "
          "1603 Fehler, 1618 läuft bereits, 1620 Daten fehlen oder sind beschädigt, "
          "1633 Windows-Version nicht unterstützt, 87 ungültige Befehlszeile.";
  return text;
}

std::string UnknownSwitchesText(const std::vector<std::string>& unknown, SwitchOwner owner) {
  // A box with thousands of them would reach below the screen and hide its button.
  std::string list;
  const size_t shown = std::min(unknown.size(), MaxListedUnknownSwitches);
  for (size_t i = 0; i < shown; ++i) list += (list.empty() ? "" : " ") + unknown[i];
  // With three more entries than the limit, the list ends in "… (und 3 weitere)".
  if (shown < unknown.size()) list += " … (und " + std::to_string(unknown.size() - shown) + " weitere)";
  return "Unbekannte Angabe auf der Befehlszeile: " + list + "\r\n\r\n" + SwitchHelpText(owner);
}

UiLevel RunUi = UiLevel::Full;

// Picks the most cautious button a box offers. The mask drops the icon and default-button bits:
// MB_YESNO with a question icon is 24h, which leaves 4 and gives IDNO.
int SafeAnswerFor(unsigned buttonFlags) {
  // The system's button sets and answer codes (MB_* and ID* of winuser.h).
  switch (buttonFlags & 0x0Fu) {
    case 0: return 1;  // MB_OK: IDOK
    case 2: return 3;  // MB_ABORTRETRYIGNORE: IDABORT
    case 4: return 7;  // MB_YESNO: IDNO
    default: return 2;  // OK / Cancel, Yes / No / Cancel, Retry / Cancel: IDCANCEL
  }
}

int RunExitCode = ecUnset;
