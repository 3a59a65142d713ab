// The base of every form: a top-level window owned by the application window (or by the window
// OwnerWindow names), holding controls. The window is created on first use of Handle(); derived
// forms create their controls in their constructors, which creates it.
//
// Events are assigned as the forms' definitions name them (OnShow = FormShow, ...). Closing runs
// OnCloseQuery, then OnClose, then hides the form; closing the application's main form ends the
// application. Enter presses the default button and Escape the cancel button; Tab moves through
// the controls, and a label's mnemonic to its focus control. No exception leaves the window
// procedure: it goes to Application.HandleException.
#pragma once

#include <windows.h>

#include <string>

#include "common/callback.h"
#include "ui/canvas.h"
#include "ui/control.h"
#include "ui/stdctrls.h"

enum TFormStyle { fsNormal, fsStayOnTop };
enum TBorderStyle { bsSizeable, bsDialog };
enum TPosition { poDefault, poScreenCenter };

class TForm : public TWinParent {
public:
  explicit TForm(TBorderStyle borderStyle = bsSizeable);
  // Forms are destroyed as what they are (see TControl).
  ~TForm();
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  HWND Handle() override;
  bool HandleAllocated() const noexcept { return handle_ != nullptr; }
  TFont& Font() override { return font_; }
  // The form whose window this is; null for other windows.
  static TForm* FromHandle(HWND window);

  const std::string& Name() const noexcept { return name_; }
  void SetName(const std::string& name);
  std::string Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  void SetBounds(int left, int top, int width, int height);
  // Sizes the window so that its client area has this size.
  void SetClientSize(int width, int height);
  RECT ClientRect();
  int Width();
  int Height();
  void SetPosition(TPosition position) noexcept { position_ = position; }
  void SetMaximized(bool maximized) noexcept { maximized_ = maximized; }
  TColor Color() const noexcept { return color_; }
  void SetColor(TColor color);

  TFormStyle FormStyle() const noexcept { return formStyle_; }
  void SetFormStyle(TFormStyle style);

  bool Enabled() const;
  void SetEnabled(bool enabled);
  bool Visible() const;
  void Show();
  void Hide();
  void Invalidate();
  void Update();

  // Asks OnCloseQuery, then closes (see above). A modal form gets the modal result mrCancel,
  // which ShowModal puts to OnCloseQuery.
  void Close();
  bool CloseQuery();
  // Shows the form modally: every other window of the program is disabled until the form has a
  // modal result (a button with one was pressed, or the form was closed) that OnCloseQuery
  // accepts; returns that result. The query reads the result from ModalResult(); a refusal
  // clears it and the form stays.
  int ShowModal();
  void SetModalResult(int result) noexcept { modalResult_ = result; }
  int ModalResult() const noexcept { return modalResult_; }

  // The control that gets the focus whenever the form is activated.
  void SetActiveControl(TControl* control);
  void SetDefaultButton(TButton* button) noexcept { defaultButton_ = button; }
  void SetCancelButton(TButton* button) noexcept { cancelButton_ = button; }
  // Whether the keyboard interface of dialogs (Tab, Enter, Escape) applies; off for forms
  // without controls, which take every key themselves.
  void SetDialogKeys(bool on) noexcept { dialogKeys_ = on; }
  bool DialogKeys() const noexcept { return dialogKeys_; }

  // The palette the form's window realises; none by default.
  virtual HPALETTE GetPalette() { return nullptr; }

  Callback<void()> OnShow;
  Callback<void()> OnActivate;
  Callback<void(bool& canClose)> OnCloseQuery;
  Callback<void()> OnClose;
  Callback<void(TCanvas& canvas)> OnPaint;
  Callback<void()> OnResize;
  Callback<void(WORD& key)> OnKeyDown;

protected:
  // The window that owns the form's window.
  virtual HWND OwnerWindow();
  // Handles one message of the form's window; derived forms call the base for the rest.
  virtual LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam);

private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void CreateHandle();
  void Activated(bool active);
  void MoveDialogFocus(WPARAM wParam, LPARAM lParam);
  void PressButton(TButton* button);
  void RealizeOwnPalette(bool force);

  HWND handle_ = nullptr;
  ATOM nameAtom_ = 0;
  std::string name_;
  std::string caption_;
  RECT bounds_{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT};  // left, top, width, height
  TBorderStyle borderStyle_;
  TPosition position_ = poDefault;
  bool maximized_ = false;
  TColor color_ = clBtnFace;
  TFont font_;
  TFormStyle formStyle_ = fsNormal;
  bool enabled_ = true;
  bool visible_ = false;
  bool dialogKeys_ = true;
  bool modal_ = false;
  int modalResult_ = 0;
  HWND focused_ = nullptr;
  TButton* defaultButton_ = nullptr;
  TButton* cancelButton_ = nullptr;
};
