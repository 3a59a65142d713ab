/*
 * Creates the dialog's controls on the form passed in and gives the two buttons their modal
 * results.
 */
#include "forms/seldirform_layout.h"

TSelDirFormLayout::TSelDirFormLayout(TForm& form)
    : SelectDirectoryLabel(form, "SelectDirectoryLabel", {8, 8, 241, 31}),
      DirEdit(form, "DirEdit", {8, 40, 241, 21}),
      DirList(form, "DirList", {8, 64, 241, 97}),
      DriveList(form, "DriveList", {8, 168, 241, 22}),
      OKButton(form, "OKButton", {96, 201, 73, 23}),
      CancelButton(form, "CancelButton", {176, 201, 73, 23}) {
  form.SetName("SelDirForm");
  form.SetClientSize(257, 233);
  form.SetPosition(poScreenCenter);

  // The body runs after every member initializer, so DirList is already constructed when its
  // address is taken here.
  DriveList.SetDirList(&DirList);
  OKButton.SetDefault(true);
  OKButton.SetModalResult(mrOk);
  CancelButton.SetCancel(true);
  CancelButton.SetModalResult(mrCancel);
}
