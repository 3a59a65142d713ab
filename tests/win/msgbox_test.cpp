// The modal message box and the error boxes, answered from a second thread of the test process.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <thread>

#include "common/errors.h"
#include "common/msgbox.h"
#include "startup/guard.h"
#include "tests/e2e/driver.h"
#include "ui/application.h"
#include "ui/errortext.h"
#include "ui/form.h"

namespace {

using e2e::BoxIcon;

// Waits on a second thread for the next message box of this process, reads it, lets inspect
// look at the program's windows while the box is open, and presses the button.
class BoxAnswerer {
public:
  // Create it before the call that opens the box, because that call blocks its thread until this
  // one presses the button. If no box is found within timeoutMs, the thread ends with found_ still
  // false and content_ empty.
  explicit BoxAnswerer(int button, std::function<void(HWND box)> inspect = {}, DWORD timeoutMs = 10000)
      : thread_([this, button, inspect, timeoutMs] {
          const HWND box = e2e::WaitForMessageBox(GetCurrentProcessId(), timeoutMs);
          if (!box) return;
          found_ = true;
          content_ = e2e::ReadMessageBox(box);
          // Runs on the second thread while the test thread sits in the box's message loop, so
          // whatever inspect captures by reference must outlive Join.
          if (inspect) inspect(box);
          e2e::PressButton(box, button);
        }) {}
  ~BoxAnswerer() { Join(); }

