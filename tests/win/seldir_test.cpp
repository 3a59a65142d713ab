// ChooseDirectory: the own dialog of the older shell driven as a user would (what it shows on
// opening, what OK and Cancel give back), and the shell's folder browser of the newer shell.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <thread>

#include "controls/currentdir.h"
#include "startup/winversion.h"
#include "tests/e2e/driver.h"
#include "tests/win/win_testutil.h"
#include "wizard/seldir.h"

namespace {

constexpr DWORD WaitMs = 5000;

bool SamePath(const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()) == 0; }

// The directory list moves the process's current directory; each test gets it back, so that the
// scratch directories can be removed.
class ChooseDirectoryTest : public testing::Test {
protected:
  void SetUp() override { savedIsWin4_ = IsWin4; }
  void TearDown() override {
    IsWin4 = savedIsWin4_;
    SetCurrentDirectoryA(savedDir_.c_str());
  }

  TScratchDir scratch_;
  std::string savedDir_ = CurrentDirectory();
  bool savedIsWin4_ = false;
};

// What the dialog showed when it opened.
struct SeenDialog {
  bool found = false;
  std::string caption, label, shownDir;
};

// Runs ChooseDirectory while a user types `typed` into DirEdit (unless empty) and presses `key` there.
bool RunChooseDirectory(std::string& directory, const std::string& typed, WORD key, SeenDialog& visit,
                        const char* screenshot = nullptr) {
  std::thread user([&visit, &typed, key, screenshot] {
    HWND dialog = nullptr;
    e2e::WaitUntil(
        [&dialog] {
          dialog = e2e::FindNamedWindow(GetCurrentProcessId(), "SelDirForm");
          return dialog && IsWindowVisible(dialog);
        },
        WaitMs);
    const HWND edit = dialog ? e2e::FindControl(dialog, "DirEdit") : nullptr;
    if (!edit) return;
    visit.found = true;
    visit.caption = e2e::WindowText(dialog);
    visit.label = e2e::ControlText(e2e::FindControl(dialog, "SelectDirectoryLabel"));
    visit.shownDir = e2e::ControlText(edit);
    if (!typed.empty()) e2e::TypeText(edit, typed);
    if (screenshot) e2e::SaveScreenshot(Artefact(screenshot));
    e2e::PressKey(edit, key);
  });
  const bool chosen = ChooseDirectory(directory, nullptr);
  user.join();
  return chosen;
}

TEST_F(ChooseDirectoryTest, OwnDialogStartsAtTheDirectoryAndOkReturnsTheEditText) {
  IsWin4 = false;
  const std::string existing = scratch_ / "Disk2";
  CreateDirectoryA(existing.c_str(), nullptr);

  // Picked as it is: the list moved to the incoming directory and the edit shows it.
  std::string directory = existing;
  SeenDialog visit;
  EXPECT_TRUE(RunChooseDirectory(directory, "", VK_RETURN, visit, "seldir-own-dialog.png"));
  ASSERT_TRUE(visit.found) << "no dialog named SelDirForm";
  EXPECT_EQ("Verzeichnisauswahl", visit.caption);
  EXPECT_EQ("Bitte geben Sie den Pfad der nächsten Diskette ein.", visit.label);
  EXPECT_TRUE(SamePath(existing, visit.shownDir)) << visit.shownDir;
  EXPECT_TRUE(SamePath(existing, directory)) << directory;

  // A typed path is returned as typed, even when nothing exists there: the caller checks it.
  directory = existing;
  EXPECT_TRUE(RunChooseDirectory(directory, "Q:\\Nirgendwo\\Disk3", VK_RETURN, visit));
  EXPECT_EQ("Q:\\Nirgendwo\\Disk3", directory);
}

TEST_F(ChooseDirectoryTest, OwnDialogIgnoresAMissingDirectoryAndCancelKeepsTheOldOne) {
  IsWin4 = false;
  const std::string start = scratch_.Path();
  SetCurrentDirectoryA(start.c_str());

  // The list cannot move there, so it stays at the process's current directory, and so does the
  // edit; Escape cancels.
  const std::string missing = scratch_ / "fehlt\\tiefer";
  std::string directory = missing;
  SeenDialog visit;
  EXPECT_FALSE(RunChooseDirectory(directory, "C:\\Anders", VK_ESCAPE, visit));
  ASSERT_TRUE(visit.found) << "no dialog named SelDirForm";
  EXPECT_TRUE(SamePath(start, visit.shownDir)) << visit.shownDir;
  EXPECT_EQ(missing, directory);
}

// The shell's browser: a system dialog carrying the prompt; cancelling it changes nothing.
TEST_F(ChooseDirectoryTest, ShellBrowserShowsThePromptAndCancelKeepsTheDirectory) {
  IsWin4 = true;
  std::string prompt;
  bool found = false;
  std::thread user([&] {
    const HWND dialog = e2e::WaitForMessageBox(GetCurrentProcessId(), WaitMs);
    if (!dialog) return;
    found = true;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
      if (e2e::WindowText(child).find("Diskette") != std::string::npos) prompt = e2e::WindowText(child);
    e2e::SaveScreenshot(Artefact("seldir-shell-browser.png"));
    e2e::PressButton(dialog, IDCANCEL);
  });
  std::string directory = "C:\\Vorher";
  EXPECT_FALSE(ChooseDirectory(directory, nullptr));
  user.join();
  ASSERT_TRUE(found) << "no folder browser";
  EXPECT_EQ("Bitte geben Sie den Pfad der nächsten Diskette ein.", prompt);
  EXPECT_EQ("C:\\Vorher", directory);
}

}  // namespace
