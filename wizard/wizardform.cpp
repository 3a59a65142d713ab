/*
 * Runs the wizard window: it wires the controls to their handlers, fills in the texts and moves
 * from page to page. PageNumber is the central state; Next and Back change it with the help of the
 * page logic, and RefreshPage then brings notebooks, buttons, title and focus into line with it.
 * The directory and group pages are prepared once, by a timer after the first showing or by the
 * first Next click. KeepHidden and ClosingInternally tell a hand-over to the main window apart
 * from the user's wish to quit.
 */
#include "wizard/wizardform.h"

#include "startup/globals.h"
#include "startup/mainform.h"
#include "startup/winversion.h"
#include "ui/font.h"
#include "wizard/pagelogic.h"
#include "wizard/wizardtext.h"

TWizardForm* WizardForm = nullptr;

TWizardForm::TWizardForm() : TSetupChildForm(bsDialog), TWizardFormLayout(static_cast<TForm&>(*this)) {
  OnShow = [this] { FormShow(); };
  OnCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };
  NextButton.OnClick = [this] { NextButtonClick(); };
  BackButton.OnClick = [this] { BackButtonClick(); };
  CancelButton.OnClick = [this] { CancelButtonClick(); };
  PicturePaintBox.OnPaint = [this](TPaintBox& sender, TCanvas& canvas) { PicturePaintBoxPaint(sender, canvas); };
  WelcomeBox.OnPaint = [this](TPaintBox& sender, TCanvas& canvas) { WelcomeBoxPaint(sender, canvas); };
  for (TPaintBox* icon : {&LicenseIcon, &ReadmeBeforeIcon, &ReadmeAfterIcon})
    icon->OnPaint = [this](TPaintBox& sender, TCanvas& canvas) { SetupIconPaint(sender, canvas); };
  DirList.OnChange = [this] { DirListChange(); };
  GroupEdit.OnChange = [this] { GroupEditChange(); };
  GroupList.OnClick = [this] { GroupListClick(); };
  NoIconsCheck.OnClick = [this] { NoIconsCheckClick(); };
  FormCreate();
}

TWizardForm::~TWizardForm() {
  FormDestroy();
  // Clears the global only when it points to this object, so another form's pointer survives.
  if (WizardForm == this) WizardForm = nullptr;
}

void TWizardForm::FormCreate() {
  PictureBitmap.LoadFromResourceName(GetModuleHandleA(nullptr), "WIZARDIMAGE");

  const SetupData& data = Loaded();
  if (!data.LicenseText.empty()) LicenseMemo.SetText(data.LicenseText);
  if (!data.InfoBeforeText.empty()) InfoBeforeMemo.SetText(data.InfoBeforeText);
  if (!data.InfoAfterText.empty()) InfoAfterMemo.SetText(data.InfoAfterText);

  // Centred over the main window's client area (the screen when there is no main window).
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (MainForm) {
    GetClientRect(MainForm->Handle(), &area);
    // Treats the rectangle as two points and converts both corners to screen coordinates, which
    // SetBounds is given below.
    MapWindowPoints(MainForm->Handle(), nullptr, reinterpret_cast<POINT*>(&area), 2);
  }
  const int width = Width();
  const int height = Height();
  const WindowOrigin origin = CenteredOver(area.left, area.top, area.right, area.bottom, width, height);
  SetBounds(origin.left, origin.top, width, height);

  PlaceButtons();
  DirEdit.SetMaxLength(DirEditMaxLength);
  GroupEdit.SetMaxLength(GroupEditMaxLength);

  LicenseLabel1.SetCaption(LicenseLabel1Text());
  LicenseLabel2.SetCaption(LicenseLabel2Text());
  InfoBeforeLabel.SetCaption(InfoBeforeLabelText);
  InfoAfterLabel.SetCaption(InfoAfterLabelText);
  InfoBeforeClickLabel.SetCaption(InfoBeforeClickLabelText);
  InfoAfterClickLabel.SetCaption(InfoAfterClickLabelText);
  DiskSpaceLabel.SetCaption(DiskSpaceLabelText());
  NoIconsCheck.SetCaption(NoIconsCheckText);
  ReadyLabel.SetCaption(ReadyLabelText());
  FinishedLabel.SetCaption(FinishedLabelText());
  ShowReadmeCheck.SetCaption(ShowReadmeCheckText);
  YesRadio.SetCaption(YesRadioText);
  NoRadio.SetCaption(NoRadioText);
  SelectFolderLabel.SetCaption(SelectFolderLabelText());
  IconsLabel.SetCaption(IconsLabelText());
}

