/*
 * Runs a top-level window whose properties live in fields until the window is needed. Setters
 * store the value and pass it on if the window exists; CreateHandle, called by the first Handle,
 * builds the window from the stored values. WindowProc links window and object during creation,
 * hands control notifications to their controls and gives the rest to WndProc, which deals with
 * closing, focus, painting and palettes. ShowModal runs a message loop of its own until
 * modalResult_ is set, which Close does for a modal form instead of hiding it.
 */
#include "ui/form.h"

#include "common/errors.h"
#include "ui/application.h"
#include "ui/paintscope.h"
#include "ui/threadwindows.h"
#include "ui/windowclass.h"

namespace {

constexpr char FormClassName[] = "OmbrelForm";

// With these flags SetWindowPos changes just the stacking order; the zero position and size passed
// with them are ignored.
constexpr UINT PlaceOnly = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;

bool Usable(TControl* control) {
  // IsWindowVisible also looks at the parents, so a button on a hidden page does not count as
  // usable.
  return control && IsWindowVisible(control->Handle()) && IsWindowEnabled(control->Handle());
}

}  // namespace

TForm::TForm(TBorderStyle borderStyle) : borderStyle_(borderStyle) { Application.AddForm(this); }

TForm::~TForm() {
  Application.RemoveForm(this);
  if (handle_) {
    SetWindowLongPtrA(handle_, GWLP_USERDATA, 0);  // no messages reach the half-destroyed object
    ClearWindowName(handle_, nameAtom_);
    DestroyWindow(handle_);
  }
}

TForm* TForm::FromHandle(HWND window) {
  // The class is compared before the user data is read, because windows of other classes may keep
  // something else there. The thread test excludes forms of the same class in another process,
  // where the pointer would mean nothing here.
  char className[32] = {};
  if (!window || !GetClassNameA(window, className, sizeof className) || lstrcmpA(className, FormClassName) != 0)
    return nullptr;
  if (GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId()) return nullptr;
  return reinterpret_cast<TForm*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

HWND TForm::Handle() {
  if (!handle_) CreateHandle();
  return handle_;
}

HWND TForm::OwnerWindow() { return Application.Handle(); }

void TForm::CreateHandle() {
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA windowClass{};
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.lpszClassName = FormClassName;
  EnsureWindowClass(windowClass);
  DWORD exStyle = WS_EX_CONTROLPARENT | (formStyle_ == fsStayOnTop ? WS_EX_TOPMOST : 0);
  DWORD style = WS_CLIPCHILDREN;
  if (borderStyle_ == bsDialog) {
    style |= WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    exStyle |= WS_EX_DLGMODALFRAME;
  } else {
    style |= WS_OVERLAPPEDWINDOW;
  }
  // The style has no WS_VISIBLE: showing is left to Show, which centres or maximises the form.
  if (!enabled_) style |= WS_DISABLED;
  // WindowProc stores the handle on WM_NCCREATE, before the first message that may need it.
  CreateWindowExA(exStyle, FormClassName, caption_.c_str(), style, bounds_.left, bounds_.top, bounds_.right,
                  bounds_.bottom, OwnerWindow(), nullptr, instance, this);
  // handle_ is tested rather than the call's result: WindowProc sets it on WM_NCCREATE and clears
  // it on WM_NCDESTROY, so it is null again if creation fails midway.
  if (!handle_) throw Exception("Error creating window");
  if (!name_.empty()) nameAtom_ = SetWindowName(handle_, name_);
  SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Handle()), FALSE);
  if (visible_) Show();
}

void TForm::SetName(const std::string& name) {
  name_ = name;
  if (handle_) {
    ClearWindowName(handle_, nameAtom_);
    nameAtom_ = SetWindowName(handle_, name_);
  }
}

void TForm::SetCaption(const std::string& caption) {
  caption_ = caption;
  if (handle_) SetWindowTextA(handle_, caption_.c_str());
}

