// The main window behind the wizard: caption and size, the About box, a key on the background,
// the question before ending Setup, and minimising and restoring with the wizard shown or hidden.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/wizard_fixture.h"

namespace e2e {
namespace {

// Drives a running Setup from outside: each test starts one with StartSetup, then works on its
// windows through handles, posted messages and key presses, and reads the results back from the
// windows and the process. StartSetup has to succeed first, because Main(), Wizard() and Process()
// refer to what it started. Setup reacts in its own time, so changes of visibility, foreground or
// stacking that follow an input are waited for up to WaitMs.
constexpr char ExitText[] =
    "Setup wurde nicht komplett ausgeführt. Wenn Sie nun abbrechen, wird das Programm nicht installiert.\r\n\r\n"
    "Sie können Setup später erneut ausführen, um die Installation auszuführen.\r\n\r\nSetup beenden?";

// Lies below 0xF000, where the system's own SC_ commands begin, so it cannot be taken for one of
// them. Its low four bits are set (0x270F): a handler masking the command with 0xFFF0 would see
// 9984 instead.
constexpr WPARAM AboutCommand = 9999;

using MainWindow = WizardTest;

TEST_F(MainWindow, FillsTheScreenOwnsTheWizardAndShowsTheAboutBox) {
  ASSERT_NO_FATAL_FAILURE(StartSetup(WizardSetup()));

  EXPECT_EQ("Setup - Testprogramm", WindowText(Main()));
  EXPECT_EQ("OmbrelForm", ClassName(Main()));
  EXPECT_TRUE(IsZoomed(Main()));
  RECT frame{};
  GetWindowRect(Main(), &frame);
  // Bounds instead of equality, since the frame of a maximised window may reach past the screen's
  // edges.
  EXPECT_LE(frame.left, 0);
  EXPECT_LE(frame.top, 0);
  EXPECT_GE(frame.right, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_GE(frame.bottom, GetSystemMetrics(SM_CYSCREEN));
  EXPECT_EQ("OmbrelApplication", ClassName(GetWindow(Main(), GW_OWNER)));
  EXPECT_EQ(Main(), GetWindow(Wizard(), GW_OWNER));
  EXPECT_TRUE(WaitUntil([&] { return IsInFrontOf(Wizard(), Main()); }, WaitMs))
      << "the wizard lies behind the main window";

  // The wizard is centred over the main window's client area.
  RECT client{}, wizard{};
  GetClientRect(Main(), &client);
  // Treats the rectangle as two points and turns them into screen coordinates, the ones
  // GetWindowRect gives for the wizard.
  MapWindowPoints(Main(), nullptr, reinterpret_cast<POINT*>(&client), 2);
  GetWindowRect(Wizard(), &wizard);
  // One pixel of tolerance for the halving: a client area from 0 to 1024 has its centre at 512, a
  // wizard 409 wide placed at 307 ends at 716 and gives 511.
  EXPECT_NEAR((client.left + client.right) / 2, (wizard.left + wizard.right) / 2, 1);
  EXPECT_NEAR((client.top + client.bottom) / 2, (wizard.top + wizard.bottom) / 2, 1);

  // The wizard's client area and its buttons, scaled to the screen's pixels per inch.
  const HDC screen = GetDC(nullptr);
  const int ppi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  RECT inside{};
  GetClientRect(Wizard(), &inside);
  EXPECT_EQ(MulDiv(409, ppi, 96), inside.right);
  EXPECT_EQ(MulDiv(289, ppi, 96), inside.bottom);
  // The buttons are reckoned from the right edge, each length rounded by itself. At 96 ppi Cancel
  // starts at 409 - 8 - 75 = 326, Next at 241 and Back at 166, touching Next. At 120 ppi Cancel
  // starts at 511 - 10 - 94 = 407, whereas scaling 326 as a whole would give 408.
  const int width = MulDiv(75, ppi, 96);
  const int cancelLeft = inside.right - MulDiv(8, ppi, 96) - width;
  const int nextLeft = cancelLeft - MulDiv(10, ppi, 96) - width;
  const struct {
    const char* name;
    int left;
  } buttons[] = {{"BackButton", nextLeft - width}, {"NextButton", nextLeft}, {"CancelButton", cancelLeft}};
  for (const auto& button : buttons) {
    RECT place{};
    GetWindowRect(FindControl(Wizard(), button.name), &place);
    MapWindowPoints(nullptr, Wizard(), reinterpret_cast<POINT*>(&place), 2);
    EXPECT_EQ(button.left, place.left) << button.name;
    EXPECT_EQ(width, place.right - place.left) << button.name;
  }
  Shot("main");

  // Posted, not sent: a sent message would keep the test waiting while its handler shows the modal
  // box.
  ASSERT_TRUE(PostMessageA(Main(), WM_SYSCOMMAND, AboutCommand, 0));
  const HWND box = WaitForBox();
  ASSERT_TRUE(box) << "no About box";
  const MessageBoxContent about = ReadMessageBox(box);
  Shot("about");
  EXPECT_EQ("Über Setup", about.Caption);
  // The line break belongs to the comparison, so that a longer version number with the same
  // beginning does not pass.
  EXPECT_TRUE(about.Text.starts_with("Ombrel Setup version 1.11g\r\n") ||
              about.Text.starts_with("Ombrel Setup version 1.11g\n"))
      << about.Text;
  EXPECT_EQ("information", std::string(BoxIconName(about.Icon)));
  EXPECT_EQ(1u, about.Buttons.size());
  ASSERT_TRUE(Answer(box, IDOK));
  EXPECT_TRUE(NoBoxAppears());
  EXPECT_TRUE(ShowsPage("Willkommen"));
  EXPECT_TRUE(IsInFrontOf(Wizard(), Main())) << "the wizard lies behind the main window";
}

TEST_F(MainWindow, KeyOnTheBackgroundBringsTheWizardToTheFront) {
  ASSERT_NO_FATAL_FAILURE(StartSetup(WizardSetup()));
  ASSERT_TRUE(ShowsPage("Willkommen"));

  // The main window must be in front first; otherwise the wizard could already be there and the
  // check after the key would prove nothing.
  SetForegroundWindow(Main());
  ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == Main(); }, WaitMs))
      << "the main window could not be brought to the front for the test";
  ASSERT_TRUE(PressKey(Main(), 'A'));
  EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == Wizard(); }, WaitMs));
  EXPECT_TRUE(IsInFrontOf(Wizard(), Main()));
  EXPECT_TRUE(NoBoxAppears());
  EXPECT_TRUE(ShowsPage("Willkommen"));
  EXPECT_EQ(Wizard(), FindNamedWindow(Process().Id(), "WizardForm"));
}

