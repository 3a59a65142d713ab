#include "uninstaller/uninstallform.h"

#include <algorithm>
#include <cstdint>

#include "ui/application.h"
#include "uninstaller/uninsttext.h"

TUninstallForm::TUninstallForm(const std::string& appName, size_t recordCount)
    : TForm(bsDialog), TUninstallFormLayout(static_cast<TForm&>(*this)) {
  OnCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };
  SetCaption(UninstallCaption);
  StatusLabel.SetCaption(RemovingText(appName));
  ProgressGauge.SetMaxValue(static_cast<int32_t>(std::min<size_t>(recordCount, INT32_MAX)));
}

void TUninstallForm::RecordUndone() {
  if (ProgressGauge.SetProgress(ProgressGauge.Progress() + 1)) ProgressGauge.Update();
  Application.ProcessMessages();
}

// An uninstallation half done is worse than one not begun: the window stays until the end.
void TUninstallForm::FormCloseQuery(bool& canClose) { canClose = false; }
