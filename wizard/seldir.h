// Choosing the directory of the next disk: the shell's folder browser on the newer shell, the
// program's own small dialog (TSelDirForm) with a directory and a drive list on the older shell.
#pragma once

#include <windows.h>

#include <string>

#include "forms/seldirform_layout.h"
#include "ui/form.h"

class TSelDirForm : public TForm, public TSelDirFormLayout {
public:
  TSelDirForm();

private:
  void FormCreate();
  void DirListChange();
};

// Lets the user pick a directory. True with directory holding the choice; false (directory
// unchanged) when the user cancelled. owner is the shell browser's owner window.
bool ChooseDirectory(std::string& directory, HWND owner);
