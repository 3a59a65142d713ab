// A few hundred random inputs across the wizard's pages (keys, clicks, typed texts, list picks,
// minimise and restore, Alt+F4, any answer to any box), drawn from a seed: setup.exe must end
// alive and answering, or closed with one of its exit codes, and leave no temporary folder.
// The seed is printed with every failure; OB_MONKEY_SEED sets it.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/wizard_fixture.h"

namespace e2e {
namespace {

constexpr int Steps = 300;

// A fixed seed by default, so that every run of the suite gives the same inputs; OB_MONKEY_SEED
// chooses another.
constexpr uint32_t DefaultSeed = 2;

uint32_t MonkeySeed() {
  if (const char* given = std::getenv("OB_MONKEY_SEED")) return static_cast<uint32_t>(std::strtoul(given, nullptr, 10));
  return DefaultSeed;
}

// The subfolders of a folder, so that groups and directories that random typing created can go
// again.
std::set<std::string> Subfolders(const std::string& folder) {
  std::set<std::string> names;
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) names.insert(found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

std::vector<HWND> Buttons(HWND box) {
  std::vector<HWND> buttons;
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (ClassName(child) == "Button" && IsWindowVisible(child)) buttons.push_back(child);
  return buttons;
}

class WizardMonkey : public WizardTest {
protected:
  void TearDown() override {
    WizardTest::TearDown();
    for (const auto& [folder, before] : foldersBefore_)
      for (const std::string& name : Subfolders(folder))
        if (!before.count(name)) RemoveTree(folder + "\\" + name);
  }

  // Folders where random typing may create groups or directories.
  void Watch(const std::string& folder) { foldersBefore_.emplace_back(folder, Subfolders(folder)); }

  // Waits until setup.exe has handled everything sent so far (also inside a box's own loop);
  // false when it does not answer.
  bool Settled() {
    DWORD_PTR result = 0;
    if (SendMessageTimeoutA(Wizard(), WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result)) return true;
    const DWORD error = GetLastError();
    // A window that has gone with a program that is ending answers nothing, and that is no hang.
    return error != ERROR_TIMEOUT && (!IsWindow(Wizard()) || Process().Wait(1000));
  }

  std::mt19937 random_;
  int lastInput_ = -1;
  std::string history_;  // the last inputs, for the report of a failure  // the kind of the last input, for the report of a failure

  int Below(int n) { return static_cast<int>(random_() % static_cast<uint32_t>(n)); }
  template <typename T, size_t N>
  const T& Any(const T (&choices)[N]) { return choices[Below(static_cast<int>(N))]; }

  void OneInput() {
    static const WORD Keys[] = {VK_TAB, VK_RETURN, VK_ESCAPE, VK_SPACE, VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT,
                                VK_BACK, VK_DELETE, VK_HOME, VK_END, 'A', 'Q', 'Z', '1', VK_OEM_5};
    static const char* const Edits[] = {"DirEdit", "GroupEdit"};
    static const char* const Lists[] = {"DirList", "GroupList"};
    const std::string typed[] = {"", "C:\\", Scratch() + "Affe", Scratch() + "Affe\\Baum", "Q:\\x", "\\\\srv\\share",
                                 "C:\\a<b>", "Gruppe", "..", std::string(300, 'w')};
    const HWND focus = FocusedControl(Wizard());
    lastInput_ = Below(20);
    history_ += " [" + std::to_string(lastInput_) + " on \"" + Title() + "\"]";
    if (history_.size() > 600) history_.erase(0, history_.size() - 600);
    switch (lastInput_) {
      case 0:
      case 17:
        Click(FindControl(Wizard(), "NextButton"));
        break;
      case 1:
      case 18:
        Click(FindControl(Wizard(), "BackButton"));
        break;
      case 2: Click(FindControl(Wizard(), "CancelButton")); break;
      case 3:
      case 4:
      case 10:
      case 11:
      case 12:
      case 13:
        if (focus) {
          const WORD key = Any(Keys);
          history_ += " key " + std::to_string(key) + " to " + ControlName(focus) + "/" + ClassName(focus);
          PressKey(focus, key);
        }
        break;
      case 5:
      case 14:
      case 15: {
        const HWND edit = FindControl(Wizard(), Any(Edits));
        if (edit && IsShown(edit)) TypeText(edit, typed[Below(static_cast<int>(std::size(typed)))]);
        break;
      }
      case 6:
      case 16: {
        const HWND list = FindControl(Wizard(), Any(Lists));
        if (!list || !IsShown(list)) break;
        const std::vector<std::string> items = ListItems(list);
        if (!items.empty()) PickListItem(list, items[static_cast<size_t>(Below(static_cast<int>(items.size())))], Below(2));
        break;
      }
      case 7: {
        const HWND application = GetWindow(Main(), GW_OWNER);
        PostMessageA(Main(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
        Settled();
        PostMessageA(application ? application : Main(), WM_SYSCOMMAND, SC_RESTORE, 0);
        break;
      }
      case 8:
        // Alt+F4 where the keyboard is: the system closes that top-level window.
        if (focus) PostMessageA(focus, WM_SYSKEYDOWN, VK_F4, (LPARAM(1) << 29) | 1);
        break;
      default:
        if (focus) PressKey(focus, VK_TAB);
        break;
    }
  }

  // Any box open is answered with one of its buttons, at random.
  bool AnsweredABox() {
    const HWND box = WaitForMessageBox(Process().Id(), 0);
    if (!box) return false;
    const std::vector<HWND> buttons = Buttons(box);
    if (!buttons.empty()) PressButton(box, GetDlgCtrlID(buttons[static_cast<size_t>(Below(static_cast<int>(buttons.size())))]));
    return true;
  }

  // Ends a run that is still alive as a user would: every box answered Yes (or its first button),
  // the wizard closed; also past an installation and its finished page.
  void CloseProperly() {
    const DWORD start = GetTickCount();
    while (!Process().Wait(200) && GetTickCount() - start < 60000) {
      if (const HWND box = WaitForMessageBox(Process().Id(), 0)) {
        const std::vector<HWND> buttons = Buttons(box);
        bool yes = false;
        for (HWND button : buttons) yes = yes || GetDlgCtrlID(button) == IDYES;
        PressButton(box, yes ? IDYES : buttons.empty() ? IDOK : GetDlgCtrlID(buttons.front()));
      } else if (IsShown(Wizard()) && Title() == "Setup fertig") {
        Click(FindControl(Wizard(), "NextButton"));
      } else {
        PostMessageA(Wizard(), WM_CLOSE, 0, 0);
      }
    }
  }

private:
  std::vector<std::pair<std::string, std::set<std::string>>> foldersBefore_;
};

TEST_F(WizardMonkey, EndsAliveOrClosedFromSeededRandomInput) {
  const uint32_t seed = MonkeySeed();
  SCOPED_TRACE("seed " + std::to_string(seed) + " (OB_MONKEY_SEED=" + std::to_string(seed) + " replays it)");
  std::cout << "seed " << seed << "\n";
  random_.seed(seed);
  for (const std::string& programs : ProgramsFolders()) Watch(programs);
  Watch(ProgramFilesDir());
  Watch(Scratch().substr(0, Scratch().size() - 1));

  SetupData data = WizardSetup();
  data.Header.DefaultAppDir = Scratch() + "Testprogramm";
  // A run that ends (cancelled, closed, installed) is followed by a new one until every input
  // has been given; each run must end properly.
  int boxes = 0;
  int runs = 0;
  for (int step = 0; step < Steps; ++runs) {
    SCOPED_TRACE("run " + std::to_string(runs + 1) + " from step " + std::to_string(step));
    ASSERT_NO_FATAL_FAILURE(StartSetup(data));
    for (; step < Steps && !Process().Wait(0); ++step) {
      if (!Settled()) {
        Shot("hang");
        FAIL() << "setup.exe stopped answering at step " << step << " after" << history_;
      }
      if (AnsweredABox())
        ++boxes;
      else
        OneInput();
    }
    if (!Process().Wait(0)) {
      ASSERT_TRUE(Settled()) << "setup.exe stopped answering at the end";
      EXPECT_TRUE(IsWindow(Main())) << "setup.exe lost its main window";
      CloseProperly();
    }
    DWORD exitCode = 0;
    ASSERT_TRUE(Process().Wait(0, &exitCode)) << "setup.exe could not be closed";
    const std::set<DWORD> known = {0, 1602, 1603};
    EXPECT_TRUE(known.count(exitCode)) << "exit code " << exitCode;
    EXPECT_TRUE(FolderIsEmpty(Tmp())) << "the temporary directory was left behind";
  }
  RecordProperty("runs", runs);
  RecordProperty("boxes", boxes);
}

}  // namespace
}  // namespace e2e