void TForm::SetBounds(int left, int top, int width, int height) {
  // The right and bottom fields of bounds_ hold width and height: {10, 20, 300, 200} is a window
  // 300 wide and 200 high at (10, 20). CreateHandle passes them on in that sense.
  bounds_ = {left, top, width, height};
  if (handle_) MoveWindow(handle_, left, top, width, height, TRUE);
}

void TForm::SetClientSize(int width, int height) {
  // Creates the window if needed, as its real styles decide how much the frame adds. If the frame
  // takes 4 pixels at the sides and bottom and 23 at the top, a client area of 300 by 200 gives
  // {-4, -23, 304, 204}, a window of 308 by 227.
  const HWND window = Handle();
  RECT rect{0, 0, width, height};
  AdjustWindowRectEx(&rect, static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)));
  RECT now{};
  GetWindowRect(window, &now);
  SetBounds(now.left, now.top, rect.right - rect.left, rect.bottom - rect.top);
}

RECT TForm::ClientRect() {
  RECT rect{};
  GetClientRect(Handle(), &rect);
  return rect;
}

int TForm::Width() {
  RECT rect{};
  GetWindowRect(Handle(), &rect);
  return rect.right - rect.left;
}

int TForm::Height() {
  RECT rect{};
  GetWindowRect(Handle(), &rect);
  return rect.bottom - rect.top;
}

void TForm::SetColor(TColor color) {
  color_ = color;
  if (handle_) Invalidate();
}

void TForm::SetFormStyle(TFormStyle style) {
  formStyle_ = style;
  if (handle_) SetWindowPos(handle_, style == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, PlaceOnly);
}

// Once the window exists its own state counts, since EnableWindow can be called on it without
// going through SetEnabled.
bool TForm::Enabled() const { return handle_ ? IsWindowEnabled(handle_) != FALSE : enabled_; }

void TForm::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (handle_) EnableWindow(handle_, enabled);
}

bool TForm::Visible() const { return handle_ ? IsWindowVisible(handle_) != FALSE : visible_; }

