// The wizard's pages as the user walks them: titles, texts, buttons, the keyboard on the licence
// page, and which pages Next and Back pass over for the header options that decide it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/wizard_fixture.h"

namespace e2e {
namespace {

constexpr char Welcome[] = "Willkommen";
constexpr char License[] = "Lizenzvereinbarung";
constexpr char Information[] = "Information";
constexpr char SelectDir[] = "Zielverzeichnis auswählen";
constexpr char SelectGroup[] = "Auswahl Programmgruppe";
constexpr char Ready[] = "Bereit zur Installation";

constexpr char ClickText[] = "Weiter, um fortzufahren, oder Abbruch.";
constexpr char ReadyIntro[] = "Setup ist jetzt bereit zur Installation von Testprogramm.\r\n\r\n";
constexpr char ReadyNoChoices[] = "Klicken Sie auf Installieren, um mit der Installation fortzufahren.";
constexpr char ReadyWithBack[] =
    "Klicken Sie auf Installieren um fortzufahren, oder auf Zurück wenn Sie die Einstellungen kontrollieren "
    "möchten.";

using WizardPages = WizardTest;

// The three buttons: shown or not, and their captions.
void ExpectButtons(HWND wizard, bool backShown, const char* next, bool cancelShown,
                   const char* cancel) {
  EXPECT_EQ(backShown, IsShown(FindControl(wizard, "BackButton")));
  EXPECT_EQ("< &Zurück", ControlText(FindControl(wizard, "BackButton")));
  EXPECT_TRUE(IsShown(FindControl(wizard, "NextButton")));
  EXPECT_EQ(next, ControlText(FindControl(wizard, "NextButton")));
  EXPECT_EQ(cancelShown, IsShown(FindControl(wizard, "CancelButton")));
  EXPECT_EQ(cancel, ControlText(FindControl(wizard, "CancelButton")));
}

TEST_F(WizardPages, EveryPageForwardWithItsTextsAndBackToTheStart) {
  SetupData data = WizardSetup();
  data.Header.Flags |= hfOfferNoIcons;
  data.LicenseText = "Lizenz, erste Zeile\r\nzweite Zeile";
  data.InfoBeforeText = "Vorab zu wissen";
  AddFile(data, 1572865);  // 1.5 MB and one byte: the tenths are rounded up to 1.6
  ASSERT_NO_FATAL_FAILURE(StartSetup(data));

  ASSERT_TRUE(ShowsPage(Welcome));
  ExpectButtons(Wizard(), false, "&Weiter >", true, "Abbruch");
  EXPECT_TRUE(Shown("WelcomeBox"));
  EXPECT_TRUE(Shown("PicturePaintBox"));
  EXPECT_EQ("", Text("ClickLabel"));
  EXPECT_EQ(Control("NextButton"), FocusedControl(Wizard()));
  Shot("welcome");

  Next();
  ASSERT_TRUE(ShowsPage(License));
  ExpectButtons(Wizard(), true, "&Ja", true, "&Nein");
  EXPECT_FALSE(Shown("PicturePaintBox")) << "the licence page fills the window";
  EXPECT_TRUE(Shown("LicenseMemo"));
  EXPECT_EQ(data.LicenseText, Text("LicenseMemo"));
  EXPECT_EQ("Bitte lesen Sie die folgende Lizenzvereinbarung. Benutzen Sie die Scrolleiste oder die "
            "Bild-Runter-Taste, um den restlichen Text zu lesen.",
            Text("LicenseLabel1"));
  EXPECT_EQ("Sind Sie mit den Bedingungen der Lizenzvereinbarung einverstanden? Wenn Sie Nein wählen, wird "
            "Setup beendet. Um Testprogramm zu installieren, müssen Sie die Vereinbarung akzeptieren.",
            Text("LicenseLabel2"));
  EXPECT_EQ(Control("LicenseMemo"), FocusedControl(Wizard()));
  Shot("license");

  // Escape declines the licence, which is the question whether to end Setup; No stays.
  PressKeyOnFocus(VK_ESCAPE);
  HWND box = WaitForBox();
  ASSERT_TRUE(box) << "Escape on the licence page asked nothing";
  EXPECT_EQ("Setup beenden", ReadMessageBox(box).Caption);
  ASSERT_TRUE(Answer(box, IDNO));
  ASSERT_TRUE(ShowsPage(License));

  // Enter accepts, also with the focus in the licence text.
  PressKeyOnFocus(VK_RETURN);
  ASSERT_TRUE(ShowsPage(Information));
  ExpectButtons(Wizard(), true, "&Weiter >", true, "Abbruch");
  EXPECT_EQ(data.InfoBeforeText, Text("InfoBeforeMemo"));
  EXPECT_EQ("Bitte lesen Sie die folgenden Informationen sorgfältig durch, bevor Sie fortfahren.",
            Text("InfoBeforeLabel"));
  EXPECT_EQ("Wenn Sie mit dem Setup fortfahren möchten, klicken sie auf Weiter.", Text("InfoBeforeClickLabel"));
  EXPECT_FALSE(Shown("LicenseMemo"));
  EXPECT_EQ(Control("InfoBeforeMemo"), FocusedControl(Wizard()));
  Shot("infobefore");

  Next();
  ASSERT_TRUE(ShowsPage(SelectDir));
  ExpectButtons(Wizard(), true, "&Weiter >", true, "Abbruch");
  EXPECT_EQ("Wählen Sie den Ordner aus, wo Testprogramm installiert werden soll:", Text("SelectFolderLabel"));
  EXPECT_EQ("Das Programm benötigt mindestens 1.6 MB Festplattenspeicher.", Text("DiskSpaceLabel"));
  EXPECT_EQ(ClickText, Text("ClickLabel"));
  EXPECT_TRUE(Shown("DirList"));
  EXPECT_TRUE(Shown("DriveList"));
  EXPECT_EQ(Control("DirEdit"), FocusedControl(Wizard()));
  EXPECT_EQ(255, EditLimit(Control("DirEdit")));
  Shot("selectdir");

  Next();
  ASSERT_TRUE(ShowsPage(SelectGroup));
  ExpectButtons(Wizard(), true, "&Weiter >", true, "Abbruch");
  EXPECT_EQ("Setup installiert das Programmsymbol in folgende Startmenü-Gruppe.", Text("IconsLabel"));
  EXPECT_EQ("Testprogramm", Text("GroupEdit"));
  EXPECT_TRUE(Shown("NoIconsCheck"));
  EXPECT_EQ("Keine Programmgruppe und -icons erzeugen", Text("NoIconsCheck"));
  EXPECT_FALSE(IsChecked(Control("NoIconsCheck")));
  EXPECT_EQ(ClickText, Text("ClickLabel"));
  EXPECT_FALSE(Shown("DirEdit"));
  EXPECT_EQ(Control("GroupEdit"), FocusedControl(Wizard()));
  EXPECT_EQ(63, EditLimit(Control("GroupEdit")));
  Shot("selectgroup");

  Next();
  ASSERT_TRUE(ShowsPage(Ready));
  ExpectButtons(Wizard(), true, "&Installieren", true, "Abbruch");
  EXPECT_EQ(std::string(ReadyIntro) + ReadyWithBack, Text("ReadyLabel"));
  EXPECT_EQ("", Text("ClickLabel"));
  EXPECT_EQ(Control("NextButton"), FocusedControl(Wizard()));
  Shot("ready");

  for (const char* title : {SelectGroup, SelectDir, Information, License, Welcome}) {
    Back();
    ASSERT_TRUE(ShowsPage(title));
  }
  EXPECT_FALSE(Shown("BackButton"));
  EXPECT_EQ("&Weiter >", Text("NextButton"));
}

// Header options and texts that decide which pages are shown, with the pages Next passes
// through from the welcome page to the ready page, and the ready text's ending.
struct SkipCase {
  const char* name;
  uint8_t flags;
  bool icons;
  bool infoBefore;
  std::vector<const char*> pages;  // between the welcome and the ready page
  const char* readyEnding;
};

void PrintTo(const SkipCase& c, std::ostream* out) { *out << c.name; }

const SkipCase SkipCases[] = {
    // No licence or information, no directory or group page: straight to the ready page.
    {"nochoices", hfUsesAppDir | hfNoDirPage, false, false, {}, ReadyNoChoices},
    {"nogrouppageoption", hfUsesAppDir | hfNoDirPage | hfNoGroupPage, true, false, {}, ReadyNoChoices},
    // Without an application directory the directory page is skipped, yet the ending looks
    // only at NoDirPage.
    {"noappdir", 0, true, false, {SelectGroup}, ReadyWithBack},
    // No icons: no group page.
    {"noicons", hfUsesAppDir, false, false, {SelectDir}, ReadyWithBack},
    {"grouponly", hfUsesAppDir | hfNoDirPage, true, false, {SelectGroup}, ReadyWithBack},
    {"infobeforeonly", hfUsesAppDir | hfNoDirPage, false, true, {Information}, ReadyNoChoices},
};

class WizardPageSkipping : public WizardTest, public testing::WithParamInterface<SkipCase> {};

TEST_P(WizardPageSkipping, NextAndBackPassOverTheSkippedPages) {
  const SkipCase& c = GetParam();
  SetupData data = WizardSetup();
  data.Header.Flags = c.flags;
  if (!c.icons) data.Entries.Icons.clear();
  if (c.infoBefore) data.InfoBeforeText = "Vorab zu wissen";
  ASSERT_NO_FATAL_FAILURE(StartSetup(data));

  ASSERT_TRUE(ShowsPage(Welcome));
  for (const char* page : c.pages) {
    Next();
    ASSERT_TRUE(ShowsPage(page));
  }
  Next();
  ASSERT_TRUE(ShowsPage(Ready));
  EXPECT_EQ(std::string(ReadyIntro) + c.readyEnding, Text("ReadyLabel"));
  Shot("ready");
  // The finished page, not reached before an installation, has its text from the start: the
  // sentence about the installed symbols only when icons are made.
  EXPECT_EQ(std::string("Setup hat Testprogramm auf Ihrem Computer installiert.") +
                (c.icons ? " Die Anwendung kann nun durch Auswahl eines der installierten Symbole gestartet werden."
                         : "") +
                "\r\n\r\nBetätigen Sie Beenden, um Setup zu beenden.",
            Text("FinishedLabel"));

  for (auto page = c.pages.rbegin(); page != c.pages.rend(); ++page) {
    Back();
    ASSERT_TRUE(ShowsPage(*page));
  }
  Back();
  ASSERT_TRUE(ShowsPage(Welcome));
}

INSTANTIATE_TEST_SUITE_P(Options, WizardPageSkipping, testing::ValuesIn(SkipCases),
                         [](const testing::TestParamInfo<SkipCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
