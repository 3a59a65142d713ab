// The wizard window: welcome, licence, information, directory, group, ready, information-after and
// finished pages, shown one at a time. It installs nothing itself: Next on the ready and on the
// finished page hides it and posts StepMessage to the main window, which reads the choices out of
// DirEdit, GroupEdit, NoIconsCheck, ShowReadmeCheck and YesRadio.
#pragma once

#include <cstdint>
#include <string>

#include "forms/wizardform_layout.h"
#include "startup/childform.h"
#include "ui/bitmap.h"

class TWizardForm : public TSetupChildForm, public TWizardFormLayout {
public:
  TWizardForm();
  ~TWizardForm();

  uint8_t PageNumber = 0;         // a WizardPage
  bool ClosingInternally = false;  // the wizard closes itself, or passes a close to the main window
  bool ShownOnce = false;
  TBitmap PictureBitmap;

  // Shows page PageNumber with its buttons, captions, title and focus.
  void RefreshPage();
  bool PageSkipped() const;

  void NextButtonClick();
  void BackButtonClick();
  void CancelButtonClick();

  // The checks Next runs on the directory and the group page; false keeps the wizard on the page.
  // Each may rewrite its edit with the normalised text.
  bool CheckDirectory();
  bool CheckGroup();

protected:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  void FormCreate();
  void FormShow();
  // Fills the directory and group pages the first time: at the latest when Next leaves the welcome
  // page, otherwise as soon as the welcome page is on the screen.
  void PrepareChoicePages();
  bool choicePagesPrepared_ = false;
  void FormDestroy();
  void FormCloseQuery(bool& canClose);
  void PicturePaintBoxPaint(TPaintBox& sender, TCanvas& canvas);
  void WelcomeBoxPaint(TPaintBox& sender, TCanvas& canvas);
  void SetupIconPaint(TPaintBox& sender, TCanvas& canvas);
  void PlaceButtons();

  // Directory and group pages (dirgroup.cpp).
  void InitializeChoices();
  void InitializeDirectory();
  void InitializeGroup();
  void LoadGroupList();
  void DirListChange();
  void GroupEditChange();
  void GroupListClick();
  void NoIconsCheckClick();
};

extern TWizardForm* WizardForm;

// The free bytes of the drive whose root is the letter followed by ":\"; false when the system
// cannot tell (no such drive, no medium).
bool DriveFreeBytes(char driveLetter, uint64_t& freeBytes);

// The directory and the group that the pages start with: from the setup data and the command line.
std::string InitialDirectory();
std::string InitialGroup();
// A run without windows, where no wizard is made: those choices, checked as Next checks them on
// the pages that would show, the check's boxes answered without a window. False after a check
// failed.
bool ChooseWithoutPages(std::string& dir, std::string& group);
