// The main window in-process: the gradient or plain background with its palette, the title and
// the footer; a close request during the installation; and, each in a child process of its own
// (closing the main window ends the application's loop for good), the step machine after the
// installation: run entries, the finished page with its readme or restart offer, and the end.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "common/syserror.h"
#include "install/install.h"
#include "install/installform.h"
#include "startup/childform.h"
#include "startup/globals.h"
#include "startup/mainform.h"
#include "tests/e2e/driver.h"
#include "tests/win/render_testutil.h"
#include "tests/win/win_testutil.h"
#include "ui/application.h"
#include "wizard/pagelogic.h"
#include "wizard/wizardform.h"

namespace {

constexpr COLORREF White = RGB(255, 255, 255);

// base with each component scaled by factor / 255, rounded down.
COLORREF Dimmed(COLORREF base, int factor) {
  return RGB(GetRValue(base) * factor / 255, GetGValue(base) * factor / 255, GetBValue(base) * factor / 255);
}

// Watches on a second thread for a message box of this process until stopped; reads the first
// one, lets inspect act while it is open, and presses the button.
class BoxWatch {
public:
  explicit BoxWatch(int button, std::function<void(HWND box)> inspect = {})
      : thread_([this, button, inspect] {
          HWND box = nullptr;
          e2e::WaitUntil(
              [&] {
                const auto boxes = e2e::ProcessWindows(GetCurrentProcessId(), "#32770");
                if (!boxes.empty()) box = boxes.front();
                return box || stop_;
              },
              60000);
          if (!box) return;
          content_ = e2e::ReadMessageBox(box);
          found_ = true;
          if (inspect) inspect(box);
          e2e::PressButton(box, button);
        }) {}
  ~BoxWatch() { Stop(); }

