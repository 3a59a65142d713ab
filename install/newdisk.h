// The dialog that asks for the next disk when a slice file cannot be found: a disk picture, the
// request, a path field and a browse button. OK closes it only when the slice file is in the
// directory given; Cancel only after the user has confirmed leaving Setup.
#pragma once

#include <cstdint>
#include <string>

#include "forms/newdiskform_layout.h"
#include "ui/bitmap.h"
#include "ui/form.h"

class TNewDiskForm : public TForm, public TNewDiskFormLayout {
public:
  TNewDiskForm();
  ~TNewDiskForm();

  std::string SliceFileName;  // the file looked for, "SETUP." + n
  TBitmap DiskImage;          // the bitmap resource "DISKIMAGE"

private:
  void FormCreate();
  void FormDestroy();
  void FormCloseQuery(bool& canClose);
  void DiskPaintBoxPaint(TPaintBox& sender, TCanvas& canvas);
  void BrowseButtonClick();
};

// Asks for disk `disk` whose slice file is fileName, proposing directory. True when the user
// confirmed a directory that holds the file; directory then holds it with a trailing backslash.
// False (directory unchanged) when the user gave up.
bool SelectDisk(int32_t disk, const std::string& fileName, std::string& directory);