// The buttons keep their size in points: wider at more pixels per inch, Cancel at the right margin.
void TWizardForm::PlaceButtons() {
  // A client rectangle starts at 0, so its right edge is the client width.
  const ButtonPlacement place = PlaceWizardButtons(ClientRect().right, ScreenPixelsPerInch());
  BackButton.SetBounds(place.backLeft, ButtonTop, place.width, ButtonHeight);
  NextButton.SetBounds(place.nextLeft, ButtonTop, place.width, ButtonHeight);
  CancelButton.SetBounds(place.cancelLeft, ButtonTop, place.width, ButtonHeight);
}

namespace {

// A timer's message comes only when no other message waits, the welcome page's painting included.
constexpr UINT_PTR PrepareChoicePagesTimer = 1;

}  // namespace

void TWizardForm::FormShow() {
  // The form can be hidden and shown again during a run; a later showing must not throw the user
  // back to the welcome page.
  if (ShownOnce) return;
  ShownOnce = true;
  PageNumber = PageWelcome;
  RefreshPage();
  // The directory and group pages read the drives, folders and the Start menu's groups: the
  // welcome page does not wait for that.
  SetTimer(Handle(), PrepareChoicePagesTimer, 0, nullptr);
}

// Reached from the timer or from Next, whichever comes first. The flag is set before the work
// starts, so a second call, even one arriving meanwhile, cannot overwrite what the user has
// entered.
void TWizardForm::PrepareChoicePages() {
  KillTimer(Handle(), PrepareChoicePagesTimer);
  if (choicePagesPrepared_) return;
  choicePagesPrepared_ = true;
  InitializeChoices();
  LoadGroupList();
}

// Takes only this form's own timer message; all others, including those of other timers, go on to
// the base class.
LRESULT TWizardForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == PrepareChoicePagesTimer) {
    PrepareChoicePages();
    return 0;
  }
  return TSetupChildForm::WndProc(message, wParam, lParam);
}

void TWizardForm::InitializeChoices() {
  InitializeDirectory();
  InitializeGroup();
  const bool noIconsOffered = (Loaded().Header.Flags & hfOfferNoIcons) != 0;
  NoIconsCheck.SetVisible(noIconsOffered);
  if (noIconsOffered && Switches.NoIcons) {
    NoIconsCheck.SetChecked(true);
    // Called directly so that the group edit and list are disabled in any case; running it twice
    // does no harm, as it derives everything from the box's state.
    NoIconsCheckClick();
  }
}

void TWizardForm::FormDestroy() { PictureBitmap = TBitmap(); }

// The leading :: picks the free function; without it the name would find this method, which takes
// no arguments.
bool TWizardForm::PageSkipped() const { return ::PageSkipped(PageNumber, CurrentPageConditions()); }

// Brings the window into line with PageNumber. It changes no page state itself, so whoever changes
// PageNumber must call it afterwards.
void TWizardForm::RefreshPage() {
  const PageLayout layout = LayoutOfPage(PageNumber, CurrentPageConditions().hasInfoAfter);
  Notebook1.SetPageIndex(layout.outerPage);
  // Pages with an outer page of their own give -1 and leave the inner notebook where it was.
  if (layout.innerPage >= 0) Notebook2.SetPageIndex(layout.innerPage);
  BackButton.SetVisible(layout.backVisible);
  CancelButton.SetVisible(layout.cancelVisible);
  BackButton.SetCaption(layout.backCaption);
  NextButton.SetCaption(layout.nextCaption);
  CancelButton.SetCaption(layout.cancelCaption);
  SetCaption(layout.title);
  ClickLabel.SetCaption(layout.clickLabel);

  FocusState state;
  state.noIconsTicked = NoIconsCheck.Checked();
  state.readmeVisible = ShowReadmeCheck.Visible();
  state.yesVisible = YesRadio.Visible();
  state.yesSelected = YesRadio.Checked();
  state.noVisible = NoRadio.Visible();
  state.noSelected = NoRadio.Checked();
  TControl* focus = &NextButton;
  switch (FocusOfPage(PageNumber, state)) {
    case wfNextButton: focus = &NextButton; break;
    case wfLicenseMemo: focus = &LicenseMemo; break;
    case wfInfoBeforeMemo: focus = &InfoBeforeMemo; break;
    case wfDirEdit: focus = &DirEdit; break;
    case wfNoIconsCheck: focus = &NoIconsCheck; break;
    case wfGroupEdit: focus = &GroupEdit; break;
    case wfInfoAfterMemo: focus = &InfoAfterMemo; break;
    case wfShowReadmeCheck: focus = &ShowReadmeCheck; break;
    case wfYesRadio: focus = &YesRadio; break;
    case wfNoRadio: focus = &NoRadio; break;
  }
  // Comes after the notebooks have been switched, so the control lies on the page now shown.
  SetActiveControl(focus);
  // Arriving on the page, typing replaces the proposed directory or group, as after Tab.
  if (focus == &DirEdit || focus == &GroupEdit) static_cast<TEdit*>(focus)->SelectAll();
}

