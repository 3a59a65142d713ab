/*
 * Conducts the run from the main window, which also paints the backdrop. Each StepMessage finishes
 * the current step and starts the next: CurStep goes from 1, the choices, through 2, the
 * installation, and 3, the final pages, to 4, which closes the window. Results go into
 * process-wide values such as ChosenDir and RestartChosen, which outlive the form. The wizard made
 * in step 1 serves again in step 3; a run without windows has none. Application callbacks hide and
 * show the child windows together with the application.
 */
#include "startup/mainform.h"

#include <shellapi.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "common/exitcodes.h"
#include "common/msgbox.h"
#include "common/runlog.h"
#include "common/switches.h"
#include "common/syserror.h"
#include "install/install.h"
#include "install/installform.h"
#include "startup/childform.h"
#include "startup/constants.h"
#include "startup/globals.h"
#include "system/fileutil.h"
#include "ui/application.h"
#include "wizard/pagelogic.h"
#include "wizard/wizardform.h"
#include "wizard/wizardtext.h"

std::string ReadmeFile;

namespace {

// System menu commands of a program must stay below 0xF000, where the system's own begin.
constexpr UINT AboutCommand = 9999;
constexpr UINT AboutSeparator = 9998;
constexpr int HookId = 1;
constexpr int PaletteSize = 64;

// The wizard belongs to the application: it lives until the program ends.
std::unique_ptr<TWizardForm> wizard;

// base dimmed for band i of the gradient (i = 0: full colour).
COLORREF Dimmed(COLORREF base, int i) {
  // Falls from 255 at i = 0 to 3 at i = 63, so it stays positive for all PaletteSize bands. A
  // channel of 128 gives 128 * 131 / 255 = 65 at i = 31.
  const int factor = 255 - 4 * i;
  return RGB(GetRValue(base) * factor / 255, GetGValue(base) * factor / 255, GetBValue(base) * factor / 255);
}

// total * part / whole rounded to the nearest, halves away from zero; whole is positive.
int RoundedShare(int total, int part, int whole) {
  const int64_t product = int64_t{total} * part;
  // Adding half the divisor before dividing rounds to the nearest: 600 * 1 / 63 becomes (1200 +
  // 63) / 126 = 10. The sign is taken off first because integer division truncates towards zero.
  const int64_t rounded = ((product < 0 ? -product : product) * 2 + whole) / (int64_t{whole} * 2);
  return static_cast<int>(product < 0 ? -rounded : rounded);
}

void RestoreApplication() {
  if (Application.Minimized()) Application.Restore();
}

// Draws text twice: in black moved by `shadow` pixels, then in white in place.
void DrawShadowed(TCanvas& canvas, const std::string& text, RECT rect, int shadow, UINT flags) {
  RECT moved{rect.left + shadow, rect.top + shadow, rect.right + shadow, rect.bottom + shadow};
  canvas.SetTextColor(clBlack);
  canvas.DrawText(text, moved, flags);
  canvas.SetTextColor(clWhite);
  canvas.DrawText(text, rect, flags);
}

}  // namespace

bool ConfirmExit() {
  return ModalBoxStr(
             "Setup wurde nicht komplett ausgeführt. Wenn Sie nun abbrechen, wird das Programm nicht installiert."
             "\r\n\r\nSie können Setup später erneut ausführen, um die Installation auszuführen.\r\n\r\nSetup beenden?",
             // Without windows only the run itself closes the main window: it may end.
             "Setup beenden", BoxQuestion, MB_YESNO | MB_DEFBUTTON2, IDYES) == IDYES;
}

TMainForm::TMainForm() : TForm(bsSizeable) {
  // Child forms find their owner window and palette through this pointer, so it must be set before
  // any of them is created.
  MainForm = this;
  SetName("MainForm");
  SetColor(clNavy);
  SetDialogKeys(false);
  OnActivate = [this] { FormActivate(); };
  OnClose = [this] { FormClose(); };
  OnCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };
  OnKeyDown = [this](WORD& key) { FormKeyDown(key); };
  OnPaint = [this](TCanvas& canvas) { FormPaint(canvas); };
  OnResize = [this] { FormResize(); };
  FormCreate();
}

