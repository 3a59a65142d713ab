// Runs the real setup.exe for a test as a user meets it: a copy of the program beside a SETUP.0
// written from a SetupData, under the Windows version the test chooses, with its main window and
// wizard found by name. TearDown ends the program and removes everything the run made.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "startup/setupdata.h"
#include "tests/e2e/driver.h"

namespace e2e {

// Windows 95 family from 4.0 and NT from 3.51: every version the tests run setup.exe under.
inline constexpr WinVersionRange EveryTestedVersion{0x03330400, 0};

// Waits for windows and boxes of setup.exe; generous, since Wine starts programs slowly when busy.
inline constexpr DWORD WaitMs = 20000;

// "Testprogramm" (version text "Testprogramm 1.0") with an application directory
// "{pf}\Testprogramm", the group "Testprogramm" and one program icon, so that the directory and
// the group page are both shown; no licence or information texts, no files.
SetupData WizardSetup();
// A file entry of the given size (with its location), counted in the space the setup needs.
void AddFile(SetupData& data, uint32_t size);

// The expected directory values, as the test program itself finds them on this system.
std::string ProgramFilesDir();
std::string WindowsDir();
// The user's and the all-users Programs folders of the Start menu.
std::vector<std::string> ProgramsFolders();

// Lets a drive letter of the Wine prefix point to a Unix directory for the object's lifetime
// (Wine's mount manager, as its configuration tool does it). Valid() is false when Wine refused.
class WineDrive {
public:
  WineDrive(char letter, const std::string& unixPath);
  ~WineDrive();
  WineDrive(const WineDrive&) = delete;
  WineDrive& operator=(const WineDrive&) = delete;
  bool Valid() const noexcept { return valid_; }

private:
  char letter_;
  bool valid_ = false;
};

class WizardTest : public testing::Test {
protected:
  void TearDown() override;

  // Starts setup.exe on data with Wine reporting windowsVersion ("win95", "nt351", "nt40",
  // "winxp"; empty for Wine's default) and args as its command-line tail, and waits for the
  // main window and the wizard. A fatal failure when either does not appear.
  void StartSetup(const SetupData& data, const std::string& windowsVersion = "", const std::string& args = "");
  // The same with whatever setup files SetupFolder() already holds (no SETUP.0 is written).
  void StartSetupAsWritten(const std::string& windowsVersion = "", const std::string& args = "");

  // Makes the next start move the setup files into a folder of that name (wide characters, for
  // names that the code page cannot hold) inside SetupFolder() and start setup.exe there by its
  // wide path, as Explorer starts it.
  void RunFromFolderNamed(const std::wstring& name) { wideFolder_ = name; }

  // The program that StartSetup runs; the build's setup.exe unless a test chooses another build.
  void UseProgram(const std::string& hostPath) { program_ = hostPath; }
  // An environment variable for the setup.exe that StartSetup starts next.
  void SetEnvironment(const std::string& name, const std::string& value) { environment_[name] = value; }
  // The folder of the copy of setup.exe and its SETUP.0 (with a trailing backslash).
  const std::string& SetupFolder() const { return folder_.Path(); }

  ChildProcess& Process() { return process_; }
  HWND Main() const { return main_; }
  HWND Wizard() const { return wizard_; }
  // The folder that TMP and TEMP name for setup.exe (no trailing backslash).
  std::string Tmp() const;
  // An empty folder of the test's own (with a trailing backslash), removed at the end.
  const std::string& Scratch() const { return scratch_.Path(); }
  // Folder trees the test creates outside Scratch(), removed at the end.
  void RemoveAtEnd(const std::string& folder) { removeAtEnd_.push_back(folder); }

  // A control of the wizard; a failure is added when there is none of that name.
  HWND Control(const std::string& name) const;
  std::string Text(const std::string& name) const { return ControlText(Control(name)); }
  bool Shown(const std::string& name) const { return IsShown(Control(name)); }
  std::string Title() const { return ControlText(wizard_); }

  void Next() const { EXPECT_TRUE(Click(Control("NextButton"))); }
  void Back() const { EXPECT_TRUE(Click(Control("BackButton"))); }
  void Cancel() const { EXPECT_TRUE(Click(Control("CancelButton"))); }
  // Presses a key where the keyboard focus of setup.exe is.
  void PressKeyOnFocus(WORD virtualKey) const;

  // Waits until the wizard is visible with that title; false (with the title seen) on timeout.
  testing::AssertionResult ShowsPage(const std::string& title) const;
  // Waits for a message box of setup.exe; nullptr on timeout.
  HWND WaitForBox() const { return WaitForMessageBox(process_.Id(), WaitMs); }
  // Answers the box with the button id and waits until it has gone.
  bool Answer(HWND box, int id) const { return PressButton(box, id) && WaitForWindowGone(box, WaitMs); }
  // Whether setup.exe shows no message box (waiting briefly for one to appear).
  bool NoBoxAppears() const { return !WaitForMessageBox(process_.Id(), 1000); }

  // Saves the screen as artefact "<test>-NN-<what>.png", NN counting the test's screenshots.
  void Shot(const std::string& what);

  // "Suite-Test", with every character that is no letter or digit made "-".
  std::string TestName() const;

private:
  // Waits for the named top-level window to be shown; nullptr (with the reason added as a
  // failure) when it is not shown in time or setup.exe has ended.
  HWND WaitForShownWindow(const std::string& name);
  void StartFromFolderNamed(const std::string& windowsVersion, const std::string& args);

  std::string program_ = OB_SETUP_EXE;
  std::map<std::string, std::string> environment_;
  TempFolder folder_;  // setup.exe and SETUP.0
  TempFolder tmp_;
  TempFolder scratch_;
  std::string exeName_;
  std::wstring wideFolder_;
  ChildProcess process_;
  HWND main_ = nullptr;
  HWND wizard_ = nullptr;
  int shots_ = 0;
  std::vector<std::string> removeAtEnd_;
};

}  // namespace e2e
