// The drive and directory controls of the directory page and the select-directory dialog, and the
// path label of the progress window:
// - TNewDirectoryListBox shows the current directory as a chain of open folders down to the
//   current folder, followed by the current folder's subdirectories; opening an entry (double
//   click, Enter) moves the list there and fires OnChange.
// - TNewDriveComboBox lists the drives; choosing one moves the linked directory list to that
//   drive's current directory.
// - TNewPathLabel draws a path shortened with "...\" so that it fits its width.
#pragma once

#include <string>
#include <vector>

#include "common/callback.h"
#include "controls/dirlistlogic.h"
#include "controls/itembitmaps.h"
#include "ui/control.h"
#include "ui/stdctrls.h"

class TNewDriveComboBox;

class TNewDirectoryListBox : public TListBox {
public:
  // Starts at the process's current directory.
  TNewDirectoryListBox(TWinParent& parent, const char* name, Bounds bounds = {0, 0, 145, 97});
  ~TNewDirectoryListBox();

  const std::string& Directory() const noexcept { return directory_; }
  // Moves the list to path (absolute, relative to the current directory, or a drive's current
  // directory); nothing when path is empty or names Directory (ignoring case on a volume that
  // ignores case). The process's current directory ends up there. A drive or directory that
  // cannot be made current raises EInOutError and leaves Directory and the items as they were.
  virtual void SetDirectory(const std::string& path);
  // Sets DirLabel's caption to Directory, then fires OnChange.
  virtual void Change();
  // Rebuilds the items for Directory: the root, ancestors and current folder, then the sorted
  // subdirectories; empty when the volume's information cannot be read.
  virtual void ReadDirectories();

  // The path item index stands for; empty past the end.
  std::string ItemPath(int index) const;
  // The linked drive box chose drive (0: none): moves to that drive's current directory unless
  // Directory is already on it. Raises EInOutError when the drive cannot be made current.
  void DriveChange(char drive);

  // The control that receives Directory as its caption after each change; null for none. It must
  // outlive the list or be unset first.
  TControl* DirLabel() const noexcept { return dirLabel_; }
  void SetDirLabel(TControl* label) noexcept { dirLabel_ = label; }
  TNewDriveComboBox* DriveCombo() const noexcept { return driveCombo_; }
  // What the volume of Directory reports.
  bool PreserveCase() const noexcept { return preserveCase_; }
  bool CaseSensitive() const noexcept { return caseSensitive_; }

  // Where item index is drawn, relative to the item's left edge, and its text in display case.
  struct TItemLayout {
    int bitmapLeft;
    int textLeft;
    std::string text;
  };
  TItemLayout ItemLayout(int index);

  Callback<void()> OnChange;

protected:
  void DrawItem(TOwnerDrawState& state) override;
  bool Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  friend class TNewDriveComboBox;

  std::vector<DirItem> Items() const;
  void OpenSelected();
  void ChangeDirectory(const std::string& dirPart);
  void UpdateItemHeight();

  std::string directory_;
  TControl* dirLabel_ = nullptr;
  TNewDriveComboBox* driveCombo_ = nullptr;
  bool inSetDir_ = false;
  bool preserveCase_ = false;
  bool caseSensitive_ = false;
  TItemBitmaps bitmaps_;
};

class TNewDriveComboBox : public TComboBox {
public:
  // Lists the drives and selects the drive of the process's current directory.
  TNewDriveComboBox(TWinParent& parent, const char* name, Bounds bounds);
  ~TNewDriveComboBox();

  // Links list both ways (the previously linked list is unlinked); null unlinks.
  TNewDirectoryListBox* DirList() const noexcept { return dirList_; }
  void SetDirList(TNewDirectoryListBox* list);
  // Case of the drive letters and labels; setting it rebuilds the items.
  TNewTextCase TextCase() const noexcept { return textCase_; }
  void SetTextCase(TNewTextCase textCase);
  // The selected drive letter, 0 for none.
  char Drive() const noexcept { return drive_; }
  // Selects drive (0: none), moves the linked list to it and fires OnChange; nothing when drive
  // is already selected. On an error Drive keeps its old value and the error propagates.
  void SetDrive(char drive);
  // Rebuilds the items from the system's drives.
  virtual void ReadDrives();

  // Where item index's text is drawn, relative to the item's left edge.
  int TextLeft(int index);

protected:
  void DrawItem(TOwnerDrawState& state) override;
  bool Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  friend class TNewDirectoryListBox;

  void SelectDriveItem(char drive);
  void UpdateItemHeight();

  TNewDirectoryListBox* dirList_ = nullptr;
  TNewTextCase textCase_ = tcLowerCase;
  char drive_ = 0;
  TItemBitmaps bitmaps_;
};

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

class TNewPathLabel : public TControl {
public:
  TNewPathLabel(TWinParent& parent, const char* name, Bounds bounds);

  TAlignment Alignment() const noexcept { return alignment_; }
  void SetAlignment(TAlignment alignment);
  bool WordWrap() const noexcept { return wordWrap_; }
  void SetWordWrap(bool wordWrap);
  // A transparent label leaves its background unpainted.
  bool Transparent() const noexcept { return transparent_; }
  void SetTransparent(bool transparent);

protected:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  void Paint(HDC dc);

  TAlignment alignment_ = taLeftJustify;
  bool wordWrap_ = false;
  bool transparent_ = false;
};
