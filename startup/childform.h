// The common base of the wizard and the installation window: an owned top-level window of the
// main window that realises the main window's palette, and that minimising and restoring the
// application leave hidden for good once KeepHidden is set.
#pragma once

#include <vector>

#include "ui/form.h"

class TSetupChildForm : public TForm {
public:
  explicit TSetupChildForm(TBorderStyle borderStyle = bsDialog);
  ~TSetupChildForm();

  // The child forms alive, in the order they were created.
  static const std::vector<TSetupChildForm*>& All() noexcept;

  bool KeepHidden = false;

  HPALETTE GetPalette() override;

protected:
  HWND OwnerWindow() override;
};
