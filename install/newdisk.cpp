#include "install/newdisk.h"

#include <windows.h>

#include "common/errors.h"
#include "common/msgbox.h"
#include "common/pathtext.h"
#include "common/sysdirs.h"
#include "startup/mainform.h"
#include "startup/winversion.h"
#include "system/fileutil.h"
#include "wizard/seldir.h"

namespace {

// The colour of the disk picture where the paint box's background shows through.
constexpr COLORREF TransparentColor = RGB(0, 0, 255);

// The older shell speaks of directories, the newer one of folders.
const char* FolderWord() { return IsWin4 ? "den Ordner" : "das Verzeichnis"; }

// The full path of the slice file in the directory as typed.
std::string SlicePathIn(const std::string& directory, const std::string& fileName) {
  return FullPath(AppendBackslash(directory) + fileName);
}

}  // namespace

TNewDiskForm::TNewDiskForm() : TForm(bsDialog), TNewDiskFormLayout(static_cast<TForm&>(*this)) {
  OnCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };
  DiskPaintBox.OnPaint = [this](TPaintBox& sender, TCanvas& canvas) { DiskPaintBoxPaint(sender, canvas); };
  BrowseButton.OnClick = [this] { BrowseButtonClick(); };
  FormCreate();
}

TNewDiskForm::~TNewDiskForm() { FormDestroy(); }

void TNewDiskForm::FormCreate() {
  SetCaption("Setup benötigt die nächste Diskette");
  PathLabel.SetCaption("&Pfad:");
  BrowseButton.SetCaption("&Durchsuchen...");
  OKButton.SetCaption("OK");
  CancelButton.SetCaption("Abbruch");
  DiskImage.LoadFromResourceName(GetModuleHandleA(nullptr), "DISKIMAGE");
}

void TNewDiskForm::FormDestroy() { DiskImage = TBitmap(); }

// The picture's blue parts take the paint box's colour, which its background is erased with.
void TNewDiskForm::DiskPaintBoxPaint(TPaintBox& sender, TCanvas& canvas) {
  canvas.Draw(0, 0, DiskImage.Replacing(TransparentColor, ColorToRGB(sender.Color())));
}

// OK closes only when the slice file is where the path field says; Cancel only when the user
// confirms leaving Setup.
void TNewDiskForm::FormCloseQuery(bool& canClose) {
  if (ModalResult() == mrOk) {
    const std::string path = SlicePathIn(TrimBlanksAndControls(PathEdit.Text()), SliceFileName);
    if (!FileExists(path)) {
      canClose = false;
      ModalBoxFmt(
          "Die Datei \"%s\" wurde nicht in \"%s\". Bitte legen Sie die richtige Diskette ein oder wählen Sie ein "
          "anderes %s.",
          {SliceFileName, StripBackslashUnlessRoot(DirectoryPart(path)), std::string(FolderWord())}, "", BoxError,
          MB_OK);
    }
  } else if (ModalResult() == mrCancel) {
    canClose = ConfirmExit();
  }
}

void TNewDiskForm::BrowseButtonClick() {
  std::string dir = TrimBlanksAndControls(PathEdit.Text());
  if (ChooseDirectory(dir, Handle())) PathEdit.SetText(dir);
}

bool SelectDisk(int32_t disk, const std::string& fileName, std::string& directory) {
  TNewDiskForm form;
  form.SliceFileName = fileName;
  form.SelectDiskLabel.SetCaption(Format(
      "Bitte legen Sie Diskette %d ein und klicken Sie auf OK.\r\n\r\nWenn sich die Dateien in %s woanders als "
      "angegeben befinden, geben Sie den korrekten Pfad ein oder klicken Sie auf Durchsuchen.",
      static_cast<int>(disk), FolderWord()));
  form.PathEdit.SetText(directory);
  if (form.ShowModal() != mrOk) return false;
  // The directory the close query found the file in: blanks around the text are no part of it.
  directory = DirectoryPart(SlicePathIn(TrimBlanksAndControls(form.PathEdit.Text()), fileName));
  return true;
}
