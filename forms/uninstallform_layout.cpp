/*
 * Creates a label above a gauge, then names, sizes and centres the form and sets the gauge's font
 * and minimum.
 */
#include "forms/uninstallform_layout.h"

TUninstallFormLayout::TUninstallFormLayout(TForm& form)
    : StatusLabel(form, "StatusLabel", {8, 8, 337, 32}),
      ProgressGauge(form, "ProgressGauge", {8, 48, 337, 21}) {
  form.SetName("UninstallForm");
  form.SetClientSize(353, 81);
  form.SetPosition(poScreenCenter);

  TFont bold("MS Sans Serif", -11, fsBold);
  bold.SetColor(clBlack);
  ProgressGauge.SetFont(bold);
  ProgressGauge.SetMinValue(0);
}
