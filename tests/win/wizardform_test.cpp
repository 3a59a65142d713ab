// The wizard window in-process: the button row at the screen's pixels per inch, the finished page
// as the main window prepares it after the installation, and the picture beside the pages.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "startup/globals.h"
#include "tests/e2e/driver.h"
#include "tests/win/win_testutil.h"
#include "ui/application.h"
#include "ui/font.h"
#include "wizard/pagelogic.h"
#include "wizard/wizardform.h"

namespace {

class WizardFormTest : public testing::Test {
protected:
  void SetUp() override {
    ResetStartupValues();
    Loaded().Header.AppTitle = "Testprogramm";
    Loaded().Header.AppTitleVer = "Testprogramm 1.0";
    WinDir = "C:\\windows";
  }
  void TearDown() override { ResetStartupValues(); }
};

// Position of a control in the client area of its form.
RECT ClientBounds(const TControl& control) {
  RECT rect{};
  GetWindowRect(control.Handle(), &rect);
  MapWindowPoints(nullptr, GetAncestor(control.Handle(), GA_ROOT), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

TEST_F(WizardFormTest, ButtonsKeepTheirSizeInPointsAndCancelTheRightMargin) {
  struct Row {
    int ppi, width, back, next, cancel;
  };
  // Width 75, margin 8 and gap 10 at 96 pixels per inch, rounded to the nearest pixel.
  const Row rows[] = {{96, 75, 166, 241, 326}, {120, 94, 104, 198, 305}, {144, 113, 43, 156, 284}};
  const int ppi = ScreenPixelsPerInch();
  if (IsChildRole("ppi120")) {
    ASSERT_EQ(120, ppi) << "the display setting did not reach the child";
  }
  const Row* row = nullptr;
  for (const Row& r : rows)
    if (r.ppi == ppi) row = &r;
  if (!row) GTEST_SKIP() << "no expectation for " << ppi << " pixels per inch";

  TWizardForm wizard;
  const RECT client = wizard.ClientRect();
  EXPECT_EQ(409, client.right);
  EXPECT_EQ(289, client.bottom);
  const struct {
    const TButton& button;
    int left;
  } buttons[] = {{wizard.BackButton, row->back}, {wizard.NextButton, row->next}, {wizard.CancelButton, row->cancel}};
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.button.Name());
    const RECT rect = ClientBounds(b.button);
    EXPECT_EQ(b.left, rect.left);
    EXPECT_EQ(row->width, rect.right - rect.left);
    EXPECT_EQ(257, rect.top);
    EXPECT_EQ(23, rect.bottom - rect.top);
  }
}

// The same at 120 pixels per inch, in a child started while the display setting says so.
TEST(WizardFormScaling, ButtonsAt120PixelsPerInch) {
  if (!ChildRole().empty()) GTEST_SKIP();
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, 0,
                                           KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr));
  DWORD old = 0, size = sizeof old;
  const bool hadValue = RegQueryValueExA(key, "LogPixels", nullptr, nullptr, reinterpret_cast<BYTE*>(&old), &size) ==
                        ERROR_SUCCESS;
  const DWORD ppi = 120;
  RegSetValueExA(key, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&ppi), sizeof ppi);
  ChildRun run;
  run.ExeName = "wizard_ppi120.exe";
  run.Role = "ppi120";
  run.Filter = "WizardFormTest.ButtonsKeepTheirSizeInPointsAndCancelTheRightMargin";
  ExpectChildPasses(run);
  if (hadValue)
    RegSetValueExA(key, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&old), sizeof old);
  else
    RegDeleteValueA(key, "LogPixels");
  RegCloseKey(key);
}

