#include "ui/form.h"

#include "common/errors.h"
#include "ui/application.h"
#include "ui/windowclass.h"

namespace {

constexpr char FormClassName[] = "OmbrelForm";

constexpr UINT PlaceOnly = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;

}  // namespace

TForm::TForm() { Application.AddForm(this); }

TForm::~TForm() {
  Application.RemoveForm(this);
  if (handle_) {
    SetWindowLongPtrA(handle_, GWLP_USERDATA, 0);  // no messages reach the half-destroyed object
    DestroyWindow(handle_);
  }
}

HWND TForm::Handle() {
  if (!handle_) CreateHandle();
  return handle_;
}

void TForm::CreateHandle() {
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA windowClass{};
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = FormClassName;
  EnsureWindowClass(windowClass);
  const DWORD exStyle = formStyle_ == fsStayOnTop ? WS_EX_TOPMOST : 0;
  DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  if (!enabled_) style |= WS_DISABLED;
  // WindowProc stores the handle on WM_NCCREATE, before the first message that may need it.
  CreateWindowExA(exStyle, FormClassName, caption_.c_str(), style, bounds_.left, bounds_.top, bounds_.right,
                  bounds_.bottom, Application.Handle(), nullptr, instance, this);
  if (!handle_) throw Exception("Error creating window");
  if (visible_) ShowWindow(handle_, SW_SHOW);
}

void TForm::SetCaption(const std::string& caption) {
  caption_ = caption;
  if (handle_) SetWindowTextA(handle_, caption_.c_str());
}

void TForm::SetBounds(int left, int top, int width, int height) {
  bounds_ = {left, top, width, height};
  if (handle_) MoveWindow(handle_, left, top, width, height, TRUE);
}

void TForm::SetFormStyle(TFormStyle style) {
  formStyle_ = style;
  if (handle_) SetWindowPos(handle_, style == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, PlaceOnly);
}

bool TForm::Enabled() const { return handle_ ? IsWindowEnabled(handle_) != FALSE : enabled_; }

void TForm::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (handle_) EnableWindow(handle_, enabled);
}

bool TForm::Visible() const { return handle_ ? IsWindowVisible(handle_) != FALSE : visible_; }

void TForm::Show() {
  visible_ = true;
  ShowWindow(Handle(), SW_SHOW);
}

void TForm::Hide() {
  visible_ = false;
  if (handle_) ShowWindow(handle_, SW_HIDE);
}

LRESULT TForm::DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(handle_, message, wParam, lParam);
}

LRESULT TForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    Hide();
    return 0;
  }
  return DefaultHandler(message, wParam, lParam);
}

LRESULT CALLBACK TForm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* created = reinterpret_cast<TForm*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    created->handle_ = window;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
  }
  auto* form = reinterpret_cast<TForm*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (!form) return DefWindowProcA(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    form->handle_ = nullptr;
    return DefWindowProcA(window, message, wParam, lParam);
  }
  try {
    return form->WndProc(message, wParam, lParam);
  } catch (...) {
    Application.HandleException(std::current_exception());
    return 0;
  }
}
