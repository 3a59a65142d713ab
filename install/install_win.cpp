// This build has no installation phases yet: starting the installation says so and ends the
// program without having changed anything, as a failed installation would.
#include "install/install.h"

#include "common/msgbox.h"
#include "ui/application.h"

TSetupChildForm* InstallForm = nullptr;

void StartInstallation() {
  ModalBoxStr("Diese Version von Setup kann noch keine Dateien installieren. Es wurde nichts verändert.", "",
              BoxCritical, 0);
  Application.Terminate();
}

void FreeInstallForm() { InstallForm = nullptr; }