  // Waits for the thread; call before reading the results.
  void Join() {
    // The check lets a test call Join and the destructor call it again; joining a finished
    // std::thread twice would throw.
    if (thread_.joinable()) thread_.join();
  }
  bool Found() const { return found_; }
  const e2e::MessageBoxContent& Content() const { return content_; }

private:
  // Plain members suffice because they are read only after the join. thread_ must stay the last
  // member: members are initialised in declaration order, and the thread writes to the other two
  // as soon as it starts.
  bool found_ = false;
  e2e::MessageBoxContent content_;
  std::thread thread_;
};

bool IsTopMost(HWND window) { return (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

std::unique_ptr<TForm> MakeForm(TFormStyle style, bool visible, bool enabled = true) {
  auto form = std::make_unique<TForm>();
  form->SetBounds(100, 100, 300, 200);
  form->SetFormStyle(style);
  form->SetEnabled(enabled);
  if (visible) form->Show();
  // Asking for the handle creates the window, so a form made with visible false has one to inspect
  // too.
  form->Handle();
  return form;
}

TEST(ModalBox, EachKindBringsItsIconAndDefaultCaption) {
  const struct {
    BoxKind kind;
    const char* caption;
    BoxIcon icon;
  } cases[] = {
      {BoxInformation, "Information", BoxIcon::Information},
      {BoxQuestion, "Confirm", BoxIcon::Question},
      {BoxError, "Error", BoxIcon::Exclamation},
      {BoxCritical, "Error", BoxIcon::Stop},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    BoxAnswerer answerer(IDOK);
    EXPECT_EQ(IDOK, ModalBox("Ein Text", nullptr, c.kind, MB_OK));
    answerer.Join();
    ASSERT_TRUE(answerer.Found());
    EXPECT_EQ(c.caption, answerer.Content().Caption);
    EXPECT_EQ("Ein Text", answerer.Content().Text);
    // Comparing the names instead of the enum values makes a failure readable.
    EXPECT_EQ(e2e::BoxIconName(c.icon), e2e::BoxIconName(answerer.Content().Icon));
    EXPECT_EQ(Application.Handle(), answerer.Content().Owner);
  }
}

// The returned value is the identifier of the button pressed, here IDNO.
TEST(ModalBox, GivenCaptionAndButtonsAndTheAnswer) {
  BoxAnswerer answerer(IDNO);
  EXPECT_EQ(IDNO, ModalBoxStr("Wirklich beenden?", "Setup beenden", BoxQuestion, MB_YESNO | MB_DEFBUTTON2));
  answerer.Join();
  ASSERT_TRUE(answerer.Found());
  EXPECT_EQ("Setup beenden", answerer.Content().Caption);
  EXPECT_EQ(2u, answerer.Content().Buttons.size());

  // An empty caption acts like a null one: the default of the kind is used.
  BoxAnswerer emptyCaption(IDOK);
  ModalBoxStr("Text", "", BoxError, MB_OK);
  emptyCaption.Join();
  EXPECT_EQ("Error", emptyCaption.Content().Caption);
}

TEST(ModalBox, DisablesAndLowersFormsOnlyWhileOpenAndRestoresOnlyWhatItChanged) {
  auto normal = MakeForm(fsNormal, true);
  auto disabled = MakeForm(fsNormal, true, false);
  auto onTop = MakeForm(fsStayOnTop, true);
  auto hiddenOnTop = MakeForm(fsStayOnTop, false);
  // Its handle is never requested, so it has no window when the box walks through the forms.
  TForm neverCreated;

  // Each flag starts as the opposite of what is expected below, so the test also fails if inspect
  // never runs.
  bool normalEnabled = true, onTopEnabled = true, onTopTopMost = true, hiddenTopMost = false;
  BoxAnswerer answerer(IDOK, [&](HWND) {
    normalEnabled = IsWindowEnabled(normal->Handle());
    onTopEnabled = IsWindowEnabled(onTop->Handle());
    onTopTopMost = IsTopMost(onTop->Handle());
    hiddenTopMost = IsTopMost(hiddenOnTop->Handle());
  });
  ModalBox("Text", nullptr, BoxInformation, MB_OK);
  answerer.Join();
  ASSERT_TRUE(answerer.Found());

  EXPECT_FALSE(normalEnabled);
  EXPECT_FALSE(onTopEnabled);
  EXPECT_FALSE(onTopTopMost) << "a visible stay-on-top form could cover the box";
  EXPECT_TRUE(hiddenTopMost) << "a hidden form is left alone";

  EXPECT_TRUE(normal->Enabled());
  // This form was disabled before the box opened, so enabling every form on closing would show up
  // here.
  EXPECT_FALSE(disabled->Enabled()) << "only windows the box disabled are enabled again";
  EXPECT_TRUE(onTop->Enabled());
  EXPECT_TRUE(IsTopMost(onTop->Handle()));
  EXPECT_TRUE(IsTopMost(hiddenOnTop->Handle()));
  EXPECT_FALSE(hiddenOnTop->Visible());
  EXPECT_FALSE(neverCreated.HandleAllocated()) << "the box creates no window";
}

TEST(ModalBox, FocusReturnsToTheControlThatHadIt) {
  auto form = MakeForm(fsNormal, true);
  // The edit field is a bare child window without a control object; Windows destroys it together
  // with the form.
  HWND edit = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 200, 24,
                              form->Handle(), nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_TRUE(edit);
  SetForegroundWindow(form->Handle());
  SetFocus(edit);
  ASSERT_EQ(edit, GetFocus());

  BoxAnswerer answerer(IDOK);
  ModalBox("Text", nullptr, BoxError, MB_OK);
  answerer.Join();
  ASSERT_TRUE(answerer.Found());
  EXPECT_EQ(edit, GetFocus());
}

// Global because a timer callback takes no user data and has to reach the form to destroy it.
std::unique_ptr<TForm> destroyedDuringBox;

void CALLBACK DestroyFormTimer(HWND, UINT, UINT_PTR timer, DWORD) {
  // A timer repeats until killed, and one set without a window is known only by the identifier
  // passed in.
  KillTimer(nullptr, timer);
  destroyedDuringBox.reset();
}

TEST(ModalBox, FormDestroyedWhileTheBoxIsOpenIsSkippedWhenRestoring) {
  destroyedDuringBox = MakeForm(fsStayOnTop, true);
  const HWND doomed = destroyedDuringBox->Handle();
  auto survivor = MakeForm(fsStayOnTop, true);

  // The timer runs inside the box's message loop, on this thread, as any event of a form would.
  SetTimer(nullptr, 0, 50, DestroyFormTimer);
  // Holds back the answer until the timer has destroyed the form, for at most 100 * 20 ms = 2
  // seconds. Pressing the button earlier could close the box while the form still exists.
  BoxAnswerer answerer(IDOK, [&](HWND) {
    for (int i = 0; i < 100 && IsWindow(doomed); ++i) Sleep(20);
  });
  ModalBox("Text", nullptr, BoxInformation, MB_OK);
  answerer.Join();
  ASSERT_TRUE(answerer.Found());

  EXPECT_FALSE(destroyedDuringBox);
  EXPECT_FALSE(IsWindow(doomed));
  // The one window left is the survivor's. Asking the destroyed form for its handle again while
  // restoring could have added another.
  EXPECT_EQ(1u, e2e::ProcessWindows(GetCurrentProcessId(), "OmbrelForm").size()) << "no window was re-created";
  EXPECT_TRUE(survivor->Enabled());
  EXPECT_TRUE(IsTopMost(survivor->Handle()));
}

TEST(ModalBox, FormatsTextsAndNumbers) {
  BoxAnswerer answerer(IDYES);
  EXPECT_EQ(IDYES, ModalBoxFmt("Das Verzeichnis %s existiert bereits.\r\n\r\n"
                               "Möchten Sie dennoch in dieses Verzeichnis installieren?",
                               {"C:\\Programme\\Mein Programm"}, "Verzeichnis existiert", BoxQuestion, MB_YESNO));
  answerer.Join();
  ASSERT_TRUE(answerer.Found());
  EXPECT_EQ("Das Verzeichnis C:\\Programme\\Mein Programm existiert bereits.\r\n\r\n"
            "Möchten Sie dennoch in dieses Verzeichnis installieren?",
            answerer.Content().Text);

  // %d takes -5, %s takes the text and %% becomes a single percent sign, giving "-5 von Diskette:
  // 100%".
  BoxAnswerer numbers(IDOK);
  ModalBoxFmt("%d von %s: 100%%", {-5, "Diskette"}, "", BoxInformation, MB_OK);
  numbers.Join();
  EXPECT_EQ("-5 von Diskette: 100%", numbers.Content().Text);
}

// The first case passes text for %d, the second has one argument for two placeholders. No answerer
// runs, since the exception must come before a box opens.
TEST(ModalBox, FormatWithoutAFittingArgumentRaisesBeforeShowing) {
  EXPECT_THROW(ModalBoxFmt("%d", {"kein Wert"}, "", BoxError, MB_OK), EConvertError);
  EXPECT_THROW(ModalBoxFmt("%s und %s", {"eins"}, "", BoxError, MB_OK), EConvertError);
  EXPECT_TRUE(e2e::ProcessWindows(GetCurrentProcessId(), "#32770").empty());
}

TEST(ModalBox, FatalErrorShowsACriticalBoxThenAbortsSilently) {
  BoxAnswerer answerer(IDOK);
  // The exception leaves FatalError only after the box is answered, so the answerer must already
  // be waiting.
  EXPECT_THROW(FatalError("Die Setup-Dateien sind fehlerhaft."), EAbort);
  answerer.Join();
  ASSERT_TRUE(answerer.Found());
  EXPECT_EQ("Error", answerer.Content().Caption);
  EXPECT_EQ("Die Setup-Dateien sind fehlerhaft.", answerer.Content().Text);
  EXPECT_EQ("stop", std::string(e2e::BoxIconName(answerer.Content().Icon)));
  EXPECT_EQ(std::vector<std::string>{"OK"}, answerer.Content().Buttons);
}

// The last character decides: a full stop is added only if its code is greater than that of '.',
// 0x2E. So '!' (0x21), ')' (0x29) and a blank (0x20) stay as they are, while '5' (0x35) and even
// '?' (0x3F) get one. The last row ends in a byte above 0x7F, which counts as greater only in an
// unsigned comparison. Empty text stays empty.
TEST(ErrorText, FullStopIsAppendedAfterCharactersAboveIt) {
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"", ""},
      {"Fertig.", "Fertig."},
      {"Achtung!", "Achtung!"},
      {"(Klammer)", "(Klammer)"},
      {"Blank ", "Blank "},
      {"Code -5", "Code -5."},
      {"Wirklich?", "Wirklich?."},
      {"nicht erstellen", "nicht erstellen."},
      {"Größe ä", "Größe ä."},
  };
  for (const auto& c : cases) EXPECT_EQ(c.shown, AppendFullStop(c.text)) << c.text;
}

TEST(ErrorText, ShowErrorMessageUsesAnUnownedStopBoxCaptionedFehler) {
  BoxAnswerer answerer(IDOK);
  ShowErrorMessage("zlib: Internal error. Code -5");
  answerer.Join();
  ASSERT_TRUE(answerer.Found());
  EXPECT_EQ("Fehler", answerer.Content().Caption);
  EXPECT_EQ("zlib: Internal error. Code -5.", answerer.Content().Text);
  EXPECT_EQ("stop", std::string(e2e::BoxIconName(answerer.Content().Icon)));
  // Unlike ModalBox, whose boxes belong to the application window.
  EXPECT_EQ(nullptr, answerer.Content().Owner);
}

// A form whose window procedure raises what it is told to.
class ThrowingForm : public TForm {
public:
  static constexpr UINT RaiseError = WM_APP + 1;
  static constexpr UINT RaiseAbort = WM_APP + 2;

protected:
  // Throws before the base class sees the message; everything else is handled as in a normal form.
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == RaiseError) throw EInOutError(5);
    if (message == RaiseAbort) throw EAbort();
    return TForm::WndProc(message, wParam, lParam);
  }
};