TMainForm::~TMainForm() {
  // The application's callbacks capture this form, so they go before anything else is torn down.
  // MainForm is cleared last because child forms still look it up while they are being freed.
  FormDestroy();
  FreeInstallForm();
  wizard.reset();
  if (MainForm == this) MainForm = nullptr;
}

void TMainForm::FormCreate() {
  SetBounds(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  SetMaximized(true);
  SetCaption("Setup - " + Loaded().Header.AppTitle.Text());

  // FALSE yields this window's own copy of the menu, so the additions do not show up in other
  // windows.
  const HMENU systemMenu = GetSystemMenu(Handle(), FALSE);
  AppendMenuA(systemMenu, MF_SEPARATOR, AboutSeparator, nullptr);
  AppendMenuA(systemMenu, MF_STRING, AboutCommand, "&Über Setup...");

  // With a solid background Palette stays null, which FormPaint takes as the sign to fill the area
  // in one colour.
  if (!(Loaded().Header.Flags2 & hf2SolidBackground)) {
    // LOGPALETTE already contains one entry, hence PaletteSize - 1 further ones.
    std::vector<unsigned char> storage(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * (PaletteSize - 1));
    auto* palette = reinterpret_cast<LOGPALETTE*>(storage.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = PaletteSize;
    const COLORREF base = ColorToRGB(Loaded().Header.BackgroundColor);
    for (int i = 0; i < PaletteSize; ++i) {
      const COLORREF color = Dimmed(base, i);
      palette->palPalEntry[i] = {GetRValue(color), GetGValue(color), GetBValue(color), 0};
    }
    Palette = CreatePalette(palette);
  }

  // Repainting makes FormPaint realise the palette again, since another program may have changed
  // the system colours while it was active.
  Application.OnActivate = [this] {
    if (Palette) {
      Invalidate();
      Update();
    }
  };
  Application.HookMainWindow(HookId, [this](UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    return ApplicationHook(message, wParam, lParam, result);
  });
  Application.OnRestore = [this] { RestoreChildren(); };
}

void TMainForm::FormDestroy() {
  // The same id as in FormCreate; the hook's lambda would otherwise be called on a destroyed form.
  Application.UnhookMainWindow(HookId);
  Application.OnActivate = nullptr;
  Application.OnRestore = nullptr;
  if (Palette) DeleteObject(Palette);
  Palette = nullptr;
}

void TMainForm::FormResize() {
  Invalidate();
  Update();
}

void TMainForm::FormPaint(TCanvas& canvas) {
  const HDC dc = canvas.Handle();
  if (Palette) {
    // The palette must be selected and realised before the bands are drawn, as their colours are
    // looked up in it.
    SelectPalette(dc, Palette, FALSE);
    RealizePalette(dc);
  }
  const RECT client = ClientRect();
  const TColor background = Loaded().Header.BackgroundColor;
  if (!Palette) {
    canvas.FillRect(client, background);
  } else {
    const COLORREF base = ColorToRGB(background);
    const int width = client.right;
    const int height = client.bottom;
    for (int i = 0; i < PaletteSize; ++i) {
      // A band's bottom is computed exactly as the next band's top, so rounding leaves no gap: at
      // a height of 600, band 0 covers 0 to 10 and band 1 covers 10 to 19.
      const RECT band{0, RoundedShare(height, i, 63), width, RoundedShare(height, i + 1, 63)};
      // The high byte 2 makes this a palette-relative colour, matched against the palette selected
      // above.
      canvas.FillRect(band, static_cast<TColor>(0x02000000 | Dimmed(base, i)));
    }
  }
  canvas.SetTransparentText(true);

  TFont title("Arial", 0, fsBold | fsItalic);
  title.SetSize(29);
  canvas.SetFont(title);
  const RECT titleRect{client.left + 8, client.top + 8, client.right - 8, client.bottom - 8};
  DrawShadowed(canvas, Loaded().Header.AppTitle.Text(), titleRect, 4, DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);

  TFont footer("Arial", 0, 0);
  footer.SetSize(8);
  canvas.SetFont(footer);
  const std::string footerText = Loaded().Header.FooterText.Text();
  RECT footerRect{client.left + 6, client.top + 6, client.right - 6, client.bottom - 6};
  RECT measured = footerRect;
  // DT_CALCRECT draws nothing; it only sets measured to the size of the wrapped text. The footer
  // is then placed upwards from the bottom edge: with a bottom of 594 and a text height of 26, it
  // starts at 568.
  canvas.DrawText(footerText, measured, DT_CALCRECT | DT_RIGHT | DT_WORDBREAK | DT_NOPREFIX);
  footerRect.top = footerRect.bottom - (measured.bottom - measured.top);
  DrawShadowed(canvas, footerText, footerRect, 1, DT_RIGHT | DT_WORDBREAK | DT_NOPREFIX);
}

// Only the first activation starts the sequence; later ones, such as switching back from another
// program, must not advance it.
void TMainForm::FormActivate() {
  if (activatedOnce_) return;
  activatedOnce_ = true;
  CurStep = 0;
  SendMessageA(Handle(), StepMessage, 0, 0);
}

void TMainForm::FormClose() { ClosedByUser = true; }

// The order of the tests matters. Started programs block closing altogether, and during the
// installation the request is passed to the progress window instead. Before step 3 the user is
// asked; from step 3 on the installation is complete and the window may close.
void TMainForm::FormCloseQuery(bool& canClose) {
  if (RunningPrograms) {
    canClose = false;
  } else if (CurStep == 2 && InstallForm) {
    canClose = false;
    PostMessageA(InstallForm->Handle(), WM_CLOSE, 0, 0);
  } else if (CurStep < 3) {
    canClose = ConfirmExit();
  } else {
    canClose = true;
  }
}

void TMainForm::FormKeyDown(WORD& key) {
  key = 0;
  // The first window in front that belongs to us: the wizard or the progress window.
  for (HWND window = GetTopWindow(nullptr); window; window = GetWindow(window, GW_HWNDNEXT)) {
    if (GetWindow(window, GW_OWNER) == Handle() && IsWindowVisible(window)) {
      BringWindowToTop(window);
      break;
    }
  }
}

void TMainForm::ShowAboutBox() {
  ModalBoxFmt(
      "Ombrel Setup version %s\r\nCopyright © 2026 das Ombrel-Setup-Team\r\n\r\n"
      "Ein freies Installationsprogramm für Windows-Anwendungen.\r\nDeutsche Fassung: das Ombrel-Setup-Team",
      {std::string(SetupVersion)}, "Über Setup", BoxInformation, 0);
}

bool TMainForm::ApplicationHook(UINT message, WPARAM, LPARAM, LRESULT&) {
  if (message != WM_WINDOWPOSCHANGED) return false;
  const bool iconic = IsIconic(Application.Handle()) != FALSE;
  // The message also arrives for plain moves and size changes, so only a change of the iconic
  // state is acted on.
  if (iconic == AppIconic) return false;
  AppIconic = iconic;
  const bool show = !iconic && Visible();
  for (TSetupChildForm* child : TSetupChildForm::All()) {
    // HandleAllocated is asked first, so that Handle is used only for forms that already have a
    // window.
    if (!child->HandleAllocated() || GetWindow(child->Handle(), GW_OWNER) != Handle()) continue;
    // SW_SHOWNA shows the child without activating it.
    ShowWindow(child->Handle(), show && !child->KeepHidden ? SW_SHOWNA : SW_HIDE);
  }
  return false;
}

void TMainForm::RestoreChildren() {
  // Brought up to date here, so that ApplicationHook does not take the restored state for a new
  // change and go through the children again.
  AppIconic = false;
  for (TSetupChildForm* child : TSetupChildForm::All()) {
    if (!child->HandleAllocated() || GetWindow(child->Handle(), GW_OWNER) != Handle()) continue;
    if (!child->KeepHidden) ShowWindow(child->Handle(), SW_SHOW);
  }
}

LRESULT TMainForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SYSCOMMAND:
      if (wParam == AboutCommand) {
        // While started programs run, the command is swallowed without a box.
        if (!RunningPrograms) ShowAboutBox();
        return 0;
      }
      break;
    case StepMessage: {
      // The installation step runs the message loop; a request that arrives meanwhile would free
      // the installation under its feet.
      if (inStep_) return 0;
      inStep_ = true;
      // Clears the flag on every way out, an exception included; left set, it would make every
      // later StepMessage be ignored.
      struct StepEnd {
        bool& flag;
        ~StepEnd() { flag = false; }
      } end{inStep_};
      // FinishStep must come first: it works on the step that is ending, and StartStep then raises
      // CurStep.
      FinishStep();
      StartStep();
      return 0;
    }
    case WM_ERASEBKGND:
      return 0;  // the paint handler covers the whole client area
    case WM_GETDLGCODE:
      // Asks for the Tab key to be delivered to this window instead of being used for dialog
      // navigation.
      return TForm::WndProc(message, wParam, lParam) | DLGC_WANTTAB;
  }
  return TForm::WndProc(message, wParam, lParam);
}

