// The wizard window's form definition: its size and font, and every control with its name,
// position and size at 96 pixels per inch. The outer notebook holds the frame page (picture, click
// label, bevel and the inner notebook) and the full-window licence and information pages; the inner
// notebook holds the welcome, directory, group, ready and finished pages. The buttons get their
// widths and left edges when the wizard is created; only their row is fixed here.
#pragma once

#include "controls/newfctrl.h"
#include "ui/extctrls.h"
#include "ui/form.h"
#include "ui/stdctrls.h"

class TWizardFormLayout {
public:
  explicit TWizardFormLayout(TForm& form);

  // The buttons come first: they lead the tab order, Back, Next, Cancel.
  TButton BackButton;
  TButton NextButton;
  TButton CancelButton;

  TNotebook Notebook1;

  // Notebook1 page 0: the frame.
  TPaintBox PicturePaintBox;
  TLabel ClickLabel;
  TBevel Bevel;
  TNotebook Notebook2;

  // Notebook2 page 0: welcome.
  TPaintBox WelcomeBox;
  // Notebook2 page 1: directory.
  TLabel SelectFolderLabel;
  TEdit DirEdit;
  TNewDirectoryListBox DirList;
  TNewDriveComboBox DriveList;
  TLabel DiskSpaceLabel;
  // Notebook2 page 2: group.
  TLabel IconsLabel;
  TEdit GroupEdit;
  TListBox GroupList;
  TCheckBox NoIconsCheck;
  // Notebook2 page 3: ready.
  TLabel ReadyLabel;
  // Notebook2 page 4: finished.
  TLabel FinishedLabel;
  TCheckBox ShowReadmeCheck;
  TRadioButton YesRadio;
  TRadioButton NoRadio;

  // Notebook1 page 1: licence.
  TPaintBox LicenseIcon;
  TLabel LicenseLabel1;
  TMemo LicenseMemo;
  TLabel LicenseLabel2;
  // Notebook1 page 2: information before the installation.
  TPaintBox ReadmeBeforeIcon;
  TLabel InfoBeforeLabel;
  TMemo InfoBeforeMemo;
  TLabel InfoBeforeClickLabel;
  // Notebook1 page 3: information after the installation.
  TPaintBox ReadmeAfterIcon;
  TLabel InfoAfterLabel;
  TMemo InfoAfterMemo;
  TLabel InfoAfterClickLabel;

  // The row of the buttons and their height.
  static constexpr int ButtonTop = 257;
  static constexpr int ButtonHeight = 23;
};
