/*
 * Wraps a child window in an object and routes its messages. The constructor creates the window,
 * stores the object's pointer as a window property and puts SubclassProc in front of the class's
 * own procedure. From then on a message goes from SubclassProc through FromHandle to the virtual
 * WndProc, which first offers a child's notification to that child with ReflectToControl and
 * otherwise calls the saved procedure through DefaultHandler. The destructor undoes these steps
 * before it destroys the window, so the property and the procedure must be set and removed
 * together.
 */
#include "ui/control.h"

#include "common/errors.h"
#include "common/widepath.h"
#include "ui/application.h"
#include "ui/windowclass.h"

namespace {

constexpr char ObjectProperty[] = "OmbrelObject";

// Control identifiers: unique in the process, clear of IDOK and IDCANCEL.
int NextControlId() {
  // The first control gets 100, the next 101; an id is not given back when its control is
  // destroyed.
  static int next = 100;
  return next++;
}

}  // namespace

ATOM SetWindowName(HWND window, const std::string& name) {
  // The global atom is counted by the system, so each successful call needs one ClearWindowName
  // with the returned atom. When the atom cannot be made the result is 0 and the window gets no
  // name property; ClearWindowName accepts that 0.
  const ATOM atom = GlobalAddAtomA(name.c_str());
  if (atom) SetPropA(window, TControl::NameProperty, reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(atom)));
  return atom;
}

void ClearWindowName(HWND window, ATOM atom) {
  if (window) RemovePropA(window, TControl::NameProperty);
  if (atom) GlobalDeleteAtom(atom);
}

const char* TControl::OwnClass(const char* className, bool erase) {
  WNDCLASSA windowClass{};
  windowClass.style = CS_DBLCLKS;
  // The class itself does nothing beyond the defaults; what a control of our own draws or handles
  // comes from its WndProc, once the constructor has subclassed the window.
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  // Windows takes a system colour index plus one in place of a brush, so that index 0 differs from
  // null. With null the background is not erased, and the control has to cover its whole area
  // itself.
  windowClass.hbrBackground = erase ? reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1) : nullptr;
  windowClass.lpszClassName = className;
  EnsureWindowClass(windowClass);
  return className;
}

// The font is a copy of the parent's, with a GDI handle of its own, so later changes to the
// parent's font do not reach this control. Messages sent during window creation go to the class
// procedure, as the subclass is installed only afterwards.
TControl::TControl(TWinParent& parent, const char* name, const char* className, DWORD style, DWORD exStyle,
                   Bounds bounds, const char* caption, bool unicode)
    : parent_(parent), name_(name), id_(NextControlId()), font_(parent.Font()) {
  const HMENU id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_));
  if (unicode)
    handle_ = CreateWindowExW(exStyle, WidePath(className).c_str(), WidePath(caption).c_str(),
                              style | WS_CHILD, bounds.left, bounds.top, bounds.width, bounds.height, parent.Handle(),
                              id, GetModuleHandleA(nullptr), nullptr);
  else
    handle_ = CreateWindowExA(exStyle, className, caption, style | WS_CHILD, bounds.left, bounds.top,
                              bounds.width, bounds.height, parent.Handle(), id, GetModuleHandleA(nullptr), nullptr);
  if (!handle_) throw Exception("Error creating window");
  nameAtom_ = SetWindowName(handle_, name_);
  // Must precede the subclassing: SubclassProc finds the object through this property and would
  // otherwise fall back to DefWindowProc, bypassing the class's procedure.
  SetPropA(handle_, ObjectProperty, this);
  // Subclassed through the procedure of the window's own kind, so its messages keep their texts.
  const LONG_PTR subclass = reinterpret_cast<LONG_PTR>(&TControl::SubclassProc);
  classProc_ = reinterpret_cast<WNDPROC>(unicode ? SetWindowLongPtrW(handle_, GWLP_WNDPROC, subclass)
                                                 : SetWindowLongPtrA(handle_, GWLP_WNDPROC, subclass));
  // Already passes through SubclassProc, but reaches TControl::WndProc even for a derived control,
  // whose part of the object is not built yet.
  SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Handle()), FALSE);
}

TControl::~TControl() {
  if (handle_) {
    // The property goes first and the class procedure is put back next, so the messages
    // DestroyWindow sends no longer reach this object. The brush and font_ are freed after the
    // window that may use them.
    RemovePropA(handle_, ObjectProperty);
    if (IsWindowUnicode(handle_))
      SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(classProc_));
    else
      SetWindowLongPtrA(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(classProc_));
    ClearWindowName(handle_, nameAtom_);
    DestroyWindow(handle_);
  }
  if (brush_) DeleteObject(brush_);
}

TControl* TControl::FromHandle(HWND window) {
  return window ? static_cast<TControl*>(GetPropA(window, ObjectProperty)) : nullptr;
}

