#include "install/installform.h"

#include <algorithm>
#include <limits>

#include "common/exitcodes.h"
#include "common/msgbox.h"
#include "common/runlog.h"
#include "install/install.h"
#include "startup/globals.h"
#include "startup/mainform.h"
#include "ui/application.h"
#include "wizard/pagelogic.h"

const char* const AdviceSkipFile =
    "Drücken Sie Wiederholen, um es erneut zu versuchen, Ignorieren, um diese Datei zu übergehen (nicht empfohlen), "
    "oder Abbruch, um die Installation abzubrechen.";
const char* const AdviceSkipEntry =
    "Drücken Sie Wiederholen, um es erneut zu versuchen, Ignorieren, um diesen Eintrag zu übergehen oder Abbruch, um "
    "die Installation abzubrechen.";
const char* const AdviceContinue =
    "Drücken Sie Wiederholen, um es erneut zu versuchen, Ignorieren, um fortzufahren (nicht empfohlen), oder Abbruch, "
    "um die Installation abzubrechen.";

namespace {

// How long a file name stays before the next one is painted over it.
constexpr uint64_t FilenameShowMs = 40;
// How often the installation lets the windows handle what waits for them.
constexpr uint64_t PumpIntervalMs = 10;

// A quiet run never shows the progress window: its texts and gauge keep their values unpainted,
// as each paint request goes to the window server.
bool NeverShown() { return RunUi == UiLevel::Quiet; }

int32_t ClampToInt32(int64_t value) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// What the gauge runs up to: every file's compressed size, 1000 per icon, and 1000 each for the
// INI and the registry phase when they have entries. Large setups are capped at the gauge's range.
int32_t GaugeMaximum(const EntryLists& entries) {
  int64_t maximum = 1000 * static_cast<int64_t>(entries.Icons.size());
  for (const FileRecord& file : entries.Files) maximum += file.PackedSize;
  if (!entries.IniEntries.empty()) maximum += 1000;
  if (!entries.Registry.empty()) maximum += 1000;
  return ClampToInt32(std::max<int64_t>(maximum, 0));
}

}  // namespace

TInstallForm::TInstallForm() : TSetupChildForm(bsDialog), TInstallFormLayout(static_cast<TForm&>(*this)) {
  OnCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };
  CancelButton.OnClick = [this] { CancelButtonClick(); };
  FormCreate();
}

TInstallForm::~TInstallForm() = default;

void TInstallForm::FormCreate() {
  SetCaption("Setup");
  // Centred over the main window's client area, taken in its own client coordinates (the main
  // window fills the screen from its top left corner).
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (MainForm) GetClientRect(MainForm->Handle(), &area);
  const int width = Width();
  const int height = Height();
  const WindowOrigin origin = CenteredOver(area.left, area.top, area.right, area.bottom, width, height);
  SetBounds(origin.left, origin.top, width, height);

  CancelButton.SetCaption("Abbruch");
  ProgressGauge.SetMaxValue(GaugeMaximum(Loaded().Entries));
  ProgressGauge.SetPaintsProgress(!NeverShown());

  UndoLog.AppName = Loaded().Header.AppTitle.Text();
  UndoLog.AdminInstall = IsAdmin;
}

void TInstallForm::FormCloseQuery(bool& canClose) {
  if (Finished) return;
  canClose = false;
  ShowFilenameNow();
  if (ConfirmExit()) CancelRequested = true;
}

void TInstallForm::CancelButtonClick() { Close(); }

void TInstallForm::SetStatus(const char* text) {
  RunLog(text);
  StatusLabel.SetCaption(text);
  if (!NeverShown()) StatusLabel.Update();
}

void TInstallForm::SetFilename(const std::string& text) {
  waitingFilename_ = text;
  filenameWaits_ = true;
  ShowWaitingFilename(text.empty());
}

void TInstallForm::ShowFilenameNow() { ShowWaitingFilename(true); }

void TInstallForm::ShowWaitingFilename(bool now) {
  if (!filenameWaits_) return;
  // Differences of the 32-bit tick count stay right across its wrap every 49 days.
  const uint32_t ticks = GetTickCount();
  if (!now && static_cast<uint32_t>(ticks - filenameShownAt_) < FilenameShowMs) return;
  FilenameLabel.SetCaption(waitingFilename_);
  if (!NeverShown()) FilenameLabel.Update();
  filenameShownAt_ = ticks;
  filenameWaits_ = false;
}

void TInstallForm::AddProgress(int64_t amount) { SetProgress(ClampToInt32(ProgressGauge.Progress() + amount)); }

void TInstallForm::SetProgress(int32_t value) {
  if (ProgressGauge.SetProgress(value)) ProgressGauge.Update();
  ShowWaitingFilename(false);
}

void CheckForCancel() {
  if (InstallForm && InstallForm->CancelRequested) throw EAbort();
  // Each look at the message queue asks the window server; a hundred looks a second keep every
  // window responsive, while blocks of file data come many times more often.
  static uint32_t pumpedAt = 0;
  const uint32_t now = GetTickCount();
  if (static_cast<uint32_t>(now - pumpedAt) < PumpIntervalMs) return;
  pumpedAt = now;
  Application.ProcessMessages();
  if (InstallForm && InstallForm->CancelRequested) throw EAbort();
}

bool RetryIgnoreAbortBox(const std::string& text, const std::string& advice) {
  if (InstallForm) InstallForm->ShowFilenameNow();
  switch (ModalBoxStr(text + "\r\n\r\n" + advice, "", BoxError, MB_ABORTRETRYIGNORE)) {
    case IDRETRY:
      return false;
    case IDIGNORE:
      return true;
    default:
      // Abort after an error ends the installation as failed, not as cancelled.
      RunExitCode = ecFatalError;
      throw EAbort();
  }
}
