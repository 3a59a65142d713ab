// The uninstaller's progress window: what is being removed and the gauge, at 96 pixels per inch.
#pragma once

#include "controls/newgauge.h"
#include "ui/form.h"
#include "ui/stdctrls.h"

class TUninstallFormLayout {
public:
  explicit TUninstallFormLayout(TForm& form);

  TLabel StatusLabel;
  TNewGauge ProgressGauge;
};
