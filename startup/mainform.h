// The main window: the screen-filling background with the application's name, and the step
// machine that conducts the run (wizard, installation, run entries, finished page, exit).
#pragma once

#include <cstdint>
#include <string>

#include "ui/form.h"

// Drives the step machine; posted (and once sent) to the main window, both parameters 0.
constexpr UINT StepMessage = 4924;

class TMainForm : public TForm {
public:
  TMainForm();
  ~TMainForm();

  uint8_t CurStep = 0;
  bool ClosedByUser = false;
  bool AppIconic = false;
  bool RunningPrograms = false;
  HPALETTE Palette = nullptr;

  HPALETTE GetPalette() override { return Palette; }

protected:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  void FormCreate();
  void FormDestroy();
  void FormActivate();
  void FormClose();
  void FormCloseQuery(bool& canClose);
  void FormKeyDown(WORD& key);
  void FormPaint(TCanvas& canvas);
  void FormResize();
  bool ApplicationHook(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  void RestoreChildren();
  void ShowAboutBox();
  void FinishStep();
  void StartStep();
  void ChooseWithoutWizard();
  void RunEntries();
  void OpenReadme();

  bool activatedOnce_ = false;
  bool inStep_ = false;  // FinishStep and StartStep are running
};

extern TMainForm* MainForm;
// The readme file offered on the finished page (expanded); empty when none.
extern std::string ReadmeFile;

// The quit question; true when the user answers Yes.
bool ConfirmExit();
