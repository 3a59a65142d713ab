// The texts of the wizard: the "[name]", "[name/ver]" and "[mb]" expansion, the texts
// that FormCreate builds from the setup data and the globals, and the plain literals the wizard
// shows, so that the form code takes every text from this one place. Portable: no Windows header.
#pragma once

#include <cstdint>
#include <string>

// The "[mb]" figure of a byte count: whole megabytes (1048576 bytes), a point, and the tenths
// rounded up ("%d.%d"): 0 gives "0.0", 1572864 gives "1.5", 1572865 gives "1.6".
std::string MegabyteFigure(uint32_t bytes);

// text with "[name]" replaced by AppTitle, then "[name/ver]" by AppTitleVer, then "[mb]" by
// MegabyteFigure(BytesNeeded); each case-sensitive, every occurrence, inserted text never
// rescanned. Reads Loaded().Header and BytesNeeded (startup/globals.h).
std::string ExpandWizardText(const std::string& text);

// "das Verzeichnis" / "den Ordner" and "Programm-Manager" / "Startmenü", by IsWin4.
const char* FolderWord(bool isWin4);
const char* GroupOwnerWord(bool isWin4);

// The texts of FormCreate's table that depend on the setup data or the globals (header flags,
// WillCreateIcons, IsWin4, AppTitle, AppTitleVer, BytesNeeded).
std::string LicenseLabel1Text();
std::string LicenseLabel2Text();
std::string DiskSpaceLabelText();
std::string ReadyLabelText();
std::string FinishedLabelText();
std::string SelectFolderLabelText();
std::string IconsLabelText();
// What WelcomeBoxPaint draws.
std::string WelcomeText();
// The FinishedLabel text the main window sets when a restart is needed.
std::string RestartFinishedText();

// Plain texts, shown as they are.
inline constexpr char InfoBeforeLabelText[] =
    "Bitte lesen Sie die folgenden Informationen sorgfältig durch, bevor Sie fortfahren.";
inline constexpr char InfoAfterLabelText[] =
    "Bitte lesen Sie die folgenden Informationen sorgfältig durch, bevor Sie fortfahren.";
inline constexpr char InfoBeforeClickLabelText[] =
    "Wenn Sie mit dem Setup fortfahren möchten, klicken sie auf Weiter.";
inline constexpr char InfoAfterClickLabelText[] =
    "Wenn Sie mit dem Setup fortfahren möchten, klicken sie auf Weiter.";
inline constexpr char NoIconsCheckText[] = "Keine Programmgruppe und -icons erzeugen";
inline constexpr char ShowReadmeCheckText[] = "Ja, ich möchten die README-Datei lesen";
inline constexpr char YesRadioText[] = "&Ja, ich möchte den Computer jetzt neu starten";
inline constexpr char NoRadioText[] = "&Nein, ich möchte den Computer später neu starten";
// ClickLabel on the pages that show it (RefreshPage step 5; see LayoutOfPage in pagelogic.h).
inline constexpr char ClickLabelText[] = "Weiter, um fortzufahren, oder Abbruch.";

// Edit limits of the directory and group pages.
inline constexpr int DirEditMaxLength = 255;
inline constexpr int GroupEditMaxLength = 63;
