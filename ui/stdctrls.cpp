/*
 * Wraps the Windows classes Static, Edit, ListBox, ComboBox and Button as controls whose items,
 * selection and check state live in the system window itself, so getters and setters are messages
 * to Handle() and nothing is cached here. What Windows reports to a control's parent (WM_COMMAND,
 * WM_DRAWITEM and the colour queries) is taken by Notify, which fires the events, puts any reply
 * into result and returns true when the message is dealt with. List and combo box share the
 * helpers at the top, which differ only in the message numbers passed in. Buttons also reach up to
 * their form, to register as default or cancel button and to set its modal result.
 */
#include "ui/stdctrls.h"

#include "common/errors.h"
#include "ui/form.h"

namespace {

// A read-only or disabled edit asks with WM_CTLCOLORSTATIC instead of WM_CTLCOLOREDIT, so the
// memo's colours depend on that case being in the list.
bool IsColorMessage(UINT message) {
  return message == WM_CTLCOLOREDIT || message == WM_CTLCOLORSTATIC || message == WM_CTLCOLORLISTBOX;
}

// The text of item `index` of a list (LB_GETTEXT...) or combo box (CB_GETLBTEXT...).
std::string ItemText(HWND window, UINT lengthMessage, UINT textMessage, int index) {
  // Both controls answer an index outside the list with -1, which becomes the exception here;
  // asking for item -1 when nothing is selected ends the same way.
  const LRESULT length = SendMessageA(window, lengthMessage, static_cast<WPARAM>(index), 0);
  if (length < 0) throw Exception("List index out of bounds (" + std::to_string(index) + ")");
  // The extra character takes the terminating null that the control writes: for "abc" the length
  // is 3, the buffer 4, and the resize below cuts it back to the 3 characters copied. The reported
  // length may exceed the real one, so the count returned by the copy decides.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  const LRESULT copied = SendMessageA(window, textMessage, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(copied < 0 ? 0 : static_cast<size_t>(copied));
  return text;
}

// Adds an item with its data to a list (LB_ADDSTRING, LB_SETITEMDATA) or combo box (CB_...).
int AddItem(HWND window, UINT addMessage, UINT dataMessage, const std::string& text, intptr_t data) {
  // Failure is -1 or, when memory runs out, -2, hence the test for any negative value. In a sorted
  // list the index is the place where the item landed, so the data must go to this index and not
  // to the last one.
  const auto index = static_cast<int>(SendMessageA(window, addMessage, 0, reinterpret_cast<LPARAM>(text.c_str())));
  if (index < 0) throw EOutOfMemory();
  SendMessageA(window, dataMessage, static_cast<WPARAM>(index), static_cast<LPARAM>(data));
  return index;
}

// The standard look of an owner-drawn item, used by list and combo box unless a derived class
// overrides DrawItem. DT_NOPREFIX keeps an ampersand in the text visible instead of turning it
// into an underline.
void DrawPlainItem(TOwnerDrawState& state, const std::string& text) {
  state.canvas.FillRect(state.rect, state.selected ? clHighlight : clWindow);
  state.canvas.SetTextColor(state.selected ? clHighlightText : clWindowText);
  state.canvas.SetTransparentText(true);
  RECT rect = state.rect;
  rect.left += 2;
  state.canvas.DrawText(text, rect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

// Fills `state` for a WM_DRAWITEM and calls draw with it.
template <typename Draw>
void OwnerDraw(LPARAM lParam, Draw draw) {
  // An empty list or a combo box without a selection sends the item number 0xFFFFFFFF, which
  // becomes -1 in the cast: there is no item to draw then, but the focus rectangle is still shown.
  // It comes last because the fill in draw would cover it.
  auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
  TCanvas canvas(item->hDC);
  TOwnerDrawState state{canvas, static_cast<int>(item->itemID), item->rcItem, (item->itemState & ODS_SELECTED) != 0};
  if (state.index >= 0) draw(state);
  if (item->itemState & ODS_FOCUS) DrawFocusRect(item->hDC, &item->rcItem);
}

}  // namespace

// ---- TLabel

TLabel::TLabel(TWinParent& parent, const char* name, Bounds bounds, bool wordWrap)
    : TControl(parent, name, "Static", WS_VISIBLE | (wordWrap ? SS_LEFT : SS_LEFTNOWORDWRAP), 0, bounds) {}

// ---- TEdit, TMemo

// An edit the user types into keeps what is typed as typed (a unicode window); the read-only memo
// shows only texts of the code page.
TEdit::TEdit(TWinParent& parent, const char* name, Bounds bounds)
    : TEdit(parent, name, bounds, ES_AUTOHSCROLL, true) {}

TEdit::TEdit(TWinParent& parent, const char* name, Bounds bounds, DWORD style, bool unicode)
    : TControl(parent, name, "Edit", WS_VISIBLE | WS_TABSTOP | style, WS_EX_CLIENTEDGE, bounds, "", unicode) {
  SetColor(clWindow);
}

// The limit applies to typing and pasting; a text set by the program may be longer. A length of 0
// means the control's own maximum, not an empty edit.
void TEdit::SetMaxLength(int length) { SendMessageA(Handle(), EM_LIMITTEXT, static_cast<WPARAM>(length), 0); }

void TEdit::SelectAll() { SendMessageA(Handle(), EM_SETSEL, 0, -1); }

bool TEdit::Notify(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
  // A single-line edit also sends EN_CHANGE when its text is replaced with WM_SETTEXT, so handlers
  // must expect changes that no user typed. Other notifications of the edit are left unhandled.
  if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE) {
    if (OnChange) OnChange();
    return true;
  }
  if (IsColorMessage(message)) {
    // The reply is the brush for the background; the text colour has to be set on the device
    // context here, since answering the message replaces the default handling that would choose
    // it.
    result = reinterpret_cast<LRESULT>(BackgroundBrush(reinterpret_cast<HDC>(wParam)));
    SetTextColor(reinterpret_cast<HDC>(wParam), ColorToGDI(Enabled() ? clWindowText : SystemColor(COLOR_GRAYTEXT)));
    return true;
  }
  return false;
}

TMemo::TMemo(TWinParent& parent, const char* name, Bounds bounds)
    : TEdit(parent, name, bounds, ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL, false) {}

LRESULT TMemo::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A multi-line edit normally claims all keys. Clearing just these three bits leaves the others,
  // such as DLGC_WANTARROWS, so the arrow keys still move through the text.
  if (message == WM_GETDLGCODE) {
    // Keys the form uses (Tab, Enter, Escape) stay with the form.
    return DefaultHandler(message, wParam, lParam) & ~(DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTMESSAGE);
  }
  return TEdit::WndProc(message, wParam, lParam);
}