void TMainForm::FinishStep() {
  switch (CurStep) {
    case 1:
      // A run without windows made its choices without a wizard.
      if (wizard) {
        ChosenDir = wizard->DirEdit.Text();
        ChosenGroup = wizard->GroupEdit.Text();
        // The switch wins over an unticked box in the wizard.
        ChosenNoIcons = wizard->NoIconsCheck.Checked() || Switches.NoIcons;
      } else {
        ChosenNoIcons = Switches.NoIcons;
      }
      RunLog("Verzeichnis: " + ChosenDir + (ChosenNoIcons ? ", keine Programmsymbole" : ", Programmgruppe: " + ChosenGroup));
      break;
    case 2:
      // InstallForm is gone before the programs start; from then on RunningPrograms is what keeps
      // the window from closing.
      FreeInstallForm();
      if (!Loaded().Entries.Runs.empty()) {
        RunEntries();
        // The started programs may have taken the foreground; this brings Setup's last active
        // window back.
        if (HWND last = GetLastActivePopup(Application.Handle())) SetForegroundWindow(last);
      }
      break;
    case 3:
      if (RunsUnattended()) {
        // Nobody to read the readme; a restart only when asked for on the command line.
        RestartChosen = NeedsRestart && Switches.ForceRestart && !Switches.NoRestart;
      } else if (NeedsRestart) {
        // The wizard exists here, since step 1 creates it in every run with windows. /NORESTART
        // style switches win over the user's choice, and CleanupAtExit later acts on
        // RestartChosen.
        RestartChosen = wizard->YesRadio.Checked() && !Switches.NoRestart;
      } else if (!ReadmeFile.empty() && wizard->ShowReadmeCheck.Checked()) {
        OpenReadme();
      }
      if (NeedsRestart) RunLog(RestartChosen ? "Neustart gewählt." : "Ein Neustart ist nötig, er wird nicht ausgeführt.");
      break;
    default:
      break;
  }
}

