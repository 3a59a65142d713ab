// The progress window of the installation: the phase text, the file being installed, the gauge,
// and the cancel button. It owns the uninstall log while the installation runs, and serves every
// phase with the cancel check and the Retry / Ignore / Abort question.
#pragma once

#include <cstdint>
#include <string>

#include "forms/installform_layout.h"
#include "startup/childform.h"
#include "uninstlog/undolog.h"

class TInstallForm : public TSetupChildForm, public TInstallFormLayout {
public:
  TInstallForm();
  ~TInstallForm();

  bool Finished = false;         // the installation completed; the window may close
  bool CancelRequested = false;  // the user confirmed cancelling; the next check aborts
  TUndoChanges UndoLog;

  // Shows the phase text at once.
  void SetStatus(const char* text);
  // Shows the file being installed (empty clears it). Small files come faster than anyone can
  // read their names, so a name is painted at once only when the label has shown the one before
  // for a moment; otherwise it waits for that moment, at the latest until the gauge next moves.
  void SetFilename(const std::string& text);
  // Paints the waiting file name now: before a question about the file.
  void ShowFilenameNow();
  // Adds to the gauge (clamped to its range) and repaints it at once when that shows.
  void AddProgress(int64_t amount);
  void SetProgress(int32_t value);

private:
  void FormCreate();
  void FormCloseQuery(bool& canClose);
  void CancelButtonClick();
  void ShowWaitingFilename(bool now);

  std::string waitingFilename_;
  bool filenameWaits_ = false;
  uint32_t filenameShownAt_ = 0;  // tick count of the last painting
};

// Raises the silent abort when the user has confirmed cancelling, after letting the windows
// handle what waits for them (painting, the cancel button, the close box) when they have not for
// a moment.
void CheckForCancel();

// The question after a failed step: text, an empty line, advice; Abort, Retry and Ignore.
// False for Retry, true for Ignore; Abort (or anything else) raises the silent abort.
bool RetryIgnoreAbortBox(const std::string& text, const std::string& advice);

// The advice texts of the Retry / Ignore / Abort questions.
extern const char* const AdviceSkipFile;   // a file may be skipped, which is not recommended
extern const char* const AdviceSkipEntry;  // an INI, registry or font entry may be skipped
extern const char* const AdviceContinue;   // registering a library may be left out