std::string TControl::Caption() const {
  // One more than the length leaves room for the terminator. The reported length can exceed the
  // real one, so the text is cut to the count actually copied: for "OK" the buffer holds 3 and the
  // result 2.
  std::string text(static_cast<size_t>(GetWindowTextLengthA(handle_)) + 1, '\0');
  text.resize(static_cast<size_t>(GetWindowTextA(handle_, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::wstring TControl::WideCaption() const {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(handle_)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(handle_, text.data(), static_cast<int>(text.size()))));
  return text;
}

void TControl::SetCaption(const char* caption) {
  if (!SetWindowTextA(handle_, caption)) throw Exception("Text exceeds memo capacity");
}

// Reads the control's own style bit, so a control on a hidden notebook page still counts as
// visible, unlike with IsWindowVisible.
bool TControl::Visible() const { return (GetWindowLongA(handle_, GWL_STYLE) & WS_VISIBLE) != 0; }

void TControl::SetVisible(bool visible) {
  if (visible == Visible()) return;
  // A control that loses its visibility while it has the focus hands the focus to its form.
  if (!visible && (GetFocus() == handle_ || IsChild(handle_, GetFocus()))) ::SetFocus(RootWindowOf(handle_));
  // SW_SHOWNA shows the control without activating it.
  ShowWindow(handle_, visible ? SW_SHOWNA : SW_HIDE);
}

bool TControl::Enabled() const { return IsWindowEnabled(handle_) != FALSE; }

void TControl::SetEnabled(bool enabled) {
  EnableWindow(handle_, enabled);
  Invalidate();
}

void TControl::SetBounds(int left, int top, int width, int height) { MoveWindow(handle_, left, top, width, height, TRUE); }

RECT TControl::ClientRect() const {
  RECT rect{};
  GetClientRect(handle_, &rect);
  return rect;
}

int TControl::Width() const {
  // The window rectangle includes borders, so this can be more than the width of ClientRect.
  RECT rect{};
  GetWindowRect(handle_, &rect);
  return rect.right - rect.left;
}

int TControl::Height() const {
  RECT rect{};
  GetWindowRect(handle_, &rect);
  return rect.bottom - rect.top;
}

void TControl::SetFocus() { ::SetFocus(handle_); }

bool TControl::Focused() const { return GetFocus() == handle_; }

void TControl::SetFont(const TFont& font) {
  font_ = font;
  SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Handle()), TRUE);
}

void TControl::SetColor(TColor color) {
  color_ = color;
  Invalidate();
}

void TControl::Invalidate() { InvalidateRect(handle_, nullptr, TRUE); }

void TControl::Update() { UpdateWindow(handle_); }

// Returns a brush the control owns and reuses until its colour changes; callers must not delete
// it. The test for a null brush is needed because brushColor_ starts at 0, which equals clBlack.
// The text background of dc is set to the same colour, so text does not stand on patches of
// another.
HBRUSH TControl::BackgroundBrush(HDC dc) {
  if (!brush_ || brushColor_ != color_) {
    if (brush_) DeleteObject(brush_);
    brush_ = CreateSolidBrush(ColorToGDI(color_));
    brushColor_ = color_;
  }
  SetBkColor(dc, ColorToGDI(color_));
  return brush_;
}

bool TControl::Notify(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

LRESULT TControl::DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam) {
  if (IsWindowUnicode(handle_)) return CallWindowProcW(classProc_, handle_, message, wParam, lParam);
  return CallWindowProcA(classProc_, handle_, message, wParam, lParam);
}

// A control can be a parent too, as a notebook page is, so notifications from its children are
// offered to them first.
LRESULT TControl::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (ReflectToControl(handle_, message, wParam, lParam, result)) return result;
  return DefaultHandler(message, wParam, lParam);
}

LRESULT CALLBACK TControl::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  TControl* control = FromHandle(window);
  if (!control)
    return IsWindowUnicode(window) ? DefWindowProcW(window, message, wParam, lParam)
                                   : DefWindowProcA(window, message, wParam, lParam);
  try {
    return control->WndProc(message, wParam, lParam);
  } catch (...) {
    // An exception must not unwind through the system code that called this procedure; the failed
    // message is answered with 0.
    Application.HandleException();
    return 0;
  }
}

bool ReflectToControl(HWND parent, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  HWND child = nullptr;
  switch (message) {
    case WM_COMMAND:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      // A menu or dialog-key command has 0 here, which gives a null child and so the result false.
      child = reinterpret_cast<HWND>(lParam);
      break;
    case WM_DRAWITEM:
      child = reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->hwndItem;
      break;
    case WM_MEASUREITEM:
      // This message carries no window handle, only the control's id, so the lookup relies on ids
      // being unique among the parent's children.
      child = GetDlgItem(parent, static_cast<int>(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->CtlID));
      break;
    default:
      return false;
  }
  TControl* control = TControl::FromHandle(child);
  return control && control->Notify(message, wParam, lParam, result);
}

HWND RootWindowOf(HWND window) {
  // The style is tested before each step because GetParent returns the owner of a popup window;
  // without the test, a dialog would yield its owner instead of itself.
  while (window && (GetWindowLongA(window, GWL_STYLE) & WS_CHILD)) {
    const HWND parent = GetParent(window);
    if (!parent) break;
    window = parent;
  }
  return window;
}
