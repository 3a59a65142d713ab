// The standard controls of the forms: label, edit, memo, list box, combo box, check box, radio
// button and button. Each fires its events as the forms name them (OnClick, OnChange, ...);
// an event can be detached by assigning an empty function and attached again later.
#pragma once

#include <cstdint>
#include <string>

#include "common/callback.h"
#include "ui/canvas.h"
#include "ui/control.h"

class TForm;

class TLabel : public TControl {
public:
  TLabel(TWinParent& parent, const char* name, Bounds bounds, bool wordWrap = true);
  // The control that the mnemonic of the caption ("&Pfad:") gives the focus to; without one, the
  // next control in the tab order gets it.
  TControl* FocusControl() const noexcept { return focusControl_; }
  void SetFocusControl(TControl* control) noexcept { focusControl_ = control; }
  TControl* MnemonicTarget() const noexcept override { return focusControl_; }

private:
  TControl* focusControl_ = nullptr;
};

class TEdit : public TControl {
public:
  TEdit(TWinParent& parent, const char* name, Bounds bounds);
  // The text in the code page; characters it cannot hold come out replaced, so a check that must
  // not judge a changed text looks at WideText first.
  std::string Text() const { return Caption(); }
  std::wstring WideText() const { return WideCaption(); }
  void SetText(const std::string& text) { SetCaption(text); }
  void SetMaxLength(int length);
  // Selects the whole text, so that typing replaces it.
  void SelectAll();
  Callback<void()> OnChange;
  bool Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

protected:
  TEdit(TWinParent& parent, const char* name, Bounds bounds, DWORD style, bool unicode);
};

// A read-only multi-line text with a vertical scroll bar; Enter and Escape go to the form's
// default and cancel buttons, Tab to the next control.
class TMemo : public TEdit {
public:
  TMemo(TWinParent& parent, const char* name, Bounds bounds);

protected:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// What an owner-drawn list item is drawn with.
struct TOwnerDrawState {
  TCanvas& canvas;
  int index;
  RECT rect;
  bool selected;
};

class TListBox : public TControl {
public:
  enum TListStyle { lbStandard, lbOwnerDrawFixed };
  TListBox(TWinParent& parent, const char* name, Bounds bounds, TListStyle style = lbStandard,
           bool sorted = false);

  int Count() const;
  std::string Item(int index) const;
  intptr_t ItemData(int index) const;
  // Adds an item (at its sorted place in a sorted list) and returns its index.
  int Add(const std::string& text, intptr_t data = 0);
  void Clear();
  // Replaces the items with the lines of text (separated by CR LF).
  void SetText(const std::string& text);
  int ItemIndex() const;
  void SetItemIndex(int index);
  void SetItemHeight(int height);
  int ItemHeight() const;
  // Suspends redrawing while many items change.
  void BeginUpdate();
  void EndUpdate();

  Callback<void()> OnClick;
  Callback<void()> OnDblClick;
  bool Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

protected:
  virtual void DrawItem(TOwnerDrawState& state);
};

class TComboBox : public TControl {
public:
  enum TComboStyle { csDropDownList, csOwnerDrawFixed };
  TComboBox(TWinParent& parent, const char* name, Bounds bounds, TComboStyle style = csDropDownList);

  int Count() const;
  std::string Item(int index) const;
  intptr_t ItemData(int index) const;
  int Add(const std::string& text, intptr_t data = 0);
  void Clear();
  int ItemIndex() const;
  void SetItemIndex(int index);
  void SetItemHeight(int height);

  // A choice of the user (not a change made by the program).
  Callback<void()> OnChange;
  bool Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

protected:
  virtual void DrawItem(TOwnerDrawState& state);
};

class TCheckBox : public TControl {
public:
  TCheckBox(TWinParent& parent, const char* name, Bounds bounds, const char* caption = "");
  bool Checked() const;
  // Changing the state fires OnClick, as a click would.
  void SetChecked(bool checked);
  Callback<void()> OnClick;
  bool Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

protected:
  TCheckBox(TWinParent& parent, const char* name, Bounds bounds, const char* caption, DWORD style);
};

// Selecting a radio button clears the other radio buttons of its container.
class TRadioButton : public TCheckBox {
public:
  TRadioButton(TWinParent& parent, const char* name, Bounds bounds, const char* caption = "");
  void SetChecked(bool checked);
  bool IsRadioButton() const noexcept override { return true; }
};

// Modal results of forms and buttons.
enum TModalResult : int { mrNone = 0, mrOk = IDOK, mrCancel = IDCANCEL, mrYes = IDYES, mrNo = IDNO };

class TButton : public TControl {
public:
  TButton(TWinParent& parent, const char* name, Bounds bounds, const char* caption = "");
  // The default button is pressed by Enter, the cancel button by Escape (on the whole form).
  void SetDefault(bool isDefault);
  void SetCancel(bool isCancel);
  void SetModalResult(TModalResult result) noexcept { modalResult_ = result; }
  // What a click does: the form's modal result when the button has one, then OnClick.
  void Click();
  Callback<void()> OnClick;
  bool Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
  TForm& Form() const;
  TModalResult modalResult_ = mrNone;
};
