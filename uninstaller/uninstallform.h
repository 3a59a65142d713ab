// The uninstaller's progress window: it names the application being removed and advances its
// gauge by one step for each record of the log that has been undone.
#pragma once

#include <cstddef>
#include <string>

#include "forms/uninstallform_layout.h"
#include "ui/form.h"

class TUninstallForm : public TForm, public TUninstallFormLayout {
public:
  TUninstallForm(const std::string& appName, size_t recordCount);

  // One more record is undone: the gauge moves on, and the windows handle what waits for them.
  void RecordUndone();

private:
  void FormCloseQuery(bool& canClose);
};