TEST_F(MainWindow, EndingSetupIsAskedAndOnlyYesEndsIt) {
  ASSERT_NO_FATAL_FAILURE(StartSetup(WizardSetup()));
  ASSERT_TRUE(ShowsPage("Willkommen"));

  Cancel();
  HWND box = WaitForBox();
  ASSERT_TRUE(box) << "Abbruch asked nothing";
  const MessageBoxContent question = ReadMessageBox(box);
  Shot("exitquestion");
  EXPECT_EQ("Setup beenden", question.Caption);
  EXPECT_EQ(ExitText, question.Text);
  EXPECT_EQ("question", std::string(BoxIconName(question.Icon)));
  EXPECT_EQ(2u, question.Buttons.size());
  EXPECT_EQ(IDNO, question.DefaultButton);
  ASSERT_TRUE(Answer(box, IDNO));
  EXPECT_TRUE(ShowsPage("Willkommen"));
  // A passing run spends the full half second here, as the wait ends early only when Setup does.
  EXPECT_FALSE(Process().Wait(500)) << "No ended Setup";

  // Closing the wizard through its system menu asks the same; Yes ends the program.
  ASSERT_TRUE(PostMessageA(Wizard(), WM_SYSCOMMAND, SC_CLOSE, 0));
  box = WaitForBox();
  ASSERT_TRUE(box) << "closing the wizard asked nothing";
  EXPECT_EQ(ExitText, ReadMessageBox(box).Text);
  ASSERT_TRUE(PressButton(box, IDYES));
  // Starts with a value other than the expected 1602, so an exit code that was never filled in
  // cannot pass.
  DWORD exitCode = 1;
  ASSERT_TRUE(Process().Wait(WaitMs, &exitCode)) << "Yes did not end Setup";
  EXPECT_EQ(1602u, exitCode) << "ending Setup before the installation is a cancel";
  EXPECT_TRUE(FolderIsEmpty(Tmp())) << "the temporary directory was left behind";
}

TEST_F(MainWindow, MinimisingHidesTheWizardAndRestoringShowsItAgain) {
  ASSERT_NO_FATAL_FAILURE(StartSetup(WizardSetup()));
  ASSERT_TRUE(ShowsPage("Willkommen"));
  const HWND application = GetWindow(Main(), GW_OWNER);

  ASSERT_TRUE(PostMessageA(Main(), WM_SYSCOMMAND, SC_MINIMIZE, 0));
  EXPECT_TRUE(WaitUntil([&] { return !IsShown(Wizard()); }, WaitMs)) << "minimising left the wizard shown";
  EXPECT_TRUE(IsIconic(application));
  Shot("minimised");
  // Goes to the owner window, because that is the one found minimised above, not the main window
  // that received the minimise command.
  ASSERT_TRUE(PostMessageA(application, WM_SYSCOMMAND, SC_RESTORE, 0));
  EXPECT_TRUE(ShowsPage("Willkommen")) << "restoring did not show the wizard again";
}

}  // namespace
}  // namespace e2e