// ---- TListBox

TListBox::TListBox(TWinParent& parent, const char* name, Bounds bounds, TListStyle style, bool sorted)
    : TControl(parent, name, "ListBox",
               WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_HASSTRINGS |
                   (sorted ? LBS_SORT : 0) | (style == lbOwnerDrawFixed ? LBS_OWNERDRAWFIXED : 0),
               WS_EX_CLIENTEDGE, bounds) {
  SetColor(clWindow);
}

int TListBox::Count() const { return static_cast<int>(SendMessageA(Handle(), LB_GETCOUNT, 0, 0)); }

std::string TListBox::Item(int index) const { return ItemText(Handle(), LB_GETTEXTLEN, LB_GETTEXT, index); }

// Unlike Item, this raises nothing for a bad index: it returns -1, which cannot be told from a
// stored -1.
intptr_t TListBox::ItemData(int index) const {
  return static_cast<intptr_t>(SendMessageA(Handle(), LB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

int TListBox::Add(const std::string& text, intptr_t data) {
  return AddItem(Handle(), LB_ADDSTRING, LB_SETITEMDATA, text, data);
}

void TListBox::Clear() { SendMessageA(Handle(), LB_RESETCONTENT, 0, 0); }

void TListBox::SetText(const std::string& text) {
  BeginUpdate();
  try {
    Clear();
    // CR LF counts as one break, and so does a lone CR or LF. "a\r\n\r\nb" gives "a", then an
    // empty item (start and end are both 3), then "b". A break at the very end adds no empty item,
    // and an empty text leaves the list empty.
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find_first_of("\r\n", start);
      if (end == std::string::npos) end = text.size();
      Add(text.substr(start, end - start));
      start = end;
      if (start < text.size() && text[start] == '\r') ++start;
      if (start < text.size() && text[start] == '\n') ++start;
    }
  } catch (...) {
    // Add can raise, and without this the list would stay frozen with redrawing off.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

int TListBox::ItemIndex() const { return static_cast<int>(SendMessageA(Handle(), LB_GETCURSEL, 0, 0)); }

// An index of -1 removes the selection. The message causes no LBN_SELCHANGE, so OnClick stays
// silent for changes made by the program.
void TListBox::SetItemIndex(int index) { SendMessageA(Handle(), LB_SETCURSEL, static_cast<WPARAM>(index), 0); }

void TListBox::SetItemHeight(int height) { SendMessageA(Handle(), LB_SETITEMHEIGHT, 0, MAKELPARAM(height, 0)); }

int TListBox::ItemHeight() const { return static_cast<int>(SendMessageA(Handle(), LB_GETITEMHEIGHT, 0, 0)); }

// The redraw flag is not counted: a SetText between BeginUpdate and EndUpdate switches drawing on
// again when it finishes.
void TListBox::BeginUpdate() { SendMessageA(Handle(), WM_SETREDRAW, FALSE, 0); }

void TListBox::EndUpdate() {
  // Switching the flag on does not repaint what changed meanwhile, hence the Invalidate.
  SendMessageA(Handle(), WM_SETREDRAW, TRUE, 0);
  Invalidate();
}

void TListBox::DrawItem(TOwnerDrawState& state) { DrawPlainItem(state, Item(state.index)); }

bool TListBox::Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (message == WM_COMMAND) {
    // These two codes arrive only because the constructor sets LBS_NOTIFY. Other codes are taken
    // as handled without an event.
    if (HIWORD(wParam) == LBN_SELCHANGE && OnClick) OnClick();
    if (HIWORD(wParam) == LBN_DBLCLK && OnDblClick) OnDblClick();
    return true;
  }
  if (message == WM_DRAWITEM) {
    OwnerDraw(lParam, [this](TOwnerDrawState& state) { DrawItem(state); });
    result = TRUE;
    return true;
  }
  if (IsColorMessage(message)) {
    result = reinterpret_cast<LRESULT>(BackgroundBrush(reinterpret_cast<HDC>(wParam)));
    return true;
  }
  return false;
}

// ---- TComboBox

TComboBox::TComboBox(TWinParent& parent, const char* name, Bounds bounds, TComboStyle style)
    : TControl(parent, name, "ComboBox",
               WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_HASSTRINGS |
                   (style == csOwnerDrawFixed ? CBS_OWNERDRAWFIXED : 0),
               0, {bounds.left, bounds.top, bounds.width, bounds.height + 200}) {
  // The height given to the base covers the field and the dropped list together: a bounds.height
  // of 21 makes a window of 221, which leaves room for the list to open.
  SetColor(clWindow);
}

int TComboBox::Count() const { return static_cast<int>(SendMessageA(Handle(), CB_GETCOUNT, 0, 0)); }

std::string TComboBox::Item(int index) const { return ItemText(Handle(), CB_GETLBTEXTLEN, CB_GETLBTEXT, index); }

intptr_t TComboBox::ItemData(int index) const {
  return static_cast<intptr_t>(SendMessageA(Handle(), CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

int TComboBox::Add(const std::string& text, intptr_t data) {
  return AddItem(Handle(), CB_ADDSTRING, CB_SETITEMDATA, text, data);
}

void TComboBox::Clear() { SendMessageA(Handle(), CB_RESETCONTENT, 0, 0); }

int TComboBox::ItemIndex() const { return static_cast<int>(SendMessageA(Handle(), CB_GETCURSEL, 0, 0)); }

void TComboBox::SetItemIndex(int index) { SendMessageA(Handle(), CB_SETCURSEL, static_cast<WPARAM>(index), 0); }

void TComboBox::SetItemHeight(int height) {
  SendMessageA(Handle(), CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), height);  // the selection field
  SendMessageA(Handle(), CB_SETITEMHEIGHT, 0, height);                        // the list's items
}

void TComboBox::DrawItem(TOwnerDrawState& state) { DrawPlainItem(state, Item(state.index)); }

bool TComboBox::Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (message == WM_COMMAND) {
    if (HIWORD(wParam) == CBN_SELCHANGE && OnChange) OnChange();
    return true;
  }
  if (message == WM_DRAWITEM) {
    // In the owner-drawn style the closed field is drawn through here as well as the items of the
    // list.
    OwnerDraw(lParam, [this](TOwnerDrawState& state) { DrawItem(state); });
    result = TRUE;
    return true;
  }
  if (IsColorMessage(message)) {
    result = reinterpret_cast<LRESULT>(BackgroundBrush(reinterpret_cast<HDC>(wParam)));
    return true;
  }
  return false;
}

// ---- TCheckBox, TRadioButton

TCheckBox::TCheckBox(TWinParent& parent, const char* name, Bounds bounds, const char* caption)
    : TCheckBox(parent, name, bounds, caption, BS_AUTOCHECKBOX) {}

TCheckBox::TCheckBox(TWinParent& parent, const char* name, Bounds bounds, const char* caption,
                     DWORD style)
    : TControl(parent, name, "Button", WS_VISIBLE | WS_TABSTOP | style, 0, bounds, caption) {}

bool TCheckBox::Checked() const { return SendMessageA(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void TCheckBox::SetChecked(bool checked) {
  // Setting the present state again fires nothing. BM_SETCHECK sends no BN_CLICKED, so the event
  // is called by hand below, after the change: a handler reads the new state from Checked(), as it
  // does after a user's click.
  if (checked == Checked()) return;
  SendMessageA(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  if (OnClick) OnClick();
}

bool TCheckBox::Notify(UINT message, WPARAM wParam, LPARAM, LRESULT&) {
  if (message != WM_COMMAND) return false;
  if (HIWORD(wParam) == BN_CLICKED && OnClick) OnClick();
  return true;
}

TRadioButton::TRadioButton(TWinParent& parent, const char* name, Bounds bounds, const char* caption)
    : TCheckBox(parent, name, bounds, caption, BS_AUTORADIOBUTTON) {}

void TRadioButton::SetChecked(bool checked) {
  if (checked) {
    // Windows clears the other radio buttons on a user's click but not on BM_SETCHECK, so it is
    // done here for all those with the same parent window. It comes before the base call so that
    // OnClick finds just this one checked; the cleared buttons fire no event.
    for (HWND sibling = GetWindow(GetParent(Handle()), GW_CHILD); sibling; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
      TControl* control = TControl::FromHandle(sibling);
      if (control && control != this && control->IsRadioButton()) SendMessageA(sibling, BM_SETCHECK, BST_UNCHECKED, 0);
    }
  }
  TCheckBox::SetChecked(checked);
}

// ---- TButton

TButton::TButton(TWinParent& parent, const char* name, Bounds bounds, const char* caption)
    : TControl(parent, name, "Button", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, bounds, caption) {}

// Looked up at each call instead of stored; raises when the root window belongs to no form.
TForm& TButton::Form() const {
  TForm* form = TForm::FromHandle(RootWindowOf(Handle()));
  if (!form) throw Exception("Control '" + Name() + "' has no parent window");
  return *form;
}

void TButton::SetDefault(bool isDefault) {
  // The form's pointer decides which button Enter presses; the style message below changes only
  // the look.
  Form().SetDefaultButton(isDefault ? this : nullptr);
  SendMessageA(Handle(), BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void TButton::SetCancel(bool isCancel) { Form().SetCancelButton(isCancel ? this : nullptr); }

void TButton::Click() {
  // Set before OnClick, so that the handler can read the form's result or replace it.
  if (modalResult_ != mrNone) Form().SetModalResult(modalResult_);
  if (OnClick) OnClick();
}

bool TButton::Notify(UINT message, WPARAM wParam, LPARAM, LRESULT&) {
  if (message != WM_COMMAND) return false;
  if (HIWORD(wParam) == BN_CLICKED) Click();
  return true;
}
