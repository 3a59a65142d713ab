// TNewDirectoryListBox.
#include <algorithm>

#include "common/errors.h"
#include "common/pathtext.h"
#include "common/widepath.h"
#include "controls/currentdir.h"
#include "controls/newfctrl.h"
#include "controls/textheight.h"

namespace {

// Every folder but a root lists "." and ".."; the ancestors in the list already serve for going
// up.
bool IsSubdirectory(DWORD attributes, const std::string& name) {
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) && name != "." && name != "..";
}

// The names of the subdirectories of directory, without "." and "..". A name that the code page
// cannot hold is listed by its short name; one without a short name cannot be opened by the
// code-page functions and is left out.
std::vector<std::string> SubdirectoryNames(const std::string& directory) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW wideEntry;
  const HANDLE wideFind = FindFirstFileW(WidePath(AppendBackslash(directory) + "*.*").c_str(), &wideEntry);
  if (wideFind != INVALID_HANDLE_VALUE) {
    do {
      std::string name;
      // The short name is the second choice. The continue goes to the loop condition, so the next
      // entry is still fetched.
      if (!TryCodePageText(wideEntry.cFileName, name))
        if (!TryCodePageText(wideEntry.cAlternateFileName, name) || name.empty()) continue;
      if (IsSubdirectory(wideEntry.dwFileAttributes, name)) names.push_back(name);
    } while (FindNextFileW(wideFind, &wideEntry));
    FindClose(wideFind);
    return names;
  }
  // Only a system without the wide function goes on to the code-page search; any other error, such
  // as a folder that cannot be read, gives an empty list.
  if (GetLastError() != ERROR_CALL_NOT_IMPLEMENTED) return names;
  // The Windows 95 family: only the code page.
  WIN32_FIND_DATAA entry;
  const HANDLE find = FindFirstFileA((AppendBackslash(directory) + "*.*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = entry.cFileName;
    if (IsSubdirectory(entry.dwFileAttributes, name)) names.push_back(name);
  } while (FindNextFileA(find, &entry));
  FindClose(find);
  return names;
}

}  // namespace

// Starts at the process's current directory. The bitmap names stand in the order of FolderKind,
// because an item's kind is used as the index of its picture.
TNewDirectoryListBox::TNewDirectoryListBox(TWinParent& parent, const char* name, Bounds bounds)
    : TListBox(parent, name, bounds, lbOwnerDrawFixed),
      directory_(CurrentDirectory()),
      bitmaps_({"NFC_CLOSEDFOLDER", "NFC_OPENFOLDER", "NFC_CURRENTFOLDER"}) {
  UpdateItemHeight();
  ReadDirectories();
}

TNewDirectoryListBox::~TNewDirectoryListBox() {
  // The combo box points back at this list, so that pointer must be cleared before the list goes
  // away.
  if (driveCombo_) driveCombo_->dirList_ = nullptr;
}

// At least 15 pixels, even with a small font.
void TNewDirectoryListBox::UpdateItemHeight() { SetItemHeight(std::max(FontCellHeight(Font()), 15)); }

// Rebuilds the items from the control itself, where ReadDirectories stored each kind as item data.
std::vector<DirItem> TNewDirectoryListBox::Items() const {
  std::vector<DirItem> items;
  const int count = Count();
  items.reserve(static_cast<size_t>(count));
  for (int index = 0; index < count; ++index)
    items.push_back({Item(index), static_cast<FolderKind>(ItemData(index))});
  return items;
}

// Refills the list from directory_ and the disk without firing OnChange. Each way out needs its
// own EndUpdate to match BeginUpdate.
void TNewDirectoryListBox::ReadDirectories() {
  BeginUpdate();
  try {
    Clear();
    const std::string root = DrivePartOf(directory_) + "\\";
    DWORD flags = 0;
    // When the volume gives no information, as with an empty drive, the list stays cleared and the
    // case flags keep their former values.
    if (!GetVolumeInformationA(root.c_str(), nullptr, 0, nullptr, nullptr, &flags, nullptr, 0)) {
      EndUpdate();
      return;
    }
    preserveCase_ = (flags & (FS_CASE_IS_PRESERVED | FS_CASE_SENSITIVE)) != 0;
    caseSensitive_ = (flags & FS_CASE_SENSITIVE) != 0;
    int selection = -1;
    // The root and ancestors must come first, since ItemPath finds an ancestor by its index. For
    // C:\Windows\System they take 0 to 2, item 2 is selected and the subdirectories start at 3.
    for (const DirItem& item : PathItems(directory_, selection)) Add(item.name, item.kind);
    for (const DirItem& item : SubdirectoryItems(SubdirectoryNames(directory_))) Add(item.name, item.kind);
    EndUpdate();
    SetItemIndex(selection);
  } catch (...) {
    EndUpdate();
    throw;
  }
}

// The qualifier picks the free function; without it the name would mean this member.
std::string TNewDirectoryListBox::ItemPath(int index) const { return ::ItemPath(directory_, Items(), index); }

void TNewDirectoryListBox::Change() {
  if (dirLabel_) dirLabel_->SetCaption(directory_);
  if (OnChange) OnChange();
}

