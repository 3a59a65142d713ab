#include "ui/application.h"

#include <algorithm>
#include <new>

#include "common/errors.h"
#include "ui/errortext.h"
#include "ui/form.h"
#include "ui/windowclass.h"

TApplication Application;

namespace {

constexpr char ApplicationClassName[] = "OmbrelApplication";

LRESULT CALLBACK ApplicationWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

struct ThreadWindows {
  HWND except;
  std::vector<HWND> disabled;
};

BOOL CALLBACK DisableIfEnabled(HWND window, LPARAM param) {
  auto* windows = reinterpret_cast<ThreadWindows*>(param);
  if (window == windows->except || !IsWindowVisible(window) || !IsWindowEnabled(window)) return TRUE;
  try {
    windows->disabled.push_back(window);
  } catch (...) {
    return FALSE;  // out of memory: leave the rest enabled rather than lose track of them
  }
  EnableWindow(window, FALSE);
  return TRUE;
}

// Disables the thread's enabled top-level windows for its lifetime.
class DisabledThreadWindows {
public:
  explicit DisabledThreadWindows(HWND except) : windows_{except, {}} {
    EnumThreadWindows(GetCurrentThreadId(), DisableIfEnabled, reinterpret_cast<LPARAM>(&windows_));
  }
  ~DisabledThreadWindows() {
    for (HWND window : windows_.disabled)
      if (IsWindow(window)) EnableWindow(window, TRUE);
  }
  DisabledThreadWindows(const DisabledThreadWindows&) = delete;
  DisabledThreadWindows& operator=(const DisabledThreadWindows&) = delete;

private:
  ThreadWindows windows_;
};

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
  windowClass.lpfnWndProc = ApplicationWindowProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = ApplicationClassName;
  EnsureWindowClass(windowClass);
  handle_ = CreateWindowExA(0, ApplicationClassName, title_.c_str(),
                            WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                            GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0,
                            nullptr, nullptr, instance, nullptr);
  if (!handle_) throw Exception("Error creating window");
  return handle_;
}

bool TApplication::ProcessMessage() {
  MSG message;
  if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) return false;
  if (message.message == WM_QUIT) {
    terminated_ = true;
  } else {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return true;
}

void TApplication::ProcessMessages() {
  while (ProcessMessage()) {
  }
}

void TApplication::Run() {
  while (!terminated_) {
    if (!ProcessMessage()) WaitMessage();
  }
}

void TApplication::Terminate() { PostQuitMessage(0); }

void TApplication::HandleException(std::exception_ptr error) noexcept {
  if (!error) return;
  try {
    std::string message;
    try {
      std::rethrow_exception(error);
    } catch (const EAbort&) {
      return;
    } catch (const Exception& e) {
      message = e.Message();
    } catch (const std::bad_alloc&) {
      message = EOutOfMemory().Message();
    } catch (const std::exception& e) {
      message = e.what();
    } catch (...) {
      message = "Unknown exception";
    }
    MessageBox(AppendFullStop(message).c_str(), title_.c_str(), MB_OK | MB_ICONSTOP);
  } catch (...) {
    // Reporting failed (no memory, no window); there is nobody left to tell.
  }
}

int TApplication::MessageBox(const char* text, const char* caption, UINT flags) {
  const HWND owner = Handle();
  const HWND active = GetActiveWindow();
  int answer;
  {
    DisabledThreadWindows disabled(owner);
    answer = ::MessageBoxA(owner, text, caption, flags);
  }
  if (active && IsWindow(active)) SetActiveWindow(active);
  return answer;
}

void TApplication::RemoveForm(TForm* form) noexcept {
  forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
}