void TWizardForm::NextButtonClick() {
  // A click still queued when Installieren or Fertigstellen hid the wizard: the main window has
  // the run already and takes one request for its next step.
  if (KeepHidden) return;
  // A quick click can arrive before the timer; the checks below need the edits already filled.
  PrepareChoicePages();
  // A failed check has shown its message or had its question declined; the page stays for another
  // try.
  if (PageNumber == PageSelectDir && !CheckDirectory()) return;
  if (PageNumber == PageSelectGroup && !CheckGroup()) return;
  // These two pages do not advance here: the main window does the next step, so PageNumber remains
  // as it is.
  if (PageNumber == PageReady || PageNumber == PageFinished) {
    // Hidden for good until the main window shows it again; the main window takes over.
    KeepHidden = true;
    // Makes FormCloseQuery return at once, so this Close does not ask the main window whether to
    // end Setup.
    ClosingInternally = true;
    try {
      Close();
    } catch (...) {
      // Left set, the flag would keep every later Cancel from asking the main window.
      ClosingInternally = false;
      throw;
    }
    ClosingInternally = false;
    // Posted rather than sent, so this click handler returns before the main window acts on it.
    if (MainForm) PostMessageA(MainForm->Handle(), StepMessage, 0, 0);
    return;
  }
  // The conditions are read afresh on each click rather than kept from an earlier page.
  PageNumber = NextPageAfter(PageNumber, CurrentPageConditions());
  RefreshPage();
}

void TWizardForm::BackButtonClick() {
  if (PageNumber == PageWelcome) return;
  PageNumber = PageBefore(PageNumber, CurrentPageConditions());
  RefreshPage();
}

// Cancel, and "No" on the licence page, ask the main window whether to end Setup.
void TWizardForm::CancelButtonClick() { Close(); }

// Passes the user's wish to close on to the main window and takes over its answer: the wizard may
// close only if ClosedByUser is set afterwards. During an internal close, or without a main
// window, canClose keeps the value it came with.
void TWizardForm::FormCloseQuery(bool& canClose) {
  if (ClosingInternally || !MainForm) return;
  // Should closing the main window query this form again, the test above ends that call instead of
  // starting another round.
  ClosingInternally = true;
  try {
    MainForm->Close();
  } catch (...) {
    ClosingInternally = false;
    throw;
  }
  ClosingInternally = false;
  canClose = MainForm->ClosedByUser;
}

void TWizardForm::PicturePaintBoxPaint(TPaintBox& sender, TCanvas& canvas) {
  RECT rect = sender.ClientRect();
  canvas.DrawEdge(rect, BDR_SUNKENOUTER, BF_RECT);
  // Steps inside the one-pixel edge just drawn, so that the fill does not cover it.
  InflateRect(&rect, -1, -1);
  canvas.FillRect(rect, clTeal);
  if (PictureBitmap.Empty()) return;
  // Centres the picture by its own size, unscaled; teal shows around a smaller one.
  canvas.Draw((rect.left + rect.right) / 2 - PictureBitmap.Width() / 2,
              (rect.top + rect.bottom) / 2 - PictureBitmap.Height() / 2, PictureBitmap);
}

void TWizardForm::WelcomeBoxPaint(TPaintBox& sender, TCanvas& canvas) {
  RECT rect = sender.ClientRect();
  canvas.SetTransparentText(true);
  // DT_NOPREFIX keeps an ampersand in the text, perhaps from a program name, from turning into an
  // underline.
  canvas.DrawText(WelcomeText(), rect, DT_WORDBREAK | DT_NOPREFIX);
}

void TWizardForm::SetupIconPaint(TPaintBox&, TCanvas& canvas) {
  // LoadIconA returns a shared icon, so it is not destroyed after drawing and can be fetched at
  // each paint.
  if (const HICON icon = LoadIconA(GetModuleHandleA(nullptr), "MAINICON")) DrawIcon(canvas.Handle(), 0, 0, icon);
}
