// The new-disk dialog's form definition: the disk picture, the request, the path field with its
// label and browse button, and OK and Cancel, at 96 pixels per inch, centred on the screen.
#pragma once

#include "ui/extctrls.h"
#include "ui/form.h"
#include "ui/stdctrls.h"

class TNewDiskFormLayout {
public:
  explicit TNewDiskFormLayout(TForm& form);

  TPaintBox DiskPaintBox;
  TLabel SelectDiskLabel;
  TLabel PathLabel;
  TEdit PathEdit;
  TButton BrowseButton;
  TButton OKButton;
  TButton CancelButton;
};
