/*
 * Lets the user pick a directory in one of two ways, chosen by IsWin4: the shell's browser or the
 * modal TSelDirForm. In the form, each change of the directory list is copied into DirEdit, and OK
 * returns that edit's text. Either way the caller's string is written only after a successful
 * choice.
 */
#include "wizard/seldir.h"

#include <shlobj.h>

#include "startup/winversion.h"

namespace {

constexpr char NextDiskPrompt[] = "Bitte geben Sie den Pfad der nächsten Diskette ein.";

// The shell's folder browser, starting at the desktop, offering file-system directories only.
bool BrowseForDirectory(std::string& directory, HWND owner) {
  IMalloc* allocator = nullptr;
  if (FAILED(SHGetMalloc(&allocator))) allocator = nullptr;
  char displayName[MAX_PATH] = {};
  BROWSEINFOA info{};
  info.hwndOwner = owner;
  info.pszDisplayName = displayName;
  info.lpszTitle = NextDiskPrompt;
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  const PIDLIST_ABSOLUTE items = SHBrowseForFolderA(&info);
  bool chosen = false;
  if (items) {
    char path[MAX_PATH] = {};
    // Fails for an item without a file-system path, which then counts as no choice.
    if (SHGetPathFromIDListA(items, path)) {
      directory = path;
      chosen = true;
    }
    // The item list belongs to the caller and must go back through the shell's allocator, before
    // that is released.
    if (allocator) allocator->Free(items);
  }
  if (allocator) allocator->Release();
  return chosen;
}

}  // namespace

TSelDirForm::TSelDirForm() : TForm(bsDialog), TSelDirFormLayout(static_cast<TForm&>(*this)) {
  DirList.OnChange = [this] { DirListChange(); };
  FormCreate();
}

void TSelDirForm::FormCreate() {
  SetCaption("Verzeichnisauswahl");
  SelectDirectoryLabel.SetCaption(NextDiskPrompt);
  OKButton.SetCaption("OK");
  CancelButton.SetCaption("Abbruch");
  DirEdit.SetText(DirList.Directory());
}

void TSelDirForm::DirListChange() { DirEdit.SetText(DirList.Directory()); }

bool ChooseDirectory(std::string& directory, HWND owner) {
  if (IsWin4) return BrowseForDirectory(directory, owner);
  TSelDirForm form;
  try {
    // Starts the list at the caller's directory, which may no longer exist.
    form.DirList.SetDirectory(directory);
  } catch (const std::exception&) {
    // The list stays at its start; the user picks from there.
  }
  if (form.ShowModal() != mrOk) return false;
  directory = form.DirEdit.Text();
  return true;
}
