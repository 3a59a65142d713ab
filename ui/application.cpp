/*
 * Keeps one zero-sized window for the whole program and runs the thread's message loop. Run
 * repeats HandleMessage, which takes messages through ProcessMessage; those for the application
 * window arrive in WindowProc, pass the hooks in WndProc and then reach the switch or the system's
 * default. An exception on that way is caught in WindowProc and reported by HandleException. The
 * loop ends through terminated_, set when WM_QUIT is taken from the queue, even if a nested
 * ProcessMessages takes it.
 */
#include "ui/application.h"

#include <algorithm>

#include "common/errors.h"
#include "ui/errortext.h"
#include "ui/form.h"
#include "ui/threadwindows.h"
#include "ui/windowclass.h"

TApplication Application;

namespace {

constexpr char ApplicationClassName[] = "OmbrelApplication";

}  // namespace

TApplication::~TApplication() {
  if (handle_) DestroyWindow(handle_);
}

void TApplication::SetTitle(const std::string& title) {
  title_ = title;
  if (handle_) SetWindowTextA(handle_, title_.c_str());
}

HWND TApplication::Handle() {
  if (handle_) return handle_;
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconA(instance, "MAINICON");
  windowClass.lpszClassName = ApplicationClassName;
  EnsureWindowClass(windowClass);
  handle_ = CreateWindowExA(0, ApplicationClassName, title_.c_str(),
                            WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                            GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0,
                            nullptr, nullptr, instance, nullptr);
  if (!handle_) throw Exception("Error creating window");
  return handle_;
}

LRESULT CALLBACK TApplication::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_NCCREATE comes while CreateWindowExA is still running, so the handle is stored here for
  // WndProc to see the creation messages; anything earlier goes to the system's default.
  if (!Application.handle_ && message == WM_NCCREATE) Application.handle_ = window;
  if (window != Application.handle_) return DefWindowProcA(window, message, wParam, lParam);
  try {
    return Application.WndProc(message, wParam, lParam);
  } catch (...) {
    // HandleException rethrows the current exception to sort it, so the call must stay inside this
    // catch; no exception may unwind through the system code that called the window procedure.
    Application.HandleException();
    return 0;
  }
}

LRESULT TApplication::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A hook may remove itself or others while it runs: iterate over a copy.
  const auto hooks = hooks_;
  // Hooks run in the order they were added, and the first to return true keeps the message from
  // the rest. One removed meanwhile still gets this message from the copy.
  for (const auto& [id, hook] : hooks) {
    LRESULT result = 0;
    if (hook(message, wParam, lParam, result)) return result;
  }
  switch (message) {
    case WM_ACTIVATEAPP:
      if (wParam && OnActivate) OnActivate();
      break;
    case WM_SYSCOMMAND:
      // The system uses the low four bits itself: 0xF023 still counts as SC_MINIMIZE, 0xF020.
      switch (wParam & 0xFFF0) {
        case SC_MINIMIZE:
          Minimize();
          return 0;
        case SC_RESTORE:
          Restore();
          return 0;
        case SC_CLOSE:
          if (mainForm_) mainForm_->Close();
          return 0;
      }
      break;
    case WM_CLOSE:
      // Closing is left to the main form; the default handling would destroy the application
      // window, so it is not reached.
      if (mainForm_) mainForm_->Close();
      return 0;
  }
  return DefWindowProcA(handle_, message, wParam, lParam);
}

bool TApplication::ProcessMessage() {
  // Taken in UTF-16: a typed character reaches a unicode edit as typed, where the code page's
  // form of the message would already have replaced it; the system converts it for our other
  // windows.
  MSG message;
  if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) return false;
  if (message.message == WM_QUIT) {
    terminated_ = true;
    return true;
  }
  // The keyboard interface of dialogs (Tab, Enter, Escape) for forms with controls.
  const HWND root = message.hwnd ? RootWindowOf(message.hwnd) : nullptr;
  TForm* form = TForm::FromHandle(root);
  // IsDialogMessageW has already processed the message when it returns true; dispatching it again
  // would handle it twice.
  if (form && form->DialogKeys() && IsDialogMessageW(root, &message)) return true;
  TranslateMessage(&message);
  DispatchMessageW(&message);
  return true;
}

void TApplication::ProcessMessages() {
  while (ProcessMessage()) {
  }
}

void TApplication::HandleMessage() {
  // The message that ends the wait is not dispatched here but by the next call, so callers need a
  // loop.
  if (!ProcessMessage()) WaitMessage();
}

void TApplication::Run(TForm& mainForm, bool show) {
  mainForm_ = &mainForm;
  if (show) {
    ShowWindow(Handle(), SW_SHOWNOACTIVATE);
    mainForm.Show();
  }
  while (!terminated_) HandleMessage();
  mainForm_ = nullptr;
}

void TApplication::Terminate() { PostQuitMessage(0); }

bool TApplication::Minimized() { return IsIconic(Handle()) != FALSE; }

void TApplication::Minimize() {
  // A second pass would clear the list while the forms are hidden, and Restore would then show
  // none of them.
  if (Minimized()) return;
  // The forms that the application window owns directly go with it; forms owned by those are
  // the business of their owner (the application's hook).
  hiddenByMinimize_.clear();
  for (TForm* form : forms_) {
    if (!form->HandleAllocated() || !IsWindowVisible(form->Handle())) continue;
    if (GetWindow(form->Handle(), GW_OWNER) != handle_) continue;
    hiddenByMinimize_.push_back(form->Handle());
    ShowWindow(form->Handle(), SW_HIDE);
  }
  ShowWindow(Handle(), SW_MINIMIZE);
}

void TApplication::Restore() {
  if (!Minimized()) return;
  ShowWindow(Handle(), SW_RESTORE);
  for (HWND window : hiddenByMinimize_)
    if (IsWindow(window)) ShowWindow(window, SW_SHOW);
  hiddenByMinimize_.clear();
  if (mainForm_ && mainForm_->HandleAllocated()) SetForegroundWindow(mainForm_->Handle());
  if (OnRestore) OnRestore();
}

void TApplication::HookMainWindow(int id, THook hook) { hooks_.emplace_back(id, std::move(hook)); }

void TApplication::UnhookMainWindow(int id) noexcept {
  hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [id](const auto& entry) { return entry.first == id; }),
               hooks_.end());
}

void TApplication::HandleException() noexcept {
  try {
    std::string message;
    try {
      throw;
    } catch (const EAbort&) {
      return;
    } catch (...) {
      message = AppendFullStop(CurrentExceptionMessage());
    }
    if (OnErrorMessage && OnErrorMessage(message)) return;
    MessageBox(message.c_str(), ErrorCaption, MB_OK | MB_ICONSTOP);
  } catch (...) {
    // Reporting failed (no memory, no window); there is nobody left to tell.
  }
}

int TApplication::MessageBox(const char* text, const char* caption, UINT flags) {
  const HWND owner = Handle();
  const HWND active = GetActiveWindow();
  int answer;
  {
    // The inner block ends before SetActiveWindow, so the windows are enabled again by the time
    // the previous one is activated.
    DisabledThreadWindows disabled(owner);
    answer = ::MessageBoxA(owner, text, caption, flags);
  }
  if (active && IsWindow(active)) SetActiveWindow(active);
  return answer;
}

void TApplication::RemoveForm(TForm* form) noexcept {
  forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
  // Close commands and Restore would otherwise reach a form that is gone.
  if (mainForm_ == form) mainForm_ = nullptr;
}
