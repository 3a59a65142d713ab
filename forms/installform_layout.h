// The progress window's form definition: the phase text, the file being installed, the gauge and
// the cancel button, at 96 pixels per inch.
#pragma once

#include "controls/newfctrl.h"
#include "controls/newgauge.h"
#include "ui/form.h"
#include "ui/stdctrls.h"

class TInstallFormLayout {
public:
  explicit TInstallFormLayout(TForm& form);

  TLabel StatusLabel;
  TNewPathLabel FilenameLabel;
  TNewGauge ProgressGauge;
  TButton CancelButton;
};