void TForm::Show() {
  // Determined before Handle, which may create the window and, with visible_ now set, call Show
  // from inside CreateHandle. A form that is already on screen is not centred again.
  const bool firstShow = !handle_ || !IsWindowVisible(handle_);
  visible_ = true;
  const HWND window = Handle();
  if (firstShow && position_ == poScreenCenter) {
    RECT rect{};
    GetWindowRect(window, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    SetBounds((GetSystemMetrics(SM_CXSCREEN) - width) / 2, (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height);
  }
  // Showing activates the window and puts it in front; the activation may show other windows
  // (owned ones) that must stay in front of it.
  ShowWindow(window, maximized_ ? SW_SHOWMAXIMIZED : SW_SHOW);
}

void TForm::Hide() {
  visible_ = false;
  if (handle_) ShowWindow(handle_, SW_HIDE);
}

void TForm::Invalidate() {
  if (handle_) InvalidateRect(handle_, nullptr, TRUE);
}

void TForm::Update() {
  if (handle_) UpdateWindow(handle_);
}

bool TForm::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(canClose);
  return canClose;
}

// A refused close query leaves the form as it is. Closing the main form ends the application;
// another form is merely hidden, so its object and window stay and it can be shown again.
void TForm::Close() {
  if (modal_) {
    modalResult_ = mrCancel;  // ShowModal asks the close query
    return;
  }
  if (!CloseQuery()) return;
  if (OnClose) OnClose();
  if (Application.MainForm() == this)
    Application.Terminate();
  else
    Hide();
}

int TForm::ShowModal() {
  if (Visible() || modal_) throw Exception("Cannot make a visible window modal");
  // Noted before the form is shown, because showing changes the active window.
  const HWND active = GetActiveWindow();
  modalResult_ = mrNone;
  modal_ = true;
  try {
    // Ends with the try block, so it is gone before Hide runs, both after a normal end and after
    // an exception.
    DisabledThreadWindows disabled(Handle());
    Show();
    while (modalResult_ == mrNone) {
      Application.HandleMessage();
      // Termination ends the loop without a close query. Otherwise a result set by a handler
      // counts only if the query agrees; a refusal resets it to mrNone and the loop goes on.
      if (Application.Terminated())
        modalResult_ = mrCancel;
      else if (modalResult_ != mrNone && !CloseQuery())
        modalResult_ = mrNone;
    }
  } catch (...) {
    modal_ = false;
    Hide();
    throw;
  }
  modal_ = false;
  Hide();
  if (active && IsWindow(active)) SetActiveWindow(active);
  return modalResult_;
}

void TForm::SetActiveControl(TControl* control) {
  // Remembered even when the form is inactive or has no window yet; Activated then applies it.
  // Null makes the next activation pick the first tab stop.
  focused_ = control ? control->Handle() : nullptr;
  if (control && handle_ && GetActiveWindow() == handle_) control->SetFocus();
}

void TForm::Activated(bool active) {
  if (!active) {
    const HWND focus = GetFocus();
    // Keeps the control that had the focus, so that returning to the form restores it. If it has
    // since been hidden, disabled or destroyed, the first tab stop gets the focus, or the form
    // itself when there is none.
    if (focus && IsChild(handle_, focus)) focused_ = focus;
    return;
  }
  if (focused_ && IsWindow(focused_) && IsWindowVisible(focused_) && IsWindowEnabled(focused_)) {
    SetFocus(focused_);
  } else if (HWND first = GetNextDlgTabItem(handle_, nullptr, FALSE)) {
    SetFocus(first);
  } else {
    SetFocus(handle_);
  }
  if (OnActivate) OnActivate();
}

// The dialog manager's focus moves (WM_NEXTDLGCTL): to the given control when lParam is set, else
// to the next or previous tab stop. A label's mnemonic arrives as a move to the label followed by
// a move onwards, which goes to the label's focus control when it has one.
void TForm::MoveDialogFocus(WPARAM wParam, LPARAM lParam) {
  const HWND focus = GetFocus();
  HWND target = nullptr;
  if (LOWORD(lParam)) {
    target = reinterpret_cast<HWND>(wParam);
  } else if (TControl* control = TControl::FromHandle(focus); control && control->MnemonicTarget()) {
    target = control->MnemonicTarget()->Handle();
  } else {
    // A nonzero wParam asks for the previous stop. When the focus lies outside the form, the
    // search starts from null and finds an end of the tab order.
    target = GetNextDlgTabItem(handle_, focus && IsChild(handle_, focus) ? focus : nullptr, wParam != 0);
  }
  if (!target) return;
  SetFocus(target);
  // Controls that report support for selection, such as edits, get their whole text selected, as
  // in a system dialog.
  if (SendMessageA(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageA(target, EM_SETSEL, 0, -1);
}

void TForm::PressButton(TButton* button) {
  if (Usable(button)) button->Click();
}

void TForm::RealizeOwnPalette(bool force) {
  const HPALETTE palette = GetPalette();
  if (!palette) return;
  const HDC dc = GetDC(handle_);
  const HPALETTE old = SelectPalette(dc, palette, FALSE);
  // RealizePalette returns how many entries were mapped anew; with 0 the picture is still right
  // and is repainted only when forced. The old palette is put back before the DC is released.
  if (RealizePalette(dc) != 0 || force) InvalidateRect(handle_, nullptr, TRUE);
  SelectPalette(dc, old, TRUE);
  ReleaseDC(handle_, dc);
}

LRESULT TForm::DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(handle_, message, wParam, lParam);
}

// Cases that return have finished the message; those that break go on to the default procedure.
// Messages without a case are offered to the control they concern first.
LRESULT TForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  switch (message) {
    case WM_CLOSE:
      Close();
      return 0;
    case WM_COMMAND:
      // A command with lParam 0 comes from no control: the dialog manager sends IDOK for Enter and
      // IDCANCEL for Escape. It is consumed even if the button is missing or unusable.
      if (lParam == 0 && LOWORD(wParam) == IDOK) {
        PressButton(defaultButton_);
        return 0;
      }
      if (lParam == 0 && LOWORD(wParam) == IDCANCEL) {
        PressButton(cancelButton_);
        return 0;
      }
      break;
    case WM_NEXTDLGCTL:
      MoveDialogFocus(wParam, lParam);
      return 0;
    case DM_GETDEFID:
      // Tells the dialog manager which button Enter presses; 0 means none.
      if (Usable(defaultButton_)) return MAKELONG(defaultButton_->ControlId(), DC_HASDEFID);
      return 0;
    case WM_ACTIVATE:
      Activated(LOWORD(wParam) != WA_INACTIVE);
      return 0;
    case WM_SETFOCUS:
      // The form window itself got the focus, so it passes it on to the remembered control.
      if (focused_ && IsWindow(focused_) && IsWindowVisible(focused_)) SetFocus(focused_);
      return 0;
    case WM_SHOWWINDOW:
      // lParam is 0 when ShowWindow caused the change; it is nonzero when the owner was minimised
      // or restored, which does not count as showing.
      if (wParam && lParam == 0 && OnShow) OnShow();
      break;
    case WM_ERASEBKGND: {
      // The window class has no background brush, so the form fills its area here; 1 reports that
      // as done.
      TCanvas canvas(reinterpret_cast<HDC>(wParam));
      canvas.FillRect(ClientRect(), color_);
      return 1;
    }
    case WM_PAINT:
      if (OnPaint) {
        const TPaintScope paint(handle_);
        TCanvas canvas(paint.DC());
        OnPaint(canvas);
        return 0;
      }
      break;
    case WM_SIZE:
      if (OnResize) OnResize();
      break;
    case WM_KEYDOWN:
      if (OnKeyDown) {
        WORD key = static_cast<WORD>(wParam);
        OnKeyDown(key);
        // A handler that sets the key to 0 has used it up, and the default procedure does not see
        // it.
        if (key == 0) return 0;
      }
      break;
    case WM_SYSCOMMAND:
      // Minimising the main form minimises the application, as a click on its button would.
      if ((wParam & 0xFFF0) == SC_MINIMIZE && Application.MainForm() == this) {
        Application.Minimize();
        return 0;
      }
      break;
    case WM_QUERYNEWPALETTE:
      if (GetPalette()) {
        RealizeOwnPalette(true);
        return TRUE;
      }
      break;
    case WM_PALETTECHANGED:
      // The form's own change is skipped; realizing again in answer to it could set off an endless
      // series of these messages.
      if (reinterpret_cast<HWND>(wParam) != handle_) RealizeOwnPalette(false);
      break;
    default:
      if (ReflectToControl(handle_, message, wParam, lParam, result)) return result;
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
  // Windows can send messages before WM_NCCREATE, when no form is linked yet; these get default
  // handling, as do those during the form's destructor.
  if (!form) return DefWindowProcA(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    // The last message a window gets. Unlinking both sides lets the object outlive its window, and
    // a later Handle call creates a new one.
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    form->handle_ = nullptr;
    return DefWindowProcA(window, message, wParam, lParam);
  }
  try {
    if (message == WM_COMMAND && lParam != 0) {
      // A control's notification: the control handles it.
      LRESULT result = 0;
      // When no control claims the notification, it goes on to the form's WndProc.
      if (ReflectToControl(window, message, wParam, lParam, result)) return result;
    }
    return form->WndProc(message, wParam, lParam);
  } catch (...) {
    Application.HandleException();
    return 0;
  }
}
