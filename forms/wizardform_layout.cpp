/*
 * Builds the pages of the wizard up front in the member initializers, nested through two
 * notebooks, and then sets the starting state of a few controls. Members are constructed in the
 * order the class declares them, whatever order the list has, so each notebook must stay declared
 * ahead of the controls placed on its pages.
 */
#include "forms/wizardform_layout.h"

// Page numbers count from 0, so the page counts 4 and 5 allow Page(3) and Page(4) at most; a
// further page needs a higher count. Notebook2 starts at 128 and is 281 wide, which ends it at
// 409, the right edge of Notebook1.
TWizardFormLayout::TWizardFormLayout(TForm& form)
    : BackButton(form, "BackButton", {0, ButtonTop, 75, ButtonHeight}),
      NextButton(form, "NextButton", {0, ButtonTop, 75, ButtonHeight}),
      CancelButton(form, "CancelButton", {0, ButtonTop, 75, ButtonHeight}),
      Notebook1(form, "Notebook1", {0, 0, 409, 257}, 4),
      PicturePaintBox(Notebook1.Page(0), "PicturePaintBox", {8, 8, 119, 233}),
      ClickLabel(Notebook1.Page(0), "ClickLabel", {136, 228, 265, 13}),
      Bevel(Notebook1.Page(0), "Bevel", {8, 248, 393, 8}),
      Notebook2(Notebook1.Page(0), "Notebook2", {128, 0, 281, 225}, 5),
      WelcomeBox(Notebook2.Page(0), "WelcomeBox", {8, 8, 265, 209}),
      SelectFolderLabel(Notebook2.Page(1), "SelectFolderLabel", {8, 8, 265, 29}),
      DirEdit(Notebook2.Page(1), "DirEdit", {16, 40, 249, 21}),
      DirList(Notebook2.Page(1), "DirList", {16, 64, 249, 105}),
      DriveList(Notebook2.Page(1), "DriveList", {16, 176, 249, 22}),
      DiskSpaceLabel(Notebook2.Page(1), "DiskSpaceLabel", {8, 206, 265, 13}, false),
      IconsLabel(Notebook2.Page(2), "IconsLabel", {8, 8, 265, 29}),
      GroupEdit(Notebook2.Page(2), "GroupEdit", {16, 40, 249, 21}),
      GroupList(Notebook2.Page(2), "GroupList", {16, 64, 249, 129}, TListBox::lbStandard, true),
      NoIconsCheck(Notebook2.Page(2), "NoIconsCheck", {8, 200, 265, 17}),
      ReadyLabel(Notebook2.Page(3), "ReadyLabel", {8, 8, 265, 209}),
      FinishedLabel(Notebook2.Page(4), "FinishedLabel", {8, 8, 265, 52}),
      ShowReadmeCheck(Notebook2.Page(4), "ShowReadmeCheck", {8, 64, 257, 17}),
      YesRadio(Notebook2.Page(4), "YesRadio", {8, 64, 265, 17}),
      NoRadio(Notebook2.Page(4), "NoRadio", {8, 88, 265, 17}),
      LicenseIcon(Notebook1.Page(1), "LicenseIcon", {8, 8, 32, 32}),
      LicenseLabel1(Notebook1.Page(1), "LicenseLabel1", {56, 8, 345, 30}),
      LicenseMemo(Notebook1.Page(1), "LicenseMemo", {8, 48, 393, 153}),
      LicenseLabel2(Notebook1.Page(1), "LicenseLabel2", {8, 208, 393, 39}),
      ReadmeBeforeIcon(Notebook1.Page(2), "ReadmeBeforeIcon", {8, 8, 32, 32}),
      InfoBeforeLabel(Notebook1.Page(2), "InfoBeforeLabel", {56, 8, 345, 30}),
      InfoBeforeMemo(Notebook1.Page(2), "InfoBeforeMemo", {8, 48, 393, 177}),
      InfoBeforeClickLabel(Notebook1.Page(2), "InfoBeforeClickLabel", {8, 232, 393, 16}),
      ReadmeAfterIcon(Notebook1.Page(3), "ReadmeAfterIcon", {8, 8, 32, 32}),
      InfoAfterLabel(Notebook1.Page(3), "InfoAfterLabel", {56, 8, 345, 30}),
      InfoAfterMemo(Notebook1.Page(3), "InfoAfterMemo", {8, 48, 393, 177}),
      InfoAfterClickLabel(Notebook1.Page(3), "InfoAfterClickLabel", {8, 232, 393, 16}) {
  form.SetName("WizardForm");
  // The width is that of Notebook1. The button row ends at 257 + 23 = 280, which leaves 9 pixels
  // below it.
  form.SetClientSize(409, 289);

  NextButton.SetDefault(true);
  CancelButton.SetCancel(true);
  PicturePaintBox.SetColor(clTeal);
  DriveList.SetDirList(&DirList);
  GroupList.SetItemHeight(13);
  ShowReadmeCheck.SetChecked(true);
  // ShowReadmeCheck and YesRadio both sit at 8, 64 on the finished page, so they start hidden, as
  // NoRadio does, and at most one of the two choices can be shown.
  ShowReadmeCheck.Hide();
  YesRadio.SetChecked(true);
  YesRadio.Hide();
  NoRadio.Hide();
}
