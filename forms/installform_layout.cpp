/*
 * Builds the progress window's four controls in the member initializers, then sets the form's name
 * and client size, the gauge's font and lower limit, and the cancel button's role.
 */
#include "forms/installform_layout.h"

TInstallFormLayout::TInstallFormLayout(TForm& form)
    : StatusLabel(form, "StatusLabel", {8, 8, 297, 16}, false),
      FilenameLabel(form, "FilenameLabel", {8, 24, 297, 16}),
      ProgressGauge(form, "ProgressGauge", {8, 50, 297, 21}),
      CancelButton(form, "CancelButton", {120, 81, 73, 23}) {
  form.SetName("InstallForm");
  form.SetClientSize(313, 113);

  TFont bold("MS Sans Serif", -11, fsBold);
  bold.SetColor(clBlack);
  ProgressGauge.SetFont(bold);
  ProgressGauge.SetMinValue(0);
  CancelButton.SetCancel(true);
}
