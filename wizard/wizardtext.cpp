/*
 * Builds the wizard's German texts on demand from the loaded setup header and the globals. Texts
 * with placeholders pass through ExpandWizardText, which gets its size figure from MegabyteFigure;
 * the Windows-dependent wording comes from FolderWord and GroupOwnerWord. Nothing is cached, so a
 * string already handed out does not follow a later change of WillCreateIcons or BytesNeeded. The
 * setup data must be loaded before a text that reads the header is requested.
 */
#include "wizard/wizardtext.h"

#include "common/errors.h"
#include "common/pathtext.h"
#include "startup/globals.h"
#include "startup/winversion.h"

std::string MegabyteFigure(uint32_t bytes) {
  constexpr uint32_t MB = 1048576;
  uint32_t whole = bytes / MB;
  const uint32_t rest = bytes % MB;  // rest x 10 stays below 2^24: no overflow
  uint32_t tenths = rest * 10 / MB;
  // Any remainder rounds up, so the figure never understates the need: 1572865 leaves 5 tenths and
  // 10 over, giving "1.6".
  if (rest * 10 % MB != 0) ++tenths;
  // Rounding up can reach ten tenths, which must carry: 2097151 bytes would otherwise print as
  // "1.10" instead of "2.0".
  if (tenths == 10) {
    ++whole;
    tenths = 0;
  }
  return Format("%u.%u", whole, tenths);
}

std::string ExpandWizardText(const std::string& text) {
  const DataHeader& header = Loaded().Header;
  std::string result = text;
  // The closing bracket is part of the pattern, so this pass leaves "[name/ver]" intact for the
  // next one.
  ReplaceAll(result, "[name]", header.AppTitle.Text());
  ReplaceAll(result, "[name/ver]", header.AppTitleVer.Text());
  ReplaceAll(result, "[mb]", MegabyteFigure(BytesNeeded));
  return result;
}

// The article belongs to the word because its gender changes with the noun.
const char* FolderWord(bool isWin4) { return isWin4 ? "den Ordner" : "das Verzeichnis"; }
const char* GroupOwnerWord(bool isWin4) { return isWin4 ? "Startmenü" : "Programm-Manager"; }

std::string LicenseLabel1Text() {
  return ExpandWizardText(
      "Bitte lesen Sie die folgende Lizenzvereinbarung. Benutzen Sie die Scrolleiste oder die "
      "Bild-Runter-Taste, um den restlichen Text zu lesen.");
}

std::string LicenseLabel2Text() {
  return ExpandWizardText(
      "Sind Sie mit den Bedingungen der Lizenzvereinbarung einverstanden? Wenn Sie Nein wählen, wird "
      "Setup beendet. Um [name] zu installieren, müssen Sie die Vereinbarung akzeptieren.");
}

std::string DiskSpaceLabelText() {
  return ExpandWizardText("Das Programm benötigt mindestens [mb] MB Festplattenspeicher.");
}

std::string ReadyLabelText() {
  const uint8_t flags = Loaded().Header.Flags;
  // The variant looks only at NoDirPage, not at UsesAppDir.
  const bool nothingToReview = (flags & hfNoDirPage) && (!WillCreateIcons || (flags & hfNoGroupPage));
  return ExpandWizardText("Setup ist jetzt bereit zur Installation von [name].") + "\r\n\r\n" +
         (nothingToReview ? "Klicken Sie auf Installieren, um mit der Installation fortzufahren."
                          : "Klicken Sie auf Installieren um fortzufahren, oder auf Zurück wenn Sie die "
                            "Einstellungen kontrollieren möchten.");
}

std::string FinishedLabelText() {
  std::string text = ExpandWizardText("Setup hat [name] auf Ihrem Computer installiert.");
  if (WillCreateIcons)
    text += " Die Anwendung kann nun durch Auswahl eines der installierten Symbole gestartet werden.";
  return text + "\r\n\r\n" + "Betätigen Sie Beenden, um Setup zu beenden.";
}

std::string SelectFolderLabelText() {
  // Format runs before the expansion, so a percent sign in the application title is never read as
  // a format specifier.
  return ExpandWizardText(Format("Wählen Sie %s aus, wo [name] installiert werden soll:", FolderWord(IsWin4)));
}

std::string IconsLabelText() {
  return Format("Setup installiert das Programmsymbol in folgende %s-Gruppe.", GroupOwnerWord(IsWin4));
}

std::string WelcomeText() {
  return ExpandWizardText(
      "Willkommen zum [name] Setup. Hiermit wird [name/ver] auf Ihrem Computer installiert.\r\n\r\n"
      "Es wird dringend empfohlen, alle offenen Anwendungen zu schließen, bevor Sie fortfahren. Dies "
      "kann Probleme während der Installation verhindern.\r\n\r\n"
      "Weiter, um fortzufahren, oder Abbruch.");
}

std::string RestartFinishedText() {
  return ExpandWizardText(
      "Um die Installation von [name] abzuschließen, muß Setup Ihren Rechner neu starten. Möchten Sie "
      "nun neu starten?");
}
