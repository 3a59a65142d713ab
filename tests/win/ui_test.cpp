// The form library: names readable from outside, notebook pages, the dialog keys of modal forms,
// close queries, label mnemonics, control events, and errors raised in event handlers.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/errors.h"
#include "tests/e2e/driver.h"
#include "ui/application.h"
#include "ui/extctrls.h"
#include "ui/form.h"
#include "ui/stdctrls.h"

namespace {

// The control's name is held as a global atom in a window property, which is how another process
// can read it too. A window without the property gives an empty string, and names longer than 63
// characters are cut.
std::string NameOf(HWND window) {
  const auto atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(GetPropA(window, TControl::NameProperty)));
  char name[64] = {};
  if (atom) GlobalGetAtomNameA(atom, name, sizeof name);
  return name;
}

// A dialog with one control of each kind the tests need, spread over two notebook pages and the
// form itself. OK is the default button and gives mrOk, Abbruch is the cancel button and gives
// mrCancel, and the edit field has the focus at the start.
class TestForm : public TForm {
public:
  TestForm()
      : TForm(bsDialog),
        Notebook(*this, "Notebook", {0, 0, 200, 100}, 2),
        Edit(Notebook.Page(0), "Edit", {8, 8, 100, 21}),
        Memo(Notebook.Page(0), "Memo", {8, 32, 100, 60}),
        Label(Notebook.Page(1), "Label", {8, 8, 100, 13}),
        OkButton(*this, "OkButton", {8, 110, 75, 23}, "OK"),
        CancelButton(*this, "CancelButton", {90, 110, 75, 23}, "Abbruch") {
    SetName("TestForm");
    SetClientSize(200, 140);
    OkButton.SetDefault(true);
    OkButton.SetModalResult(mrOk);
    OkButton.OnClick = [this] { ++okClicks; };
    CancelButton.SetCancel(true);
    CancelButton.SetModalResult(mrCancel);
    SetActiveControl(&Edit);
  }

  // Members are built in this order, so Notebook must stay ahead of the controls that are placed
  // on its pages.
  TNotebook Notebook;
  TEdit Edit;
  TMemo Memo;
  TLabel Label;
  TButton OkButton;
  TButton CancelButton;
  int okClicks = 0;
};

// Runs form.ShowModal() while a second thread posts `key` to `target` once the form is shown.
int ShowModalPressing(TestForm& form, HWND target, WPARAM key) {
  // ShowModal returns only after the form closes, so the key has to come from another thread,
  // started beforehand.
  std::thread presser([&form, target, key] {
    // Waits at most 500 times 10 ms, about 5 seconds, for the form to appear.
    for (int i = 0; i < 500 && !IsWindowVisible(form.Handle()); ++i) Sleep(10);
    PostMessageA(target, WM_KEYDOWN, key, 1);
    // The top two bits mark a key that was down and is now released; the low 1 is the repeat
    // count.
    PostMessageA(target, WM_KEYUP, key, 0xC0000001);
  });
  const int result = form.ShowModal();
  // The thread holds a reference to the form, so it must end before the caller can destroy it.
  presser.join();
  return result;
}

TEST(FormLibrary, NamesAreReadableAndOnlyTheShownPageIsVisible) {
  TestForm form;
  EXPECT_EQ("TestForm", NameOf(form.Handle()));
  EXPECT_EQ("Edit", NameOf(form.Edit.Handle()));
  EXPECT_EQ("Label", NameOf(form.Label.Handle()));
  form.Show();
  EXPECT_TRUE(IsWindowVisible(form.Edit.Handle()));
  // IsWindowVisible also looks at the parent windows, so a control on a hidden page counts as
  // invisible.
  EXPECT_FALSE(IsWindowVisible(form.Label.Handle()));
  form.Notebook.SetPageIndex(1);
  EXPECT_FALSE(IsWindowVisible(form.Edit.Handle()));
  EXPECT_TRUE(IsWindowVisible(form.Label.Handle()));
  form.Hide();
}

TEST(FormLibrary, EnterPressesTheDefaultButtonAndEscapeTheCancelButton) {
  struct Case {
    const char* target;
    WPARAM key;
    int result;
    int okClicks;
  };
  // Enter in the memo is expected to press OK as well, although a multi-line field could take it
  // as a line break. Escape must close without running the OK handler, hence 0 clicks.
  for (const Case& c : {Case{"Edit", VK_RETURN, mrOk, 1}, Case{"Memo", VK_RETURN, mrOk, 1},
                        Case{"Edit", VK_ESCAPE, mrCancel, 0}, Case{"Memo", VK_ESCAPE, mrCancel, 0}}) {
    SCOPED_TRACE(std::string(c.target) + (c.key == VK_RETURN ? " Enter" : " Escape"));
    TestForm form;
    form.Memo.SetCaption("Zeile 1\r\nZeile 2");
    const HWND target = std::string(c.target) == "Edit" ? form.Edit.Handle() : form.Memo.Handle();
    EXPECT_EQ(c.result, ShowModalPressing(form, target, c.key));
    EXPECT_EQ(c.okClicks, form.okClicks);
    EXPECT_FALSE(form.Visible());
  }
}

TEST(FormLibrary, ClosingAModalFormGivesCancelUnlessTheCloseQueryRefuses) {
  TestForm form;
  int queries = 0;
  // The first query counts to 1 and refuses, the second counts to 2 and allows the close.
  form.OnCloseQuery = [&queries](bool& canClose) { canClose = ++queries > 1; };
  std::thread closer([&form] {
    for (int i = 0; i < 500 && !IsWindowVisible(form.Handle()); ++i) Sleep(10);
    PostMessageA(form.Handle(), WM_CLOSE, 0, 0);  // refused
    PostMessageA(form.Handle(), WM_CLOSE, 0, 0);  // allowed
  });
  EXPECT_EQ(mrCancel, form.ShowModal());
  closer.join();
  EXPECT_EQ(2, queries);
}

