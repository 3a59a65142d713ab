#include "startup/childform.h"

#include "startup/mainform.h"

TMainForm* MainForm = nullptr;

HPALETTE TSetupChildForm::GetPalette() { return MainForm ? MainForm->Palette : nullptr; }

HWND TSetupChildForm::OwnerWindow() { return MainForm ? MainForm->Handle() : TForm::OwnerWindow(); }