TEST(Application, ErrorsInAWindowProcedureAreShownUnderFehlerAndAbortIsSilent) {
  const std::string oldTitle = Application.Title();
  // A title other than "Fehler" shows that the caption of the error box is not taken from it.
  Application.SetTitle("Setup");
  ThrowingForm form;

  BoxAnswerer answerer(IDOK);
  // Sending to a window of the same thread calls its procedure directly, so the exception is
  // caught, shown and answered before this call returns.
  SendMessageA(form.Handle(), ThrowingForm::RaiseError, 0, 0);
  answerer.Join();
  ASSERT_TRUE(answerer.Found());
  EXPECT_EQ("Fehler", answerer.Content().Caption);
  EXPECT_EQ("Der Zugriff wurde verweigert (Fehler 5).", answerer.Content().Text);
  EXPECT_EQ("stop", std::string(e2e::BoxIconName(answerer.Content().Icon)));

  // No box is expected, so the wait runs to its end; one second replaces the default ten.
  BoxAnswerer none(IDOK, {}, 1000);
  SendMessageA(form.Handle(), ThrowingForm::RaiseAbort, 0, 0);
  none.Join();
  EXPECT_FALSE(none.Found());
  Application.SetTitle(oldTitle);
}

bool terminateTimerHandled = false;

void CALLBACK TerminateTimer(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  terminateTimerHandled = true;
  Application.Terminate();
}

// Leaves the shared Application terminated, which tests running later in the same process would
// find.
TEST(Application, KeepsItsFormsInCreationOrderAndRunEndsAfterTerminate) {
  // Forms are counted from here, so any that already exist do not disturb the indexes.
  const size_t before = Application.Forms().size();
  auto first = std::make_unique<TForm>();
  auto second = std::make_unique<TForm>();
  ASSERT_EQ(before + 2, Application.Forms().size());
  EXPECT_EQ(first.get(), Application.Forms()[before]);
  EXPECT_EQ(second.get(), Application.Forms()[before + 1]);
  // Destroying a form takes it off the list, and the second one moves up to index before.
  first.reset();
  EXPECT_EQ(std::vector<TForm*>{second.get()},
            std::vector<TForm*>(Application.Forms().begin() + before, Application.Forms().end()));

  // A message posted before Terminate is still handled before Run returns.
  terminateTimerHandled = false;
  SetTimer(nullptr, 0, 10, TerminateTimer);
  Application.Run(*second);
  EXPECT_TRUE(terminateTimerHandled);
  EXPECT_TRUE(Application.Terminated());
}

}  // namespace