  // Ends the watch (at once when no box has come); call before reading the results.
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  bool Found() const { return found_; }
  const e2e::MessageBoxContent& Content() const { return content_; }

private:
  std::atomic<bool> stop_{false};
  bool found_ = false;
  e2e::MessageBoxContent content_;
  std::thread thread_;
};

class MainFormTest : public testing::Test {
protected:
  void SetUp() override {
    ResetStartupValues();
    Loaded().Header.AppTitle = "Testprogramm";
    Loaded().Header.AppTitleVer = "Testprogramm 1.0";
    Loaded().Header.FooterText = "Fußzeile";
    WinDir = "C:\\windows";
  }
  void TearDown() override {
    InstallForm = nullptr;
    ResetStartupValues();
  }
};

// ---- Painting ----

// The main window shown with nothing in front of it: the first activation starts the wizard,
// which is hidden again.
std::unique_ptr<TMainForm> ShownMainForm() {
  auto form = std::make_unique<TMainForm>();
  form->Show();
  Application.ProcessMessages();
  if (WizardForm) WizardForm->Hide();
  return form;
}

// What the window shows in its client area, freshly painted.
void CaptureClient(TMainForm& form, TPixels& pixels) {
  form.Invalidate();
  form.Update();
  const HDC dc = GetDC(form.Handle());
  BitBlt(pixels.Dc(), 0, 0, pixels.Width(), pixels.Height(), dc, 0, 0, SRCCOPY);
  ReleaseDC(form.Handle(), dc);
  GdiFlush();
}

// The title in white (with its black shadow) at the top left, the footer in white at the bottom
// right.
void ExpectTitleAndFooter(const TPixels& pixels) {
  const int w = pixels.Width(), h = pixels.Height();
  const auto white = [](COLORREF c) { return c == White; };
  const auto black = [](COLORREF c) { return c == RGB(0, 0, 0); };
  EXPECT_TRUE(pixels.Any({8, 8, 300, 70}, white)) << "no title";
  EXPECT_TRUE(pixels.Any({12, 12, 304, 74}, black)) << "no title shadow";
  EXPECT_FALSE(pixels.Any({0, 0, 8, h}, white)) << "title not inset by 8";
  EXPECT_TRUE(pixels.Any({w - 120, h - 30, w - 6, h - 6}, white)) << "no footer";
  EXPECT_FALSE(pixels.Any({w - 6, 0, w, h}, white)) << "footer not inset by 6";
  EXPECT_FALSE(pixels.Any({w / 2, h / 3, w * 3 / 4, h * 2 / 3}, white)) << "text in the middle";
}

TEST_F(MainFormTest, GradientDarkensDownwardsFromTheFullColourThroughThePalette) {
  const struct {
    const char* name;
    int32_t color;
    COLORREF rgb;
  } cases[] = {{"blue", static_cast<int32_t>(RGB(0, 0, 255)), RGB(0, 0, 255)},
               {"button face (system colour)", static_cast<int32_t>(0x8000000F), GetSysColor(COLOR_BTNFACE)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded().Header.BackgroundColor = c.color;
    auto form = ShownMainForm();

    ASSERT_NE(nullptr, form->Palette);
    PALETTEENTRY entries[65]{};
    ASSERT_EQ(64u, GetPaletteEntries(form->Palette, 0, 65, entries));
    for (int i = 0; i < 64; ++i) {
      const PALETTEENTRY e = entries[i];
      EXPECT_EQ(Dimmed(c.rgb, 255 - 4 * i), RGB(e.peRed, e.peGreen, e.peBlue)) << "entry " << i;
      EXPECT_EQ(0, e.peFlags) << "entry " << i;
    }
    EXPECT_EQ(Dimmed(c.rgb, 3), RGB(entries[63].peRed, entries[63].peGreen, entries[63].peBlue));

    const RECT client = form->ClientRect();
    const int w = client.right, h = client.bottom;
    TPixels pixels(w, h, RGB(1, 2, 3));
    CaptureClient(*form, pixels);
    EXPECT_TRUE(pixels.All({0, 0, w, 1}, [&](COLORREF p) { return p == c.rgb; })) << "top row";
    // Band i of 63 equal bands has factor 255 - 4i; the last palette entry lies below the window.
    for (int i = 0; i < 63; ++i) {
      const int y = static_cast<int>(std::lround(h * (i + 0.5) / 63));
      EXPECT_EQ(Dimmed(c.rgb, 255 - 4 * i), pixels.At(w * 3 / 4, y)) << "band " << i << " at y " << y;
    }
    EXPECT_TRUE(pixels.All({0, h - 1, w / 2, h}, [&](COLORREF p) { return p == Dimmed(c.rgb, 7); })) << "bottom row";
    ExpectTitleAndFooter(pixels);
  }
}

TEST_F(MainFormTest, SolidBackgroundIsOneColourWithoutPalette) {
  const struct {
    const char* name;
    int32_t color;
    COLORREF rgb;
  } cases[] = {{"green", static_cast<int32_t>(RGB(0, 128, 0)), RGB(0, 128, 0)},
               {"window (system colour)", static_cast<int32_t>(0x80000001), GetSysColor(COLOR_BACKGROUND)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded().Header.BackgroundColor = c.color;
    Loaded().Header.Flags2 = hf2SolidBackground;
    auto form = ShownMainForm();
    EXPECT_EQ(nullptr, form->Palette);

    const RECT client = form->ClientRect();
    const int w = client.right, h = client.bottom;
    TPixels pixels(w, h, RGB(1, 2, 3));
    CaptureClient(*form, pixels);
    const auto base = [&](COLORREF p) { return p == c.rgb; };
    // Everywhere but the title (top left) and the footer (bottom right).
    EXPECT_TRUE(pixels.All({0, 100, w, h - 40}, base));
    EXPECT_TRUE(pixels.All({w / 2, 0, w, 100}, base));
    EXPECT_TRUE(pixels.All({0, h - 40, w / 2, h}, base));
    ExpectTitleAndFooter(pixels);
  }
}

// ---- Close request while the installation runs ----

TEST_F(MainFormTest, CloseDuringTheInstallationIsPassedToTheInstallationWindow) {
  TMainForm form;
  form.Handle();
  TInstallForm installWindow;
  int asked = 0;
  installWindow.OnCloseQuery = [&](bool& canClose) {
    ++asked;
    canClose = false;
  };
  InstallForm = &installWindow;
  form.CurStep = 2;

  BoxWatch question(IDNO);
  SendMessageA(form.Handle(), WM_CLOSE, 0, 0);
  Application.ProcessMessages();
  question.Stop();
  EXPECT_FALSE(question.Found()) << "the main window asked: " << question.Content().Text;
  EXPECT_EQ(1, asked);
  EXPECT_FALSE(form.ClosedByUser);
}

// ---- The step machine after the installation, in children ----

const char ChildRolePrefix[] = "mainform";
bool InStepChild() { return ChildRole().rfind(ChildRolePrefix, 0) == 0; }

// The report program's path (beside the parent's win_tests.exe), given to the children.
const char ReportProgramVariable[] = "OB_MAINFORM_REPORTPROG";

class MainFormSteps : public MainFormTest {
protected:
  void SetUp() override {
    if (!InStepChild()) GTEST_SKIP() << "runs in a child";
    MainFormTest::SetUp();
    TempDir = scratch_.Path();
  }

  // Runs the application with the main window until it ends; scenario runs once the loop is
  // going, when the first activation has started the wizard.
  void RunMainWindow(const std::function<void(TMainForm&)>& scenario) {
    TMainForm form;
    pending_ = [&] {
      ASSERT_EQ(1, form.CurStep);
      ASSERT_TRUE(WizardForm && WizardForm->Visible()) << "the wizard of step 1";
      scenario(form);
    };
    SetTimer(nullptr, 0, 100, RunScenario);
    SetTimer(nullptr, 0, 60000, GiveUp);
    Application.Run(form);
    EXPECT_EQ(4, form.CurStep);
    EXPECT_TRUE(form.ClosedByUser);
  }

  // Leaves the wizard as its ready page does (hidden for good), then sends StepMessage as the
  // completed installation posts it.
  static void CompleteInstallation(TMainForm& form) {
    WizardForm->Hide();
    WizardForm->KeepHidden = true;
    form.CurStep = 2;
    SendMessageA(form.Handle(), StepMessage, 0, 0);
  }

  static void CALLBACK RunScenario(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    const auto scenario = std::move(pending_);
    scenario();
    // A scenario that failed before the main window could close ends the loop itself.
    if (HasFailure()) Application.Terminate();
  }
  static void CALLBACK GiveUp(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    ADD_FAILURE() << "the main window did not close";
    Application.Terminate();
  }

  static bool Shown(const TControl& control) { return e2e::IsShown(control.Handle()); }

  TScratchDir scratch_;
  static inline std::function<void()> pending_;
};

TEST_F(MainFormSteps, RunEntriesInOrderThenTheFinishedPage) {
  const std::string program = scratch_ / "reportprog.exe";  // no blank: started unquoted
  ASSERT_EQ(std::string::npos, program.find(' '));
  const char* source = std::getenv(ReportProgramVariable);
  ASSERT_TRUE(source);
  ASSERT_TRUE(CopyFileA(source, program.c_str(), FALSE));
  const std::string first = scratch_ / "first", last = scratch_ / "last", missing = scratch_ / "fehlt.exe";
  CreateDirectoryA(first.c_str(), nullptr);
  CreateDirectoryA(last.c_str(), nullptr);
  // Relative: each program writes into the directory it was started in.
  TEnvOverride reportFile("OB_REPORT_FILE", "report.txt");
  auto& runs = Loaded().Entries.Runs;
  runs.resize(3);
  runs[0].Program = "{tmp}\\reportprog.exe";
  runs[0].Arguments = "erster";
  runs[0].StartIn = "{tmp}\\first";
  runs[1].Program = "{tmp}\\fehlt.exe";
  runs[2].Program = "{tmp}\\reportprog.exe";
  runs[2].Arguments = "{tmp}";
  runs[2].StartIn = "{tmp}\\last";
  runs[2].RunFlags = rnNoWait;

  // While the box about the missing program is open the entries still run: the About command
  // and a close request must be refused without a box. Each send returns only once handled.
  std::string firstReportAtBox;
  bool aboutHandled = false, closeHandled = false;
  BoxWatch failure(IDOK, [&](HWND box) {
    firstReportAtBox = ReadTextFile(first + "\\report.txt");
    const HWND main = MainForm->Handle();
    DWORD_PTR result = 0;
    aboutHandled = SendMessageTimeoutA(main, WM_SYSCOMMAND, 9999, 0, SMTO_NORMAL, 5000, &result) != 0;
    closeHandled = SendMessageTimeoutA(main, WM_CLOSE, 0, 0, SMTO_NORMAL, 5000, &result) != 0;
    // A box that should not have come is answered, so that the run can end.
    for (HWND other : e2e::ProcessWindows(GetCurrentProcessId(), "#32770")) {
      if (other == box) continue;
      e2e::PressButton(other, IDNO);
      e2e::PressButton(other, IDOK);
    }
  });

  RunMainWindow([&](TMainForm& form) {
    CompleteInstallation(form);
    // The last entry does not keep the step waiting: its report comes half a second after its start.
    EXPECT_EQ("", ReadTextFile(last + "\\report.txt")) << "the entry without waiting was waited for";
    EXPECT_FALSE(form.RunningPrograms);
    EXPECT_FALSE(form.ClosedByUser);
    EXPECT_EQ(3, form.CurStep);
    // No information-after text: straight to the finished page, without offers.
    EXPECT_EQ(PageFinished, WizardForm->PageNumber);
    EXPECT_TRUE(WizardForm->Visible());
    EXPECT_FALSE(WizardForm->KeepHidden);
    EXPECT_TRUE(Shown(WizardForm->FinishedLabel));
    EXPECT_FALSE(Shown(WizardForm->ShowReadmeCheck));
    EXPECT_FALSE(Shown(WizardForm->YesRadio));
    EXPECT_EQ("", ReadmeFile);
    WizardForm->NextButton.Click();  // step 4 closes without a question
  });

  failure.Stop();
  ASSERT_TRUE(failure.Found());
  EXPECT_EQ("Konnte folgende Datei nicht ausführen:\r\n" + missing + "\r\n\r\nFehler #2: " +
                SysErrorMessage(ERROR_FILE_NOT_FOUND),
            failure.Content().Text);
  EXPECT_EQ(e2e::BoxIcon::Stop, failure.Content().Icon);
  EXPECT_EQ(program + " erster\n" + first + "\n", firstReportAtBox) << "the first entry was not waited for";
  EXPECT_TRUE(aboutHandled) << "About box shown while the programs run";
  EXPECT_TRUE(closeHandled) << "question asked while the programs run";
  EXPECT_TRUE(e2e::WaitUntil([&] { return !ReadTextFile(last + "\\report.txt").empty(); }, 10000));
  EXPECT_EQ(program + " " + scratch_.Path() + "\n" + last + "\n", ReadTextFile(last + "\\report.txt"));
  Sleep(200);  // the program ends before its directory goes
}

TEST_F(MainFormSteps, FirstReadmeIsOfferedAndAFailedOpenIsReported) {
  Loaded().InfoAfterText = "Danach";
  Loaded().Header.InfoAfterTextSize = 6;
  auto& files = Loaded().Entries.Files;
  files.resize(3);
  files[0].DestPath = "{tmp}\\prog.exe";
  files[1].DestPath = "{tmp}\\liesmich.txt";
  files[1].FileFlags = ffIsReadme;
  files[2].DestPath = "{tmp}\\zweite.txt";
  files[2].FileFlags = ffIsReadme;

  BoxWatch failure(IDOK);
  RunMainWindow([&](TMainForm& form) {
    CompleteInstallation(form);
    EXPECT_EQ(scratch_ / "liesmich.txt", ReadmeFile);
    EXPECT_EQ(PageInfoAfter, WizardForm->PageNumber);
    EXPECT_TRUE(WizardForm->Visible());
    WizardForm->NextButton.Click();
    ASSERT_EQ(PageFinished, WizardForm->PageNumber);
    EXPECT_TRUE(Shown(WizardForm->ShowReadmeCheck));
    EXPECT_FALSE(Shown(WizardForm->YesRadio));
    WizardForm->ShowReadmeCheck.SetChecked(true);
    WizardForm->NextButton.Click();  // the file does not exist
  });

  failure.Stop();
  ASSERT_TRUE(failure.Found());
  EXPECT_EQ("Ein Fehler trat während des Öffnens der README-Datei auf.", failure.Content().Text);
  EXPECT_EQ(e2e::BoxIcon::Stop, failure.Content().Icon);
}

TEST_F(MainFormSteps, RestartQuestionReplacesTheReadmeAndRecordsTheAnswer) {
  const bool yes = ChildRole() == std::string(ChildRolePrefix) + "-restart-yes";
  NeedsRestart = true;
  Loaded().Entries.Files.resize(1);
  Loaded().Entries.Files[0].DestPath = "{tmp}\\liesmich.txt";
  Loaded().Entries.Files[0].FileFlags = ffIsReadme;

  BoxWatch unexpected(IDOK);
  RunMainWindow([&](TMainForm& form) {
    CompleteInstallation(form);
    ASSERT_EQ(PageFinished, WizardForm->PageNumber);
    EXPECT_EQ(
        "Um die Installation von Testprogramm abzuschließen, muß Setup Ihren Rechner neu starten. Möchten Sie nun neu "
        "starten?",
        WizardForm->FinishedLabel.Caption());
    EXPECT_TRUE(Shown(WizardForm->YesRadio));
    EXPECT_TRUE(Shown(WizardForm->NoRadio));
    EXPECT_FALSE(Shown(WizardForm->ShowReadmeCheck));
    EXPECT_EQ("", ReadmeFile);
    WizardForm->ShowReadmeCheck.SetChecked(true);
    const TRadioButton& choice = yes ? WizardForm->YesRadio : WizardForm->NoRadio;
    SendMessageA(choice.Handle(), BM_CLICK, 0, 0);
    WizardForm->NextButton.Click();
  });

  unexpected.Stop();
  EXPECT_FALSE(unexpected.Found()) << unexpected.Content().Text;
  EXPECT_EQ(yes, RestartChosen);
}

TEST(MainFormStepChildren, EachScenarioPassesInAChildOfItsOwn) {
  if (!ChildRole().empty()) GTEST_SKIP();
  TEnvOverride program(ReportProgramVariable, (TestExeDir() + "reportprog.exe").c_str());
  const struct {
    const char* test;
    const char* role;
  } cases[] = {{"RunEntriesInOrderThenTheFinishedPage", ""},
               {"FirstReadmeIsOfferedAndAFailedOpenIsReported", ""},
               {"RestartQuestionReplacesTheReadmeAndRecordsTheAnswer", "-restart-yes"},
               {"RestartQuestionReplacesTheReadmeAndRecordsTheAnswer", "-restart-no"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.test) + c.role);
    ChildRun run;
    run.ExeName = "mainform_steps.exe";
    run.Role = std::string(ChildRolePrefix) + c.role;
    run.Filter = std::string("MainFormSteps.") + c.test;
    ExpectChildPasses(run);
  }
}

}  // namespace
