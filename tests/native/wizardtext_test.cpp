/*
 * Checks the wizard's texts against literal German sentences. The functions take no title or size
 * as arguments: they read the loaded header, BytesNeeded, WillCreateIcons and IsWin4, so a test
 * sets these globals first and then asks for the text. The fixture fills them with known values
 * before each test and resets them afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "startup/globals.h"
#include "startup/winversion.h"
#include "wizard/wizardtext.h"

namespace {

TEST(MegabyteFigure, TenthsAreRoundedUp) {
  // 104857 bytes are just under a tenth of 1048576 and give 0.1; 104858 are just over and give
  // 0.2. The largest value matters for the arithmetic: ten times it does not fit 32 bits.
  const std::pair<uint32_t, const char*> cases[] = {
      {0, "0.0"},          {1, "0.1"},          {1048576, "1.0"},    {1048577, "1.1"},
      {1572864, "1.5"},    {1572865, "1.6"},    {104857, "0.1"},     {104858, "0.2"},
      {2097151, "2.0"},    // 1.99999... rounds up to ten tenths: the next whole megabyte
      {10485760, "10.0"},  {0xFFFFFFFFu, "4096.0"},
  };
  for (const auto& [bytes, figure] : cases) EXPECT_EQ(MegabyteFigure(bytes), figure) << bytes;
}

class WizardText : public ::testing::Test {
protected:
  void SetUp() override {
    ResetStartupValues();
    savedIsWin4 = IsWin4;
    Loaded().Header.AppTitle = "Demo";
    Loaded().Header.AppTitleVer = "Demo 1.2";
    // One byte above 1.5 MB, so the figure reads 1.6 and shows the rounding.
    BytesNeeded = 1572865;
  }
  void TearDown() override {
    // IsWin4 is global and one test below changes it; without this, later tests in the process
    // would see its last value.
    IsWin4 = savedIsWin4;
    ResetStartupValues();
  }
  bool savedIsWin4 = false;
};

// The tokens are replaced in three passes over the whole text: [name], then [name/ver], then [mb].
// The two tests below pin what this order means for titles that contain tokens themselves.
TEST_F(WizardText, ExpandReplacesNameThenNameVerThenMb) {
  EXPECT_EQ(ExpandWizardText("[name] | [name/ver] | [mb] MB | [name][name]"), "Demo | Demo 1.2 | 1.6 MB | DemoDemo");
  EXPECT_EQ(ExpandWizardText("[NAME] [Mb] [name"), "[NAME] [Mb] [name");  // case-sensitive, whole tokens
  EXPECT_EQ(ExpandWizardText(""), "");
}

TEST_F(WizardText, AnAppTitleContainingMbGetsItReplacedToo) {
  Loaded().Header.AppTitle = "Tool [mb]";
  BytesNeeded = 0;
  // The first pass inserts "Tool [mb]", and the last pass then finds that [mb] and replaces it.
  EXPECT_EQ(ExpandWizardText("[name]"), "Tool 0.0");
}

TEST_F(WizardText, InsertedNameVerIsNotRescannedForName) {
  Loaded().Header.AppTitleVer = "[name]";
  // The [name] pass is over when the version title is inserted, so the token in it stays as text.
  EXPECT_EQ(ExpandWizardText("[name/ver]"), "[name]");
}

// The figure is worked out at the time of the call, so a change of BytesNeeded shows in the next
// text.
TEST_F(WizardText, FigureFollowsBytesNeededOnEachCall) {
  BytesNeeded = 0;
  EXPECT_EQ(DiskSpaceLabelText(), "Das Programm benötigt mindestens 0.0 MB Festplattenspeicher.");
  BytesNeeded = 1048577;
  EXPECT_EQ(DiskSpaceLabelText(), "Das Programm benötigt mindestens 1.1 MB Festplattenspeicher.");
}

// The plain sentence needs hfNoDirPage and, in addition, either no icons or hfNoGroupPage. In
// every other case the text offers the way back to the settings.
TEST_F(WizardText, ReadyTextChoosesItsSecondSentenceByNoDirPageAndIcons) {
  const std::string head = "Setup ist jetzt bereit zur Installation von Demo.\r\n\r\n";
  const std::string plain = head + "Klicken Sie auf Installieren, um mit der Installation fortzufahren.";
  const std::string review = head +
      "Klicken Sie auf Installieren um fortzufahren, oder auf Zurück wenn Sie die Einstellungen "
      "kontrollieren möchten.";
  struct Case {
    uint8_t flags;
    bool icons;
    // A reference suffices because plain and review outlive the loop.
    const std::string& expected;
  };
  for (const Case& c : {
           Case{hfNoDirPage, false, plain},
           Case{hfNoDirPage | hfNoGroupPage, true, plain},
           Case{hfNoDirPage, true, review},
           Case{0, false, review},
           // Only NoDirPage counts: without UsesAppDir the directory page is skipped all the same.
           Case{hfNoGroupPage, false, review},
           Case{hfNoDirPage | hfUsesAppDir, false, plain},
       }) {
    Loaded().Header.Flags = c.flags;
    WillCreateIcons = c.icons;
    EXPECT_EQ(ReadyLabelText(), c.expected) << int(c.flags) << " " << c.icons;
  }
}

TEST_F(WizardText, FinishedTextMentionsSymbolsOnlyWithIcons) {
  WillCreateIcons = true;
  EXPECT_EQ(FinishedLabelText(),
            "Setup hat Demo auf Ihrem Computer installiert. Die Anwendung kann nun durch Auswahl eines der "
            "installierten Symbole gestartet werden.\r\n\r\nBetätigen Sie Beenden, um Setup zu beenden.");
  WillCreateIcons = false;
  EXPECT_EQ(FinishedLabelText(),
            "Setup hat Demo auf Ihrem Computer installiert.\r\n\r\nBetätigen Sie Beenden, um Setup zu beenden.");
}

// One flag switches both texts: "Verzeichnis" and the program manager group without Windows 4,
// "Ordner" and the start menu group with it.
TEST_F(WizardText, FolderAndGroupWordsFollowIsWin4) {
  IsWin4 = false;
  EXPECT_EQ(SelectFolderLabelText(), "Wählen Sie das Verzeichnis aus, wo Demo installiert werden soll:");
  EXPECT_EQ(IconsLabelText(), "Setup installiert das Programmsymbol in folgende Programm-Manager-Gruppe.");
  IsWin4 = true;
  EXPECT_EQ(SelectFolderLabelText(), "Wählen Sie den Ordner aus, wo Demo installiert werden soll:");
  EXPECT_EQ(IconsLabelText(), "Setup installiert das Programmsymbol in folgende Startmenü-Gruppe.");
}

TEST_F(WizardText, LicenceWelcomeAndRestartTexts) {
  EXPECT_EQ(LicenseLabel1Text(),
            "Bitte lesen Sie die folgende Lizenzvereinbarung. Benutzen Sie die Scrolleiste oder die "
            "Bild-Runter-Taste, um den restlichen Text zu lesen.");
  EXPECT_EQ(LicenseLabel2Text(),
            "Sind Sie mit den Bedingungen der Lizenzvereinbarung einverstanden? Wenn Sie Nein wählen, wird "
            "Setup beendet. Um Demo zu installieren, müssen Sie die Vereinbarung akzeptieren.");
  // This text uses both titles, AppTitle for the setup's name and AppTitleVer for what gets
  // installed.
  EXPECT_EQ(WelcomeText(),
            "Willkommen zum Demo Setup. Hiermit wird Demo 1.2 auf Ihrem Computer installiert.\r\n\r\n"
            "Es wird dringend empfohlen, alle offenen Anwendungen zu schließen, bevor Sie fortfahren. Dies "
            "kann Probleme während der Installation verhindern.\r\n\r\nWeiter, um fortzufahren, oder Abbruch.");
  EXPECT_EQ(RestartFinishedText(),
            "Um die Installation von Demo abzuschließen, muß Setup Ihren Rechner neu starten. Möchten Sie "
            "nun neu starten?");
}

TEST(WizardTextLiterals, AreCodePage1252) {
  // The sources are UTF-8; the program's texts must arrive as single 1252 bytes (ä = E4, ö = F6).
  EXPECT_EQ(std::string(InfoBeforeLabelText),
            "Bitte lesen Sie die folgenden Informationen sorgf\xE4ltig durch, bevor Sie fortfahren.");
  // The literal is split after \xF6 because a hex escape takes every hex digit that follows: the
  // "c" of "chten" would become part of it. After \xE4 comes "l" or "t", which is no hex digit, so
  // those need no split.
  EXPECT_EQ(std::string(InfoAfterClickLabelText),
            "Wenn Sie mit dem Setup fortfahren m\xF6" "chten, klicken sie auf Weiter.");
  EXPECT_EQ(std::string(ShowReadmeCheckText), "Ja, ich m\xF6" "chten die README-Datei lesen");
  EXPECT_EQ(std::string(NoIconsCheckText), "Keine Programmgruppe und -icons erzeugen");
  EXPECT_EQ(std::string(YesRadioText), "&Ja, ich m\xF6" "chte den Computer jetzt neu starten");
  EXPECT_EQ(std::string(NoRadioText), "&Nein, ich m\xF6" "chte den Computer sp\xE4ter neu starten");
  EXPECT_EQ(std::string(GroupOwnerWord(true)), "Startmen\xFC");
}

}  // namespace
