// Controls: child windows that belong to a form or to a container control (a notebook page, a
// panel). Each keeps the name it has in its form's definition, readable from outside the process
// as the window property "OmbrelName" (a global atom), so that tests can find it.
//
// Standard controls are the system's window classes, subclassed; the others are classes of our
// own. Notifications the system sends to a parent (commands, owner drawing, colours) are passed
// back to the control they concern (ReflectToControl), so each control handles its own events.
// No exception leaves a window procedure: errors go to Application.HandleException.
#pragma once

#include <windows.h>

#include <string>

#include "ui/color.h"
#include "ui/font.h"

class TControl;

// The top-level window that holds window: itself, or the first of its parents that is no child
// window. (GetAncestor does this from Windows 98 and NT 4.0 SP4 on; the Windows 95 and NT 3.51
// this program also runs on lack it.)
HWND RootWindowOf(HWND window);

// Whatever can hold controls: forms and container controls.
class TWinParent {
public:
  virtual HWND Handle() = 0;
  virtual TFont& Font() = 0;

protected:
  // Never destroyed through this type.
  ~TWinParent() = default;
};

class TControl : public TWinParent {
public:
  struct Bounds {
    int left, top, width, height;
  };

  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  HWND Handle() override { return handle_; }
  HWND Handle() const noexcept { return handle_; }
  TFont& Font() override { return font_; }
  const std::string& Name() const noexcept { return name_; }
  TWinParent& Parent() const noexcept { return parent_; }

  std::string Caption() const;
  void SetCaption(const char* caption);
  void SetCaption(const std::string& caption) { SetCaption(caption.c_str()); }
  // The text as the window keeps it: for a unicode window with every character as typed.
  std::wstring WideCaption() const;
  bool Visible() const;
  void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  bool Enabled() const;
  void SetEnabled(bool enabled);
  void SetBounds(int left, int top, int width, int height);
  RECT ClientRect() const;
  int Width() const;
  int Height() const;
  void SetFocus();
  bool Focused() const;
  void SetFont(const TFont& font);
  TColor Color() const noexcept { return color_; }
  void SetColor(TColor color);
  void Invalidate();
  void Update();
  int ControlId() const noexcept { return id_; }

  // The control whose window this is; null for windows that are not ours.
  static TControl* FromHandle(HWND window);
  // Window property that carries the name.
  static constexpr char NameProperty[] = "OmbrelName";

  // Where the mnemonic of this control's caption sends the focus; null to go on in the tab order.
  virtual TControl* MnemonicTarget() const noexcept { return nullptr; }
  // Whether this is one of a group of radio buttons, of which checking one unchecks the others.
  virtual bool IsRadioButton() const noexcept { return false; }

  // Handles a notification of the parent about this control; true when handled.
  virtual bool Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

protected:
  // Creates the window at once; className is a system class or one registered by RegisterClass.
  // A unicode window keeps its text in UTF-16, so that characters the code page cannot hold are
  // neither replaced nor lost while the user types them; its text in the code page is still what
  // Caption gives and SetCaption takes.
  TControl(TWinParent& parent, const char* name, const char* className, DWORD style, DWORD exStyle,
           Bounds bounds, const char* caption = "", bool unicode = false);
  // Controls are members of their form or container, destroyed as what they are: no destructor
  // of theirs is virtual, so none needs a second, deleting copy for each class.
  ~TControl();

  // One message of the control's window; the base passes it to the class's own procedure.
  virtual LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam);
  // Stores a property that the control's drawing shows, repainting when it changed.
  template <typename T>
  void SetDrawnProperty(T& field, const T& value) {
    if (field == value) return;
    field = value;
    Invalidate();
  }
  // The brush for the control's background when it has a colour of its own (edits, lists).
  HBRUSH BackgroundBrush(HDC dc);

  // Registers a window class of our own (once) and returns its name; its windows erase their
  // background with the button-face colour when `erase` is set and paint nothing else by themselves.
  static const char* OwnClass(const char* className, bool erase);

private:
  static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  TWinParent& parent_;
  std::string name_;
  HWND handle_ = nullptr;
  WNDPROC classProc_ = nullptr;
  ATOM nameAtom_ = 0;
  int id_ = 0;
  TFont font_;
  TColor color_ = clBtnFace;
  HBRUSH brush_ = nullptr;
  TColor brushColor_ = 0;
};

// Passes a parent's notification (WM_COMMAND from a control, WM_DRAWITEM, WM_MEASUREITEM,
// WM_CTLCOLOR*) to the control it concerns. True when the control handled it.
bool ReflectToControl(HWND parent, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

// Names a top-level window the same way as the controls; returns the atom to delete later.
ATOM SetWindowName(HWND window, const std::string& name);
void ClearWindowName(HWND window, ATOM atom);