// The close query sees the result a button gave; refusing keeps the form open.
TEST(FormLibrary, AButtonsModalResultClosesOnlyWhenTheCloseQueryAgrees) {
  TestForm form;
  std::vector<int> seen;
  form.OnCloseQuery = [&form, &seen](bool& canClose) {
    seen.push_back(form.ModalResult());
    // The result is recorded before the size is tested: the first query makes the size 1 and
    // refuses, the second makes it 2 and agrees.
    canClose = seen.size() > 1;
  };
  std::thread presser([&form] {
    for (int i = 0; i < 500 && !IsWindowVisible(form.Handle()); ++i) Sleep(10);
    e2e::PressKey(form.Edit.Handle(), VK_RETURN);  // refused
    e2e::PressKey(form.Edit.Handle(), VK_RETURN);  // accepted
  });
  EXPECT_EQ(mrOk, form.ShowModal());
  presser.join();
  EXPECT_EQ((std::vector<int>{mrOk, mrOk}), seen);
  // The refused press ran the click handler too, so both presses count.
  EXPECT_EQ(2, form.okClicks);
}

// Alt with the underlined letter of a label moves the focus to the label's focus control, or
// without one to the control after the label.
TEST(FormLibrary, ALabelsMnemonicFocusesItsFocusControlElseTheNextControl) {
  for (const bool withFocusControl : {true, false}) {
    SCOPED_TRACE(withFocusControl ? "with focus control" : "without");
    TForm form(bsDialog);
    TLabel label(form, "Label", {8, 8, 60, 13}, false);
    // Created right after the label, which makes it the next control. Target comes one later, so
    // the two cases end on different controls.
    TEdit next(form, "Next", {8, 24, 100, 21});
    TEdit target(form, "Target", {8, 48, 100, 21});
    TButton button(form, "Button", {8, 72, 75, 23}, "Knopf");
    label.SetCaption("&Name:");
    if (withFocusControl) label.SetFocusControl(&target);
    form.Show();
    button.SetFocus();
    // Bit 29 says that Alt is held down. The small n must match the capital N of the caption.
    PostMessageA(button.Handle(), WM_SYSCHAR, 'n', LPARAM(1) << 29);
    // The message was only posted; it has to be handled before the focus is read.
    Application.ProcessMessages();
    EXPECT_EQ(NameOf((withFocusControl ? target : next).Handle()), NameOf(GetFocus()));
  }
}

TEST(FormLibrary, ControlEventsFireForChangesAndListsKeepTheirData) {
  TestForm form;
  int changes = 0;
  form.Edit.OnChange = [&changes] { ++changes; };
  form.Edit.SetText("abc");
  EXPECT_EQ(1, changes);
  form.Edit.OnChange = nullptr;  // detached: no event
  form.Edit.SetText("def");
  EXPECT_EQ(1, changes);

  TCheckBox check(form, "Check", {0, 0, 50, 17}, "x");
  int clicks = 0;
  check.OnClick = [&clicks] { ++clicks; };
  check.SetChecked(true);
  // The state does not change the second time, so there is no second click event.
  check.SetChecked(true);
  EXPECT_TRUE(check.Checked());
  EXPECT_EQ(1, clicks);

  TRadioButton yes(form, "Yes", {0, 20, 50, 17}, "ja");
  TRadioButton no(form, "No", {0, 40, 50, 17}, "nein");
  yes.SetChecked(true);
  // Checking one radio button clears the other one on the same form.
  no.SetChecked(true);
  EXPECT_FALSE(yes.Checked());
  EXPECT_TRUE(no.Checked());

  TListBox list(form, "List", {0, 0, 50, 50}, TListBox::lbStandard, true);
  list.SetText("Zeta\r\nalpha\r\nBeta");
  ASSERT_EQ(3, list.Count());
  // The list sorts without regard to case: alpha, Beta, Zeta. By character codes alpha would come
  // last.
  EXPECT_EQ("alpha", list.Item(0));
  EXPECT_EQ("Zeta", list.Item(2));
  // Add returns the place where the sorted list put the entry, and the number is read back from
  // that same place.
  const int index = list.Add("Gamma", 42);
  EXPECT_EQ("Gamma", list.Item(index));
  EXPECT_EQ(42, list.ItemData(index));
}

TEST(FormLibrary, AnErrorInAnEventHandlerIsShownAndDoesNotLeaveTheWindowProcedure) {
  TestForm form;
  form.OkButton.OnClick = [] { throw Exception("Fehler im Ereignis"); };
  Application.SetTitle("Formtest");
  std::atomic<bool> found{false};
  e2e::MessageBoxContent content;
  // SendMessageA below does not return while the error box is open, so a second thread must wait
  // for the box, read it and press OK. Without a box within 10 seconds it gives up and found stays
  // false.
  std::thread answerer([&] {
    const HWND box = e2e::WaitForMessageBox(GetCurrentProcessId(), 10000);
    if (!box) return;
    content = e2e::ReadMessageBox(box);
    found = true;
    e2e::PressButton(box, IDOK);
  });
  form.Show();
  SendMessageA(form.OkButton.Handle(), BM_CLICK, 0, 0);
  // After the join the content can be read without a race.
  answerer.join();
  ASSERT_TRUE(found);
  // The exception text has no full stop; the box adds it.
  EXPECT_EQ("Fehler im Ereignis.", content.Text);
  // Every error box has the one caption, whatever the application's title.
  EXPECT_EQ("Fehler", content.Caption);
}

}  // namespace
