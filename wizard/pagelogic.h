// The wizard's page table and navigation as data: which pages are skipped, where Next
// and Back lead, and what RefreshPage shows on each page. Portable: no Windows header.
#pragma once

#include <cstdint>
#include <string>

enum WizardPage : uint8_t {
  PageWelcome,
  PageLicense,
  PageInfoBefore,
  PageSelectDir,
  PageSelectGroup,
  PageReady,
  PageInfoAfter,
  PageFinished
};

// What decides whether a page is skipped.
struct PageConditions {
  bool hasLicense, hasInfoBefore, hasInfoAfter, noDirPage, usesAppDir, noGroupPage, willCreateIcons;
};

// From Loaded() (texts present, header flags) and WillCreateIcons.
PageConditions CurrentPageConditions();

// PageLicense without licence text, PageInfoBefore without its text, PageSelectDir with NoDirPage
// or without UsesAppDir, PageSelectGroup with NoGroupPage or without icons; never any other page.
bool PageSkipped(uint8_t page, const PageConditions& conditions);
// NextButtonClick step 3: page + 1, then + 1 again while skipped. PageReady and PageFinished are
// never skipped, so the walk from pages 0 to 6 stays within 0 to 7; PageFinished (nothing follows)
// gives PageFinished.
uint8_t NextPageAfter(uint8_t page, const PageConditions& conditions);
// BackButtonClick: page - 1, then - 1 again while skipped; PageWelcome gives PageWelcome.
uint8_t PageBefore(uint8_t page, const PageConditions& conditions);

// RefreshPage steps 1 to 5 for one page.
struct PageLayout {
  int outerPage;
  int innerPage;  // -1 = unchanged
  bool backVisible, cancelVisible;
  std::string backCaption, nextCaption, cancelCaption, title, clickLabel;
};
PageLayout LayoutOfPage(uint8_t page, bool hasInfoAfter);

// RefreshPage step 6: the control that gets the focus.
enum WizardFocus : uint8_t {
  wfNextButton,
  wfLicenseMemo,
  wfInfoBeforeMemo,
  wfDirEdit,
  wfNoIconsCheck,
  wfGroupEdit,
  wfInfoAfterMemo,
  wfShowReadmeCheck,
  wfYesRadio,
  wfNoRadio
};
// The state of the controls step 6 looks at.
struct FocusState {
  bool noIconsTicked = false;
  bool readmeVisible = false;
  bool yesVisible = false, yesSelected = false;
  bool noVisible = false, noSelected = false;
};
WizardFocus FocusOfPage(uint8_t page, const FocusState& state);

// FormCreate step 4: the three buttons scaled to the screen's pixels per inch (MulDiv rounding):
// width w = 75, margin m = 8, gap g = 10 at 96 ppi; Cancel ends m before the client's right edge,
// Next lies g left of Cancel, Back touches Next.
struct ButtonPlacement {
  int width, margin, gap;
  int backLeft, nextLeft, cancelLeft;
};
ButtonPlacement PlaceWizardButtons(int clientWidth, int pixelsPerInch);

// FormCreate step 3: the window's top-left corner centred over a rectangle (the main window's client
// area in screen coordinates), each coordinate raised to 0 when negative.
struct WindowOrigin {
  int left, top;
};
WindowOrigin CenteredOver(int rectLeft, int rectTop, int rectRight, int rectBottom, int windowWidth,
                          int windowHeight);
