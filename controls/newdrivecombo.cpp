// TNewDriveComboBox.
#include <algorithm>

#include "common/pathtext.h"
#include "controls/currentdir.h"
#include "controls/newfctrl.h"
#include "controls/textheight.h"
#include "system/syslibrary.h"

namespace {

// The volume label of root; empty when it cannot be read. A drive without a medium shows no
// critical-error box meanwhile.
std::string VolumeLabel(const std::string& root) {
  char label[MAX_PATH + 1] = {};
  const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS);
  const BOOL read = GetVolumeInformationA(root.c_str(), label, sizeof label, nullptr, nullptr, nullptr, nullptr, 0);
  SetErrorMode(oldMode);
  return read ? std::string(label) : std::string();
}

// The remote name of a connected network drive ("X:"); false when the network does not answer.
bool NetworkName(const std::string& drive, std::string& name) {
  static const auto getConnection = SystemFunction<decltype(&WNetGetConnectionA)>("mpr.dll", "WNetGetConnectionA");
  char buffer[MAX_PATH + 1] = {};
  DWORD size = sizeof buffer;
  if (!getConnection || getConnection(drive.c_str(), buffer, &size) != NO_ERROR) return false;
  name = buffer;
  return true;
}

}  // namespace

TNewDriveComboBox::TNewDriveComboBox(TWinParent& parent, const char* name, Bounds bounds)
    : TComboBox(parent, name, bounds, csOwnerDrawFixed),
      bitmaps_({"NFC_FLOPPY", "NFC_HARD", "NFC_NETWORK", "NFC_CDROM", "NFC_RAM"}) {
  // A current directory without a drive letter, such as a network path, gives 0 and so no selected
  // item.
  const std::string current = CurrentDirectory();
  drive_ = current.size() >= 2 && current[1] == ':' ? current[0] : '\0';
  UpdateItemHeight();
  ReadDrives();
  // Although drive_ already holds this letter, SetDrive goes on, because the freshly filled box
  // has no selected item; this also puts drive_ into the display case.
  SetDrive(drive_);
}

TNewDriveComboBox::~TNewDriveComboBox() {
  if (dirList_) dirList_->driveCombo_ = nullptr;
}

// Items are at least 16 pixels high: a font cell of 13 gives 16, one of 20 gives 20.
void TNewDriveComboBox::UpdateItemHeight() { SetItemHeight(std::max(FontCellHeight(Font()), 16)); }

void TNewDriveComboBox::SetDirList(TNewDirectoryListBox* list) {
  // The old link goes first, so that linking the same list again ends with both pointers set.
  if (dirList_) dirList_->driveCombo_ = nullptr;
  dirList_ = list;
  if (!list) return;
  // A list taken over from another box must be dropped there too, or that box's destructor would
  // later clear the link made here.
  if (list->driveCombo_ && list->driveCombo_ != this) list->driveCombo_->dirList_ = nullptr;
  list->driveCombo_ = this;
}

void TNewDriveComboBox::SetTextCase(TNewTextCase textCase) {
  if (textCase == textCase_) return;
  textCase_ = textCase;
  if (drive_) drive_ = textCase == tcLowerCase ? LowerLetter(drive_) : UpperLetter(drive_);
  ReadDrives();
  // Reselects without SetDrive, so that a mere change of case neither moves the linked list nor
  // fires OnChange.
  SelectDriveItem(drive_);
}

// Clearing drops the selection and nothing here restores it, so the constructor and SetTextCase
// select the drive again afterwards.
void TNewDriveComboBox::ReadDrives() {
  Clear();
  const DWORD drives = GetLogicalDrives();
  for (int number = 0; number < 26; ++number) {
    // Bit 0 stands for drive A: a mask of binary 1100 lists C and D.
    if (!(drives & (1u << number))) continue;
    const char letter = static_cast<char>((textCase_ == tcUpperCase ? 'A' : 'a') + number);
    const std::string root = std::string(1, letter) + ":\\";
    const UINT type = GetDriveTypeA(root.c_str());
    std::string label;
    // A network drive shows its remote name, or its volume label if that fails. Removable drives
    // are listed without reading a label, so their medium is not touched.
    if (type == DRIVE_REMOTE) {
      if (!NetworkName(std::string(1, UpperLetter(letter)) + ":", label)) label = VolumeLabel(root);
    } else if (type != DRIVE_REMOVABLE) {
      label = VolumeLabel(root);
    }
    Add(DriveItemText(letter, label, type == DRIVE_REMOVABLE, textCase_), DriveKindOfType(type));
  }
}

void TNewDriveComboBox::SelectDriveItem(char drive) {
  int found = -1;
  // For drive 0 the loop never runs, and index -1 then clears the selection.
  for (int index = 0; drive && index < Count() && found < 0; ++index) {
    const std::string text = Item(index);
    if (text.size() >= 2 && UpperLetter(text[0]) == UpperLetter(drive) && text[1] == ':') found = index;
  }
  SetItemIndex(found);
}

void TNewDriveComboBox::SetDrive(char drive) {
  // Both conditions are needed: with no item selected, even the current letter has to be
  // processed.
  if (ItemIndex() >= 0 && UpperLetter(drive) == UpperLetter(drive_)) return;
  const char old = drive_;
  try {
    // Set before the calls below, so that OnChange handlers already read the new letter from
    // Drive; the catch block undoes it if one of them throws.
    drive_ = textCase_ == tcLowerCase ? LowerLetter(drive) : UpperLetter(drive);
    SelectDriveItem(drive_);
    if (dirList_) dirList_->DriveChange(drive_);
    if (OnChange) OnChange();
  } catch (...) {
    drive_ = old;
    throw;
  }
}

int TNewDriveComboBox::TextLeft(int index) {
  return 4 + bitmaps_.Width(static_cast<int>(ItemData(index)), Color()) + 4;
}

void TNewDriveComboBox::DrawItem(TOwnerDrawState& state) {
  TCanvas& canvas = state.canvas;
  canvas.FillRect(state.rect, state.selected ? clHighlight : Color());
  const int kind = static_cast<int>(ItemData(state.index));
  // Centres the picture vertically: between top 32 and bottom 48, a height of 12 puts it at 34,
  // leaving 2 pixels on each side.
  if (const TBitmap* picture = bitmaps_.Get(kind, state.selected, Color()))
    canvas.Draw(state.rect.left + 4, (state.rect.top + state.rect.bottom - picture->Height()) / 2, *picture);
  canvas.SetFont(Font());
  canvas.SetTextColor(state.selected ? clHighlightText : Font().Color());
  canvas.SetTransparentText(true);
  RECT textRect = state.rect;
  textRect.left += TextLeft(state.index);
  canvas.DrawText(Item(state.index), textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

bool TNewDriveComboBox::Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE) {
    const int index = ItemIndex();
    if (index < 0) return true;
    try {
      // Relies on each item's text starting with its drive letter, as SelectDriveItem does too.
      SetDrive(Item(index)[0]);
    } catch (...) {
      // The box shows the drive that is still in use, as the directory list does.
      SelectDriveItem(drive_);
      throw;
    }
    return true;
  }
  return TComboBox::Notify(message, wParam, lParam, result);
}

LRESULT TNewDriveComboBox::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETFONT) {
    // The base class takes the new font first, because the item height is then measured from it.
    const LRESULT result = TComboBox::WndProc(message, wParam, lParam);
    UpdateItemHeight();
    return result;
  }
  return TComboBox::WndProc(message, wParam, lParam);
}