// Moves to the drive's own current directory. A null drive stands for a network path and leaves
// directory_ alone, because a share has no letter to change to.
void TNewDirectoryListBox::DriveChange(char drive) {
  const char current = directory_.empty() ? '\0' : directory_[0];
  if (UpperLetter(drive) == UpperLetter(current)) return;
  if (drive != '\0') {
    try {
      ChangeCurrentDirectory(std::string(1, drive) + ":");
    } catch (const EInOutError& error) {
      // Raised again with the same code, and before directory_ is touched, so the list still
      // matches its directory.
      throw EInOutError(error.Code(), Format("Auf das Laufwerk %c: kann nicht zugegriffen werden.\r\n\r\n%s",
                                            UpperLetter(drive), error.Message().c_str()));
    }
    directory_ = CurrentDirectory();
  }
  // During SetDirectory only directory_ moves; ChangeDirectory then reads the list and reports the
  // change once, not twice.
  if (!inSetDir_) {
    ReadDirectories();
    Change();
  }
}

// Resolves the path first, so one that does not exist raises before anything here changes. The
// drive is moved next, then the directory on it. On a volume that ignores case, "c:\windows" while
// at C:\Windows does nothing.
void TNewDirectoryListBox::SetDirectory(const std::string& path) {
  if (path.empty() || SameDirectory(path, directory_, caseSensitive_)) return;
  const TSplitPath split = SplitDirectoryPath(path);
  inSetDir_ = true;
  try {
    if (split.drive != (directory_.empty() ? '\0' : directory_[0])) {
      // With a combo box attached the change goes through it, so that it shows the same drive.
      if (driveCombo_)
        driveCombo_->SetDrive(split.drive);
      else
        DriveChange(split.drive);
    }
  } catch (...) {
    // The flag must be cleared on failure too, or later drive changes would no longer refresh the
    // list.
    inSetDir_ = false;
    throw;
  }
  inSetDir_ = false;
  ChangeDirectory(split.dirPart);
}

// dirPart may lack a drive letter, so the process is first put back on the drive of directory_. If
// the second change raises, directory_ and the list keep their old state.
void TNewDirectoryListBox::ChangeDirectory(const std::string& dirPart) {
  TryChangeCurrentDirectory(directory_);
  ChangeCurrentDirectory(dirPart);
  // Ask the system instead of joining strings, so directory_ holds the full path.
  directory_ = CurrentDirectory();
  ReadDirectories();
  Change();
}

void TNewDirectoryListBox::OpenSelected() {
  const int index = ItemIndex();
  if (index < 0) return;
  // Take the path now: a successful SetDirectory refills the list, and the index would then mean
  // another item.
  const std::string path = ItemPath(index);
  try {
    SetDirectory(path);
  } catch (const EInOutError& error) {
    // The folder may have gone since the list was read: show the list as it is now.
    ReadDirectories();
    throw EInOutError(error.Code(), Format("Das Verzeichnis \"%s\" kann nicht geöffnet werden.\r\n\r\n%s",
                                           path.c_str(), error.Message().c_str()));
  }
}

// Gives the picture's and the text's left edge, relative to the item. With 16-pixel pictures in
// C:\Windows\System, the current folder at index 2 has its picture at 12 and its text at 32; a
// subdirectory has 16 and 36.
TNewDirectoryListBox::TItemLayout TNewDirectoryListBox::ItemLayout(int index) {
  const auto kind = static_cast<FolderKind>(ItemData(index));
  const int indent = ItemIndent(directory_, index, kind);
  return {indent, indent + bitmaps_.Width(kind, Color()) + 4, DisplayCase(Item(index), preserveCase_, caseSensitive_)};
}

void TNewDirectoryListBox::DrawItem(TOwnerDrawState& state) {
  TCanvas& canvas = state.canvas;
  canvas.FillRect(state.rect, state.selected ? clHighlight : Color());
  const TItemLayout layout = ItemLayout(state.index);
  const int kind = static_cast<int>(ItemData(state.index));
  // Without a picture only the text is drawn, still indented by the substitute width. Otherwise
  // the picture is centred vertically: 16 pixels high in an item of 20, it begins 2 below the top.
  if (const TBitmap* picture = bitmaps_.Get(kind, state.selected, Color()))
    canvas.Draw(state.rect.left + layout.bitmapLeft,
                (state.rect.top + state.rect.bottom - picture->Height()) / 2, *picture);
  canvas.SetFont(Font());
  canvas.SetTextColor(state.selected ? clHighlightText : Font().Color());
  canvas.SetTransparentText(true);
  RECT textRect = state.rect;
  textRect.left += layout.textLeft;
  // DT_NOPREFIX keeps an "&" in a folder name from being taken as an underline mark.
  canvas.DrawText(layout.text, textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

bool TNewDirectoryListBox::Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (message == WM_COMMAND && HIWORD(wParam) == LBN_DBLCLK) {
    // Open first, so the handler already sees the new directory; if opening raises, the handler is
    // not called.
    OpenSelected();
    if (OnDblClick) OnDblClick();
    return true;
  }
  return TListBox::Notify(message, wParam, lParam, result);
}

LRESULT TNewDirectoryListBox::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE: {
      // Enter opens the selected entry rather than pressing the form's default button.
      const auto* pending = reinterpret_cast<const MSG*>(lParam);
      LRESULT code = TListBox::WndProc(message, wParam, lParam);
      // lParam is null when the query is not about a particular message. Only Enter is claimed, so
      // other keys keep the base class's answer.
      if (pending && pending->message == WM_KEYDOWN && pending->wParam == VK_RETURN) code |= DLGC_WANTMESSAGE;
      return code;
    }
    case WM_KEYDOWN:
      if (wParam == VK_RETURN) {
        OpenSelected();
        return 0;
      }
      break;
    case WM_SETFONT: {
      // The base class must take the new font first, because the item height is measured from it.
      const LRESULT result = TListBox::WndProc(message, wParam, lParam);
      UpdateItemHeight();
      return result;
    }
    default:
      break;
  }
  return TListBox::WndProc(message, wParam, lParam);
}
