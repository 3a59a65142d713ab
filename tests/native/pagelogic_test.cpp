/*
 * Checks the wizard's decisions apart from its windows: which pages are shown, how each is laid
 * out, where the focus goes and where buttons and window are placed. PageConditions feeds
 * PageSkipped, which NextPageAfter and PageBefore follow to find the neighbouring page. One
 * fixture fills the global setup data to check how CurrentPageConditions derives those conditions.
 * Loops and tables here rely on the page numbers running from PageWelcome, 0, to PageFinished, 7,
 * without gaps.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "startup/globals.h"
#include "wizard/pagelogic.h"

namespace {

// The values are positional. The two false ones are noDirPage and noGroupPage, which suppress a
// page when set, so a reordered struct would change the meaning without a compiler error.
PageConditions AllPages() {
  return PageConditions{true, true, true, false, true, false, true};
}

// usesAppDir and willCreateIcons stay true, so the directory and group pages drop out through
// their own no-page flags alone.
PageConditions NoOptionalPages() {
  return PageConditions{false, false, false, true, true, true, true};
}

// Follows NextPageAfter from Welcome up to Ready and returns both ends too. The walk must reach
// PageReady: NextPageAfter stays on PageFinished, so a step past Ready would loop without end.
std::vector<int> ForwardWalk(const PageConditions& c) {
  std::vector<int> pages{PageWelcome};
  while (pages.back() != PageReady) pages.push_back(NextPageAfter(static_cast<uint8_t>(pages.back()), c));
  return pages;
}

TEST(PageLogic, EveryPageShownWhenEverythingApplies) {
  const PageConditions c = AllPages();
  for (uint8_t p = PageWelcome; p <= PageFinished; ++p) EXPECT_FALSE(PageSkipped(p, c)) << int(p);
  EXPECT_EQ(ForwardWalk(c), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(NextPageAfter(PageInfoAfter, c), PageFinished);
  EXPECT_EQ(PageBefore(PageReady, c), PageSelectGroup);
  EXPECT_EQ(PageBefore(PageLicense, c), PageWelcome);
  EXPECT_EQ(PageBefore(PageFinished, c), PageInfoAfter);
}

TEST(PageLogic, NothingOptionalGoesFromWelcomeStraightToReadyAndBack) {
  const PageConditions c = NoOptionalPages();
  EXPECT_EQ(NextPageAfter(PageWelcome, c), PageReady);
  EXPECT_EQ(PageBefore(PageReady, c), PageWelcome);
}

// Each case starts again from AllPages and changes one condition, so a skip can come from that
// condition alone.
TEST(PageLogic, SkipRulesOfEachPage) {
  PageConditions c = AllPages();
  c.hasLicense = false;
  EXPECT_TRUE(PageSkipped(PageLicense, c));
  c = AllPages();
  c.hasInfoBefore = false;
  EXPECT_TRUE(PageSkipped(PageInfoBefore, c));
  c = AllPages();
  c.noDirPage = true;
  EXPECT_TRUE(PageSkipped(PageSelectDir, c));
  c = AllPages();
  c.usesAppDir = false;  // no application directory: nothing to choose
  EXPECT_TRUE(PageSkipped(PageSelectDir, c));
  c = AllPages();
  c.noGroupPage = true;
  EXPECT_TRUE(PageSkipped(PageSelectGroup, c));
  c = AllPages();
  c.willCreateIcons = false;
  EXPECT_TRUE(PageSkipped(PageSelectGroup, c));
  // c still has willCreateIcons false, so page 4, the group page, is missing from the walk.
  EXPECT_EQ(ForwardWalk(c), (std::vector<int>{0, 1, 2, 3, 5}));
  // InfoAfter is never skipped by PageSkipped: the main window decides whether to show it.
  c = NoOptionalPages();
  EXPECT_FALSE(PageSkipped(PageInfoAfter, c));
  EXPECT_FALSE(PageSkipped(PageWelcome, c));
  EXPECT_FALSE(PageSkipped(PageReady, c));
  EXPECT_FALSE(PageSkipped(PageFinished, c));
}

// At either end the functions return the page they were given instead of leaving the range. Ready
// leads to InfoAfter even with hasInfoAfter false, since the walk does not skip that page.
TEST(PageLogic, WalksStayWithinTheTable) {
  const PageConditions c = NoOptionalPages();
  EXPECT_EQ(PageBefore(PageWelcome, c), PageWelcome);
  EXPECT_EQ(NextPageAfter(PageFinished, c), PageFinished);
  EXPECT_EQ(NextPageAfter(PageReady, c), PageInfoAfter);
}

// Loaded() and WillCreateIcons are global, so they are reset before each test and again after it;
// otherwise values would leak into other tests.
class PageConditionsFromGlobals : public ::testing::Test {
protected:
  void SetUp() override { ResetStartupValues(); }
  void TearDown() override { ResetStartupValues(); }
};

TEST_F(PageConditionsFromGlobals, ReadsTextsFlagsAndIcons) {
  Loaded().LicenseText = "L";
  Loaded().InfoAfterText = "A";
  Loaded().Header.Flags = hfUsesAppDir | hfNoGroupPage;
  WillCreateIcons = true;
  const PageConditions c = CurrentPageConditions();
  EXPECT_TRUE(c.hasLicense);
  EXPECT_FALSE(c.hasInfoBefore);
  EXPECT_TRUE(c.hasInfoAfter);
  EXPECT_FALSE(c.noDirPage);
  EXPECT_TRUE(c.usesAppDir);
  EXPECT_TRUE(c.noGroupPage);
  EXPECT_TRUE(c.willCreateIcons);

  // Replacing the whole SetupData also empties the texts set above. WillCreateIcons lives outside
  // it and has to be cleared separately.
  Loaded() = SetupData{};
  Loaded().Header.Flags = hfNoDirPage;
  WillCreateIcons = false;
  const PageConditions d = CurrentPageConditions();
  EXPECT_FALSE(d.hasLicense);
  EXPECT_FALSE(d.hasInfoAfter);
  EXPECT_TRUE(d.noDirPage);
  EXPECT_FALSE(d.usesAppDir);
  EXPECT_FALSE(d.noGroupPage);
  EXPECT_FALSE(d.willCreateIcons);
}

TEST(PageLayout, NotebookPagesAndTitles) {
  struct Row {
    int outer, inner;
    const char* title;
  };
  // Indexed by page number. Outer page 0 holds the five inner pages 0 to 4; the other outer pages
  // have no inner notebook, which -1 marks.
  const Row rows[] = {
      {0, 0, "Willkommen"},          {1, -1, "Lizenzvereinbarung"},      {2, -1, "Information"},
      {0, 1, "Zielverzeichnis auswählen"}, {0, 2, "Auswahl Programmgruppe"}, {0, 3, "Bereit zur Installation"},
      {3, -1, "Information"},         {0, 4, "Setup fertig"},
  };
  for (uint8_t p = PageWelcome; p <= PageFinished; ++p) {
    const PageLayout l = LayoutOfPage(p, false);
    EXPECT_EQ(l.outerPage, rows[p].outer) << int(p);
    EXPECT_EQ(l.innerPage, rows[p].inner) << int(p);
    EXPECT_EQ(l.title, rows[p].title) << int(p);
  }
}

TEST(PageLayout, ButtonsVisibilityAndCaptions) {
  for (uint8_t p = PageWelcome; p <= PageFinished; ++p) {
    for (bool infoAfter : {false, true}) {
      const PageLayout l = LayoutOfPage(p, infoAfter);
      // Page 6 has no Back button in either case; page 7 has one only when infoAfter is set, as
      // page 6 is then there to return to.
      const bool back = (p >= 1 && p <= 5) || (p == 7 && infoAfter);
      EXPECT_EQ(l.backVisible, back) << int(p) << infoAfter;
      EXPECT_EQ(l.cancelVisible, p <= 5) << int(p);
      EXPECT_EQ(l.backCaption, "< &Zurück");
    }
  }
  EXPECT_EQ(LayoutOfPage(PageLicense, false).nextCaption, "&Ja");
  EXPECT_EQ(LayoutOfPage(PageLicense, false).cancelCaption, "&Nein");
  EXPECT_EQ(LayoutOfPage(PageReady, false).nextCaption, "&Installieren");
  EXPECT_EQ(LayoutOfPage(PageReady, false).cancelCaption, "Abbruch");
  EXPECT_EQ(LayoutOfPage(PageFinished, true).nextCaption, "&Beenden");
  // Cancel is hidden on this page, yet its caption is still filled in.
  EXPECT_EQ(LayoutOfPage(PageFinished, true).cancelCaption, "Abbruch");
  for (uint8_t p : {PageWelcome, PageInfoBefore, PageSelectDir, PageSelectGroup, PageInfoAfter}) {
    EXPECT_EQ(LayoutOfPage(p, false).nextCaption, "&Weiter >") << int(p);
    EXPECT_EQ(LayoutOfPage(p, false).cancelCaption, "Abbruch") << int(p);
  }
}

TEST(PageLayout, ClickLabelEmptyOnWelcomeReadyAndFinished) {
  for (uint8_t p = PageWelcome; p <= PageFinished; ++p) {
    const bool empty = p == PageWelcome || p == PageReady || p == PageFinished;
    EXPECT_EQ(LayoutOfPage(p, false).clickLabel, empty ? "" : "Weiter, um fortzufahren, oder Abbruch.") << int(p);
  }
}

// s carries over from one check to the next until it is reset, so the order of these lines
// matters. Next is the fallback when no other control qualifies.
TEST(PageFocus, FollowsRefreshPageStepSix) {
  FocusState s;
  EXPECT_EQ(FocusOfPage(PageWelcome, s), wfNextButton);
  EXPECT_EQ(FocusOfPage(PageLicense, s), wfLicenseMemo);
  EXPECT_EQ(FocusOfPage(PageInfoBefore, s), wfInfoBeforeMemo);
  EXPECT_EQ(FocusOfPage(PageSelectDir, s), wfDirEdit);
  EXPECT_EQ(FocusOfPage(PageSelectGroup, s), wfGroupEdit);
  EXPECT_EQ(FocusOfPage(PageReady, s), wfNextButton);
  EXPECT_EQ(FocusOfPage(PageInfoAfter, s), wfInfoAfterMemo);
  EXPECT_EQ(FocusOfPage(PageFinished, s), wfNextButton);
  s.noIconsTicked = true;
  EXPECT_EQ(FocusOfPage(PageSelectGroup, s), wfNoIconsCheck);
  s = FocusState{};
  s.yesVisible = s.noVisible = true;
  s.yesSelected = true;
  EXPECT_EQ(FocusOfPage(PageFinished, s), wfYesRadio);
  s.yesSelected = false;
  s.noSelected = true;
  EXPECT_EQ(FocusOfPage(PageFinished, s), wfNoRadio);
  // No is still visible and selected here, which shows that the readme box takes precedence over
  // the radio buttons.
  s.readmeVisible = true;
  EXPECT_EQ(FocusOfPage(PageFinished, s), wfShowReadmeCheck);
  s = FocusState{};
  s.yesSelected = true;  // selected but hidden
  EXPECT_EQ(FocusOfPage(PageFinished, s), wfNextButton);
}

// Buttons are placed from the right edge leftwards: margin, Cancel, gap, Next, then Back directly
// against Next. Each measure is scaled by dpi / 96 and rounded before the positions are added up,
// so at 120 dpi the left edges are 407, 300 and 206.
TEST(WizardButtons, ScaledWithMulDivRounding) {
  const ButtonPlacement at96 = PlaceWizardButtons(409, 96);
  EXPECT_EQ(at96.width, 75);
  EXPECT_EQ(at96.cancelLeft, 409 - 8 - 75);
  EXPECT_EQ(at96.nextLeft, 326 - 10 - 75);
  EXPECT_EQ(at96.backLeft, 241 - 75);

  const ButtonPlacement at120 = PlaceWizardButtons(511, 120);
  EXPECT_EQ(at120.width, 94);   // 93.75
  EXPECT_EQ(at120.margin, 10);
  EXPECT_EQ(at120.gap, 13);     // 12.5 rounds up
  EXPECT_EQ(at120.cancelLeft, 511 - 10 - 94);
  EXPECT_EQ(at120.nextLeft, at120.cancelLeft - 13 - 94);
  EXPECT_EQ(at120.backLeft + at120.width, at120.nextLeft);  // Back and Next touch
}

TEST(WizardPlacement, CentredOverTheMainWindowAndNeverNegative) {
  const WindowOrigin o = CenteredOver(0, 0, 1024, 768, 415, 318);
  // Both widths are halved separately, with 415 / 2 cut to 207, giving 305; halving the difference
  // of 609 would give 304.
  EXPECT_EQ(o.left, 512 - 207);
  EXPECT_EQ(o.top, 384 - 159);
  // 150 - 207 and 100 - 159 are negative, so both coordinates become 0.
  const WindowOrigin small = CenteredOver(0, 0, 300, 200, 415, 318);
  EXPECT_EQ(small.left, 0);
  EXPECT_EQ(small.top, 0);
}

}  // namespace
