/*
 * Keeps the live child forms in one list, in creation order, and takes palette and owner window
 * from the main form while there is one.
 */
#include "startup/childform.h"

#include <vector>

#include "startup/mainform.h"

TMainForm* MainForm = nullptr;

namespace {

// The local static is built at the first call, so the list exists before any form registers.
std::vector<TSetupChildForm*>& ChildForms() {
  static std::vector<TSetupChildForm*> forms;
  return forms;
}

}  // namespace

TSetupChildForm::TSetupChildForm(TBorderStyle borderStyle) : TForm(borderStyle) { ChildForms().push_back(this); }

TSetupChildForm::~TSetupChildForm() { std::erase(ChildForms(), this); }

const std::vector<TSetupChildForm*>& TSetupChildForm::All() noexcept { return ChildForms(); }

HPALETTE TSetupChildForm::GetPalette() { return MainForm ? MainForm->Palette : nullptr; }

HWND TSetupChildForm::OwnerWindow() { return MainForm ? MainForm->Handle() : TForm::OwnerWindow(); }
