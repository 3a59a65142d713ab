#include "forms/newdiskform_layout.h"

// Created in tab order: the path field first, then Browse, OK and Cancel. PathLabel is sized to its
// text in the definition; here it is wide enough for the text in any font.
TNewDiskFormLayout::TNewDiskFormLayout(TForm& form)
    : DiskPaintBox(form, "DiskPaintBox", {8, 8, 48, 48}),
      SelectDiskLabel(form, "SelectDiskLabel", {72, 8, 297, 72}),
      PathLabel(form, "PathLabel", {8, 80, 281, 13}, false),
      PathEdit(form, "PathEdit", {8, 96, 281, 21}),
      BrowseButton(form, "BrowseButton", {296, 95, 73, 23}),
      OKButton(form, "OKButton", {216, 137, 73, 23}),
      CancelButton(form, "CancelButton", {296, 137, 73, 23}) {
  form.SetName("NewDiskForm");
  form.SetClientSize(377, 169);
  form.SetPosition(poScreenCenter);

  PathLabel.SetFocusControl(&PathEdit);
  OKButton.SetDefault(true);
  OKButton.SetModalResult(mrOk);
  CancelButton.SetCancel(true);
  CancelButton.SetModalResult(mrCancel);
}
