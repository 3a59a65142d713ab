// The base of every form: a top-level window owned by the application window. The window is
// created on first use of Handle(); until then the properties are only remembered.
// Derived forms extend WndProc (calling the base for what they do not handle); no exception ever
// leaves the window procedure: it goes to Application.HandleException.
#pragma once

#include <windows.h>

#include <string>

enum TFormStyle { fsNormal, fsStayOnTop };

class TForm {
public:
  TForm();
  virtual ~TForm();
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  HWND Handle();
  bool HandleAllocated() const noexcept { return handle_ != nullptr; }

  std::string Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  void SetBounds(int left, int top, int width, int height);

  TFormStyle FormStyle() const noexcept { return formStyle_; }
  void SetFormStyle(TFormStyle style);

  bool Enabled() const;
  void SetEnabled(bool enabled);
  bool Visible() const;
  void Show();
  void Hide();

protected:
  // Handles one message of the form's window; the base does what the system does by default,
  // except that closing hides the form.
  virtual LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam);

private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void CreateHandle();

  HWND handle_ = nullptr;
  std::string caption_;
  RECT bounds_{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT};  // left, top, width, height
  TFormStyle formStyle_ = fsNormal;
  bool enabled_ = true;
  bool visible_ = false;
};
