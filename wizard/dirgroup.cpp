// The directory and group pages of the wizard: their initial values, the interplay of the edits
// and lists, the list of existing groups, and the checks Next runs on them.
#include <windows.h>

#include "common/callback.h"
#include "common/msgbox.h"
#include "common/pathtext.h"
#include "common/switches.h"
#include "common/sysdirs.h"
#include "common/winplatform.h"
#include "startup/constants.h"
#include "startup/globals.h"
#include "system/dde.h"
#include "system/handles.h"
#include "wizard/checks.h"
#include "wizard/pagelogic.h"
#include "wizard/wizardform.h"

namespace {

// Detaches an event handler for the lifetime of the object, so that a change the program makes
// does not echo back; the handler returns also when an exception passes.
class TDetachedEvent {
public:
  explicit TDetachedEvent(Callback<void()>& event) : event_(event), saved_(std::move(event)) { event_ = nullptr; }
  ~TDetachedEvent() { event_ = std::move(saved_); }
  TDetachedEvent(const TDetachedEvent&) = delete;
  TDetachedEvent& operator=(const TDetachedEvent&) = delete;

private:
  Callback<void()>& event_;
  Callback<void()> saved_;
};

// Moves the directory list; false when the move failed (the list stays where it was).
bool TryMoveDirList(TNewDirectoryListBox& list, const std::string& path) {
  try {
    list.SetDirectory(path);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// The last component of a path: what follows its last "\" or ":".
std::string LastComponent(const std::string& path) { return path.substr(DirectoryPart(path).size()); }

// The checks' view of the system and of the message boxes.
class TSystemCheckHost : public CheckHost {
public:
  bool DriveFreeBytes(char driveLetter, uint64_t& freeBytes) override {
    return ::DriveFreeBytes(driveLetter, freeBytes);
  }
  bool IsDirectory(const std::string& path) override { return ::IsDirectory(path); }
  void ErrorBox(const std::string& text) override {
    BeforeBox();
    ModalBoxStr(text, "", BoxError, MB_OK);
  }
  bool QuestionBox(const std::string& caption, const std::string& text, bool yesIsDefault) override {
    BeforeBox();
    // Without windows the questions (create the directory, install into an existing one) go on.
    return ModalBoxStr(text, caption.c_str(), BoxQuestion, MB_YESNO | (yesIsDefault ? MB_DEFBUTTON1 : MB_DEFBUTTON2),
                       IDYES) == IDYES;
  }

protected:
  virtual void BeforeBox() {}
};

// The same for a page's edit: before a box is shown the edit gets the text as the check has
// normalised it so far, so the user sees what is being judged.
class TEditCheckHost : public TSystemCheckHost {
public:
  TEditCheckHost(TEdit& edit, const std::string& text) : edit_(edit), text_(text) {}
  void ShowText() {
    if (edit_.Text() != text_) edit_.SetText(text_);
  }

protected:
  void BeforeBox() override { ShowText(); }

private:
  TEdit& edit_;
  const std::string& text_;
};

// Shows which character of the edit's text the code page cannot hold, if any; false then. The
// check must not judge the replaced text the code page would give instead (an "O" for an Omega,
// a "?" for a Chinese character), and the edit keeps what the user typed.
bool CodePageHoldsEdit(TEdit& edit, bool group, CheckHost& host) {
  const std::wstring text = edit.WideText();
  size_t position = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    ++position;
    uint32_t codePoint = text[i];
    size_t units = 1;
    if (codePoint >= 0xD800 && codePoint < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      units = 2;
    }
    char converted[8];
    BOOL usedDefault = FALSE;
    const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data() + i, static_cast<int>(units),
                                      converted, sizeof converted, nullptr, &usedDefault);
    if (n <= 0 || usedDefault) {
      host.ErrorBox(UnusableCharText(group, codePoint, position));
      return false;
    }
    i += units - 1;
  }
  return true;
}

}  // namespace

bool DriveFreeBytes(char driveLetter, uint64_t& freeBytes) {
  const std::string root = std::string(1, driveLetter) + ":\\";
  DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
  // A drive without a medium must not bring up the system's critical-error box.
  const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS);
  const BOOL ok = GetDiskFreeSpaceA(root.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters);
  SetErrorMode(oldMode);
  if (!ok) return false;
  freeBytes = uint64_t{sectorsPerCluster} * bytesPerSector * freeClusters;
  return true;
}

namespace {

bool DirParamTaken() { return !DirParam.empty() && !(Loaded().Header.Flags & hfNoDirPage); }

}  // namespace

std::string InitialDirectory() {
  const DataHeader& header = Loaded().Header;
  if (!(header.Flags & hfUsesAppDir)) return WinDir;
  return DirParamTaken() ? DirParam : SubstituteConstants(header.DefaultAppDir.Text());
}

std::string InitialGroup() {
  const DataHeader& header = Loaded().Header;
  return !GroupParam.empty() && !(header.Flags & hfNoGroupPage) ? GroupParam : header.DefaultGroup.Text();
}