// After the installation the main window offers the readme or a restart, turns to the finished
// page (or the information before it) and shows the wizard again.
TEST_F(WizardFormTest, FinishedPageShowsWhatTheMainWindowPrepared) {
  enum Offer { None, Readme, RestartYes, RestartNo };
  struct Case {
    const char* name;
    bool infoAfter;
    Offer offer;
    const char* focus;
  };
  const Case cases[] = {{"nothing", false, None, "NextButton"},
                        {"readme after information", true, Readme, "ShowReadmeCheck"},
                        {"restart now", false, RestartYes, "YesRadio"},
                        {"restart later", true, RestartNo, "NoRadio"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded().InfoAfterText = c.infoAfter ? "Danach" : "";
    Loaded().Header.InfoAfterTextSize = c.infoAfter ? 6 : 0;
    TWizardForm wizard;
    wizard.Show();
    wizard.NextButton.Click();
    wizard.NextButton.Click();  // the ready page: hidden for good until the main window shows it
    ASSERT_FALSE(wizard.Visible());
    ASSERT_TRUE(wizard.KeepHidden);

    if (c.offer == Readme) wizard.ShowReadmeCheck.Show();
    if (c.offer == RestartYes || c.offer == RestartNo) {
      wizard.YesRadio.Show();
      wizard.NoRadio.Show();
    }
    if (c.offer == RestartNo) SendMessageA(wizard.NoRadio.Handle(), BM_CLICK, 0, 0);  // unselects YesRadio
    wizard.PageNumber = c.infoAfter ? PageInfoAfter : PageFinished;
    wizard.RefreshPage();
    wizard.KeepHidden = false;
    wizard.Show();
    Application.ProcessMessages();

    if (c.infoAfter) {
      EXPECT_EQ("Information", wizard.Caption());
      EXPECT_TRUE(e2e::IsShown(wizard.InfoAfterMemo.Handle()));
      EXPECT_FALSE(wizard.BackButton.Visible());
      EXPECT_FALSE(wizard.CancelButton.Visible());
      EXPECT_EQ(wizard.InfoAfterMemo.Handle(), GetFocus());
      wizard.NextButton.Click();
    }
    EXPECT_EQ("Setup fertig", wizard.Caption());
    EXPECT_TRUE(e2e::IsShown(wizard.FinishedLabel.Handle()));
    EXPECT_EQ("&Beenden", wizard.NextButton.Caption());
    EXPECT_EQ(c.infoAfter, wizard.BackButton.Visible()) << "Back returns to the information only";
    EXPECT_FALSE(wizard.CancelButton.Visible());
    Application.ProcessMessages();
    EXPECT_EQ(c.focus, e2e::ControlName(GetFocus()));

    wizard.NextButton.Click();
    EXPECT_FALSE(wizard.Visible());
    EXPECT_TRUE(wizard.KeepHidden);
  }
}

TEST_F(WizardFormTest, PictureIsCentredOnTealInsideASunkenEdge) {
  TWizardForm wizard;
  ASSERT_FALSE(wizard.PictureBitmap.Empty()) << "WIZARDIMAGE missing";
  ASSERT_EQ(90, wizard.PictureBitmap.Width());
  ASSERT_EQ(160, wizard.PictureBitmap.Height());
  wizard.Show();
  wizard.PicturePaintBox.Update();

  const HDC screen = GetDC(wizard.PicturePaintBox.Handle());
  const HDC picture = CreateCompatibleDC(screen);
  const HGDIOBJ old = SelectObject(picture, wizard.PictureBitmap.Handle());
  // The box is 119 x 233: inside the 1-pixel edge the picture starts at 14,36.
  const int left = (1 + 118) / 2 - 45, top = (1 + 232) / 2 - 80;
  EXPECT_EQ(RGB(0, 128, 128), GetPixel(screen, 2, 2));
  EXPECT_EQ(RGB(0, 128, 128), GetPixel(screen, left - 1, top + 80));
  EXPECT_NE(RGB(0, 128, 128), GetPixel(screen, 0, 0)) << "no edge";
  for (const POINT p : {POINT{0, 0}, POINT{45, 80}, POINT{89, 159}})
    EXPECT_EQ(GetPixel(picture, p.x, p.y), GetPixel(screen, left + p.x, top + p.y)) << p.x << "," << p.y;
  SelectObject(picture, old);
  DeleteDC(picture);
  ReleaseDC(wizard.PicturePaintBox.Handle(), screen);
}

}  // namespace
