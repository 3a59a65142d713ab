/*
 * Works out the wizard's page order, captions, focus and geometry as plain values, without
 * touching a control. CurrentPageConditions gathers the loaded header flags, the texts and the
 * icon setting into one struct; PageSkipped judges a page by that struct, and both walks,
 * NextPageAfter and PageBefore, ask it, so Next and Back leave out the same pages. The remaining
 * functions turn a page number, control states or pixel sizes into results the form then applies.
 */
#include "wizard/pagelogic.h"

#include <algorithm>

#include "common/muldiv.h"
#include "startup/globals.h"
#include "wizard/wizardtext.h"

PageConditions CurrentPageConditions() {
  const SetupData& data = Loaded();
  const uint8_t flags = data.Header.Flags;
  PageConditions c{};
  // A text is absent exactly when its size in the header is 0; the reader then leaves it empty.
  c.hasLicense = !data.LicenseText.empty();
  c.hasInfoBefore = !data.InfoBeforeText.empty();
  // PageSkipped does not look at this one; it reaches LayoutOfPage, where it decides whether the
  // last page offers Back.
  c.hasInfoAfter = !data.InfoAfterText.empty();
  c.noDirPage = (flags & hfNoDirPage) != 0;
  c.usesAppDir = (flags & hfUsesAppDir) != 0;
  c.noGroupPage = (flags & hfNoGroupPage) != 0;
  c.willCreateIcons = WillCreateIcons;
  return c;
}

bool PageSkipped(uint8_t page, const PageConditions& c) {
  switch (page) {
    case PageLicense: return !c.hasLicense;
    case PageInfoBefore: return !c.hasInfoBefore;
    case PageSelectDir: return c.noDirPage || !c.usesAppDir;
    case PageSelectGroup: return c.noGroupPage || !c.willCreateIcons;
    default: return false;
  }
}

uint8_t NextPageAfter(uint8_t page, const PageConditions& c) {
  // Also keeps page + 1 from running past the table or wrapping round at 255.
  if (page >= PageFinished) return PageFinished;
  // With neither licence nor information text, page 0 tries 1 and 2, skips both and stops at 3,
  // provided the directory page is in use.
  uint8_t next = page + 1;
  while (next < PageFinished && PageSkipped(next, c)) ++next;
  return next;
}

uint8_t PageBefore(uint8_t page, const PageConditions& c) {
  if (page == PageWelcome) return PageWelcome;
  if (page > PageFinished) return PageFinished;
  // The page is at least 1 here, so the subtraction cannot wrap; the loop stops at PageWelcome
  // without asking whether that is skipped.
  uint8_t before = page - 1;
  while (before > PageWelcome && PageSkipped(before, c)) --before;
  return before;
}

namespace {

// The outer and inner notebook page that show a wizard page, with its window title. Rows must stay
// in the order of WizardPage, since the page number is the index.
struct PageRow {
  int outer, inner;
  const char* title;
};

// The page table, indexed by page number.
constexpr PageRow PageTable[] = {
    {0, 0, "Willkommen"},
    {1, -1, "Lizenzvereinbarung"},
    {2, -1, "Information"},
    {0, 1, "Zielverzeichnis auswählen"},
    {0, 2, "Auswahl Programmgruppe"},
    {0, 3, "Bereit zur Installation"},
    {3, -1, "Information"},
    {0, 4, "Setup fertig"},
};

}  // namespace

PageLayout LayoutOfPage(uint8_t page, bool hasInfoAfter) {
  // Keeps the table index in range for a number beyond the last page.
  if (page > PageFinished) page = PageFinished;
  const PageRow& row = PageTable[page];
  PageLayout layout;
  layout.outerPage = row.outer;
  layout.innerPage = row.inner;
  // PageInfoAfter has no Back, as installing lies behind it; PageFinished may only go back to that
  // text.
  layout.backVisible = (page >= PageLicense && page <= PageReady) || (page == PageFinished && hasInfoAfter);
  layout.cancelVisible = page <= PageReady;
  layout.backCaption = "< &Zurück";
  switch (page) {
    case PageLicense:
      layout.nextCaption = "&Ja";
      layout.cancelCaption = "&Nein";
      break;
    case PageReady:
      layout.nextCaption = "&Installieren";
      layout.cancelCaption = "Abbruch";
      break;
    case PageFinished:
      layout.nextCaption = "&Beenden";
      layout.cancelCaption = "Abbruch";
      break;
    default:
      layout.nextCaption = "&Weiter >";
      layout.cancelCaption = "Abbruch";
      break;
  }
  layout.title = row.title;
  const bool noClickText = page == PageWelcome || page == PageReady || page == PageFinished;
  layout.clickLabel = noClickText ? "" : ClickLabelText;
  return layout;
}

WizardFocus FocusOfPage(uint8_t page, const FocusState& s) {
  switch (page) {
    case PageLicense: return wfLicenseMemo;
    case PageInfoBefore: return wfInfoBeforeMemo;
    case PageSelectDir: return wfDirEdit;
    // A ticked box disables the group edit, so the focus goes to the box instead.
    case PageSelectGroup: return s.noIconsTicked ? wfNoIconsCheck : wfGroupEdit;
    case PageInfoAfter: return wfInfoAfterMemo;
    case PageFinished:
      if (s.readmeVisible) return wfShowReadmeCheck;
      if (s.yesVisible && s.yesSelected) return wfYesRadio;
      if (s.noVisible && s.noSelected) return wfNoRadio;
      return wfNextButton;
    default: return wfNextButton;  // PageWelcome, PageReady
  }
}

ButtonPlacement PlaceWizardButtons(int clientWidth, int pixelsPerInch) {
  ButtonPlacement p;
  p.width = MulDivRound(75, pixelsPerInch, 96);
  p.margin = MulDivRound(8, pixelsPerInch, 96);
  p.gap = MulDivRound(10, pixelsPerInch, 96);
  // Placed from right to left: a client width of 500 at 96 ppi gives Cancel 417, Next 332 and Back
  // 257.
  p.cancelLeft = clientWidth - p.margin - p.width;
  p.nextLeft = p.cancelLeft - p.gap - p.width;
  p.backLeft = p.nextLeft - p.width;
  return p;
}

WindowOrigin CenteredOver(int rectLeft, int rectTop, int rectRight, int rectBottom, int windowWidth,
                          int windowHeight) {
  // Halves are truncated towards zero.
  const int left = (rectLeft + rectRight) / 2 - windowWidth / 2;
  const int top = (rectTop + rectBottom) / 2 - windowHeight / 2;
  // A window 1000 wide over 0 to 800 would start at 400 - 500 = -100 and is put at 0, which keeps
  // its title bar's left end reachable.
  return {std::max(left, 0), std::max(top, 0)};
}