bool ChooseWithoutPages(std::string& dir, std::string& group) {
  dir = InitialDirectory();
  group = InitialGroup();
  const PageConditions conditions = CurrentPageConditions();
  TSystemCheckHost host;
  const DataHeader& header = Loaded().Header;
  if (!PageSkipped(PageSelectDir, conditions) &&
      !CheckDirectoryText(dir, ShellIsNew, BytesNeeded, (header.Flags & hfNoDirExistsWarning) != 0, host))
    return false;
  return PageSkipped(PageSelectGroup, conditions) || CheckGroupText(group, Switches.NoIcons, ShellIsNew, host);
}

void TWizardForm::InitializeDirectory() {
  if (!(Loaded().Header.Flags & hfUsesAppDir)) {
    DirEdit.SetText(InitialDirectory());
    return;
  }
  TryMoveDirList(DirList, "\\");
  TryMoveDirList(DirList, SystemDrive + "\\");

  // The list shows the nearest existing parent of the default directory.
  const std::string defaultDir = SubstituteConstants(Loaded().Header.DefaultAppDir.Text());
  std::string tried = defaultDir;
  for (;;) {
    const std::string parent = StripBackslashUnlessRoot(DirectoryPart(tried));
    if (parent.size() < 3) break;
    if (TryMoveDirList(DirList, parent) || parent == tried) break;
    tried = parent;
  }
  if (DirParamTaken() && TryMoveDirList(DirList, StripBackslashUnlessRoot(DirectoryPart(DirParam))))
    TryMoveDirList(DirList, DirParam);
  // Moves of the list rewrite DirEdit (DirListChange), so the edit is set after them.
  DirEdit.SetText(InitialDirectory());
}

void TWizardForm::InitializeGroup() { GroupEdit.SetText(InitialGroup()); }

// Choosing a folder proposes a directory of the default name inside it.
void TWizardForm::DirListChange() {
  DirEdit.SetText(AppendBackslash(DirList.Directory()) + LastComponent(Loaded().Header.DefaultAppDir.Text()));
}

// A typed name that matches a listed group selects it, without the list writing back.
void TWizardForm::GroupEditChange() {
  const std::string text = GroupEdit.Text();
  int match = -1;
  for (int index = 0, count = GroupList.Count(); index < count; ++index) {
    if (lstrcmpiA(GroupList.Item(index).c_str(), text.c_str()) == 0) {
      match = index;
      break;
    }
  }
  if (match == GroupList.ItemIndex()) return;
  TDetachedEvent detached(GroupList.OnClick);
  GroupList.SetItemIndex(match);
}

void TWizardForm::GroupListClick() {
  const int index = GroupList.ItemIndex();
  if (index < 0) return;
  TDetachedEvent detached(GroupEdit.OnChange);
  GroupEdit.SetText(GroupList.Item(index));
}

void TWizardForm::NoIconsCheckClick() {
  const bool groupWanted = !NoIconsCheck.Checked();
  const TColor color = groupWanted ? clWindow : clBtnFace;
  GroupEdit.SetEnabled(groupWanted);
  GroupEdit.SetColor(color);
  GroupList.SetEnabled(groupWanted);
  GroupList.SetColor(color);
  if (!groupWanted) GroupList.SetItemIndex(-1);
}

// Lists the existing groups: the folders of the Programs folder on the newer shell, the program
// manager's groups on the older one. Any failure leaves the list as far as it got; the user can
// still type a name.
void TWizardForm::LoadGroupList() {
  try {
    if (ShellIsNew) {
      EnsureShellFolders();
      const std::string& programs = CommonFolders[sfPrograms];
      if (programs.empty()) return;
      TFindHandle find(AppendBackslash(programs) + "*");
      if (!find.Found()) return;
      do {
        const WIN32_FIND_DATAA& entry = find.Data();
        const std::string name = entry.cFileName;
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != "." && name != "..") GroupList.Add(name);
      } while (find.Next());
    } else {
      TDDE dde;
      TDDEString progman(dde, "PROGMAN");
      TDDEString groups(dde, "GROUPS");
      TDDEConversation conversation(dde, progman.Get(), progman.Get());
      GroupList.SetText(RequestText(dde, conversation.Get(), groups.Get()));
    }
  } catch (...) {
  }
}

bool TWizardForm::CheckDirectory() {
  TSystemCheckHost plainHost;
  if (!CodePageHoldsEdit(DirEdit, false, plainHost)) return false;
  std::string text = DirEdit.Text();
  TEditCheckHost host(DirEdit, text);
  const DataHeader& header = Loaded().Header;
  const bool ok = CheckDirectoryText(text, ShellIsNew, BytesNeeded, (header.Flags & hfNoDirExistsWarning) != 0, host);
  host.ShowText();
  return ok;
}

bool TWizardForm::CheckGroup() {
  const bool noIcons = NoIconsCheck.Checked() || Switches.NoIcons;
  TSystemCheckHost plainHost;
  if (!noIcons && !CodePageHoldsEdit(GroupEdit, true, plainHost)) return false;
  std::string text = GroupEdit.Text();
  TEditCheckHost host(GroupEdit, text);
  const bool ok = CheckGroupText(text, noIcons, ShellIsNew, host);
  host.ShowText();
  return ok;
}