void TMainForm::StartStep() {
  ++CurStep;
  switch (CurStep) {
    case 1:
      if (RunsUnattended()) {
        ChooseWithoutWizard();
        break;
      }
      RestoreApplication();
      wizard = std::make_unique<TWizardForm>();
      // A plain pointer for other code; wizard keeps the ownership.
      WizardForm = wizard.get();
      wizard->Show();
      break;
    case 2:
      RestoreApplication();
      Update();
      StartInstallation();
      break;
    case 3: {
      // From here on the run counts as successful in the exit code, even if the user simply closes
      // the last page.
      SetupCompleted = true;
      RunLog("Die Installation ist abgeschlossen.");
      if (RunsUnattended()) {
        // Posted rather than sent: a sent message would arrive while inStep_ is still set and be
        // dropped.
        PostMessageA(Handle(), StepMessage, 0, 0);
        break;
      }
      RestoreApplication();
      Update();
      if (NeedsRestart) {
        wizard->FinishedLabel.SetCaption(RestartFinishedText());
        wizard->YesRadio.Show();
        wizard->NoRadio.Show();
      } else {
        // Only the first file marked as readme counts. Its path stays in ReadmeFile, and
        // FinishStep looks at the checkbox only when that is not empty.
        for (const FileRecord& file : Loaded().Entries.Files) {
          if (file.FileFlags & ffIsReadme) {
            wizard->ShowReadmeCheck.Show();
            ReadmeFile = SubstituteConstants(file.DestPath.Text());
            break;
          }
        }
      }
      wizard->PageNumber = Loaded().Header.InfoAfterTextSize != 0 ? PageInfoAfter : PageFinished;
      wizard->RefreshPage();
      // Cleared so that minimising and restoring the application shows the wizard again.
      wizard->KeepHidden = false;
      wizard->Show();
      break;
    }
    case 4:
      // CurStep is 4 by now, so FormCloseQuery lets the window close without a question.
      Close();
      break;
    default:
      break;
  }
}

