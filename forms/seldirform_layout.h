// The select-directory dialog's form definition: a label, the directory edit, the directory and
// drive lists, and OK and Cancel, at 96 pixels per inch, centred on the screen.
#pragma once

#include "controls/newfctrl.h"
#include "ui/form.h"
#include "ui/stdctrls.h"

class TSelDirFormLayout {
public:
  explicit TSelDirFormLayout(TForm& form);

  TLabel SelectDirectoryLabel;
  TEdit DirEdit;
  TNewDirectoryListBox DirList;
  TNewDriveComboBox DriveList;
  TButton OKButton;
  TButton CancelButton;
};