// A run without windows takes the choices the wizard would start with; a choice that fails its
// check ends the run: a bad command line when the command line made it.
void TMainForm::ChooseWithoutWizard() {
  if (ChooseWithoutPages(ChosenDir, ChosenGroup)) {
    // Posted for the same reason as in step 3: the current step has not ended yet.
    PostMessageA(Handle(), StepMessage, 0, 0);
    return;
  }
  RunExitCode = DirParam.empty() && GroupParam.empty() ? ecFatalError : ecBadCommandLine;
  // CurStep is still 1, so FormCloseQuery goes through ConfirmExit, which answers yes by itself in
  // a run without windows.
  Close();
}

void TMainForm::RunEntries() {
  // The launch callback processes messages, so the user can reach the window meanwhile; this flag
  // makes it refuse to close and to show the About box.
  RunningPrograms = true;
  try {
    for (const RunRecord& entry : Loaded().Entries.Runs) {
      const std::string program = SubstituteConstants(entry.Program.Text());
      DWORD error = 0;
      if (!LaunchProgram(program, SubstituteConstants(entry.Arguments.Text()), SubstituteConstants(entry.StartIn.Text()),
                         !(entry.RunFlags & rnNoWait), [] { Application.ProcessMessages(); }, error)) {
        // A program that cannot be started is reported and the loop goes on with the next entry.
        ModalBoxFmt("Konnte folgende Datei nicht ausführen:\r\n%s\r\n\r\nFehler #%d: %s",
                    {program, static_cast<long long>(error), SysErrorMessage(error)}, "", BoxCritical, 0);
      }
    }
  } catch (...) {
    // Reset here too, or FormCloseQuery would refuse every later attempt to close.
    RunningPrograms = false;
    throw;
  }
  RunningPrograms = false;
}

void TMainForm::OpenReadme() {
  const auto result = reinterpret_cast<INT_PTR>(ShellExecuteA(Handle(), nullptr, ReadmeFile.c_str(), nullptr, nullptr, SW_SHOW));
  // The shell reports success with a value above 32.
  if (result <= 32) ModalBoxStr("Ein Fehler trat während des Öffnens der README-Datei auf.", "", BoxCritical, 0);
}
