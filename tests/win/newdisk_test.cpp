// SelectDisk: the new-disk dialog driven as a user would from a second thread (what it shows, OK
// with and without the slice file, Enter and Escape, Cancel with the exit question, the mnemonic
// of the path label, Browse on the older shell), and how the disk picture is painted.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "install/newdisk.h"
#include "controls/currentdir.h"
#include "startup/winversion.h"
#include "tests/e2e/driver.h"
#include "tests/win/render_testutil.h"
#include "tests/win/win_testutil.h"
#include "ui/application.h"

namespace {

constexpr DWORD WaitMs = 5000;

std::string RequestText(int disk, const std::string& folderWord) {
  return "Bitte legen Sie Diskette " + std::to_string(disk) +
         " ein und klicken Sie auf OK.\r\n\r\nWenn sich die Dateien in " + folderWord +
         " woanders als angegeben befinden, geben Sie den korrekten Pfad ein oder klicken Sie auf Durchsuchen.";
}

std::string MissingFileText(const std::string& file, const std::string& dir, const std::string& folderWord) {
  return "Die Datei \"" + file + "\" wurde nicht in \"" + dir +
         "\". Bitte legen Sie die richtige Diskette ein oder wählen Sie ein anderes " + folderWord + ".";
}

// The process's visible top-level window of that name; nullptr when none comes up in time.
HWND WaitForShown(const char* name) {
  HWND window = nullptr;
  e2e::WaitUntil(
      [&window, name] {
        window = e2e::FindNamedWindow(GetCurrentProcessId(), name);
        return window && IsWindowVisible(window);
      },
      WaitMs);
  return window && IsWindowVisible(window) ? window : nullptr;
}

// Reads the next message box and answers it with the button `answer`; empty when none came.
e2e::MessageBoxContent AnswerBox(int answer) {
  const HWND box = e2e::WaitForMessageBox(GetCurrentProcessId(), WaitMs);
  if (!box) return {};
  e2e::MessageBoxContent content = e2e::ReadMessageBox(box);
  e2e::PressButton(box, answer);
  e2e::WaitForWindowGone(box, WaitMs);
  return content;
}

// Whether the dialog is still shown once its thread has handled what came before (a closing
// dialog is hidden before its thread looks at messages again).
bool StillShown(HWND dialog) {
  SendMessageA(dialog, WM_NULL, 0, 0);
  return IsWindow(dialog) && IsWindowVisible(dialog);
}

// Gives up as a user would: Escape, then Yes to leaving Setup; waits until the dialog is gone.
void GiveUp(HWND dialog) {
  e2e::PressKey(e2e::FindControl(dialog, "PathEdit"), VK_ESCAPE);
  AnswerBox(IDYES);
  e2e::WaitForWindowGone(dialog, WaitMs);
}

HWND Control(HWND dialog, const char* name) { return e2e::FindControl(dialog, name); }

// The directory lists of the own select-directory dialog move the process's current directory;
// each test gets it back, so that the scratch directories can be removed.
class NewDiskTest : public testing::Test {
protected:
  void SetUp() override { savedIsWin4_ = IsWin4; }
  void TearDown() override {
    IsWin4 = savedIsWin4_;
    SetCurrentDirectoryA(savedDir_.c_str());
  }

  // A directory of the scratch directory holding the slice file.
  std::string DiskDir(const std::string& name, const std::string& sliceFile) {
    const std::string dir = scratch_ / name;
    CreateDirectoryA(dir.c_str(), nullptr);
    WriteTextFile(dir + "\\" + sliceFile, "slice");
    return dir;
  }

  // Runs SelectDisk for `disk` while `user` acts on the shown dialog from a second thread. user
  // returns once the dialog is closed; if it is still open then (a scenario that went wrong), the
  // user gives up, so that SelectDisk returns.
  bool RunSelectDisk(int disk, std::string& directory, const std::function<void(HWND dialog)>& user) {
    dialogShown_ = false;
    std::thread thread([this, &user] {
      const HWND dialog = WaitForShown("NewDiskForm");
      if (!dialog) return;
      dialogShown_ = true;
      user(dialog);
      if (StillShown(dialog)) GiveUp(dialog);
    });
    const bool chosen = SelectDisk(disk, "SETUP." + std::to_string(disk), directory);
    thread.join();
    return chosen;
  }

  TScratchDir scratch_;
  std::string savedDir_ = CurrentDirectory();
  bool savedIsWin4_ = false;
  bool dialogShown_ = false;
};

TEST_F(NewDiskTest, ShowsTheRequestAndTheMissingFileInTheWordsOfTheShell) {
  struct Case {
    bool isWin4;
    const char* folderWord;
    const char* screenshot;
  };
  for (const Case& c : {Case{true, "den Ordner", "newdisk-dialog.png"}, Case{false, "das Verzeichnis", nullptr}}) {
    SCOPED_TRACE(c.folderWord);
    IsWin4 = c.isWin4;
    struct {
      std::string caption, request, pathLabel, browse, ok, cancel, path;
      e2e::MessageBoxContent box;
      bool openAfterBox = false;
    } seen;
    std::string directory = scratch_.Path();  // without SETUP.3
    EXPECT_FALSE(RunSelectDisk(3, directory, [&seen, &c](HWND dialog) {
      seen.caption = e2e::WindowText(dialog);
      seen.request = e2e::ControlText(Control(dialog, "SelectDiskLabel"));
      seen.pathLabel = e2e::ControlText(Control(dialog, "PathLabel"));
      seen.browse = e2e::ControlText(Control(dialog, "BrowseButton"));
      seen.ok = e2e::ControlText(Control(dialog, "OKButton"));
      seen.cancel = e2e::ControlText(Control(dialog, "CancelButton"));
      seen.path = e2e::ControlText(Control(dialog, "PathEdit"));
      if (c.screenshot) e2e::SaveScreenshot(Artefact(c.screenshot));
      e2e::Click(Control(dialog, "OKButton"));
      seen.box = AnswerBox(IDOK);
      seen.openAfterBox = StillShown(dialog);
      GiveUp(dialog);
    }));
    ASSERT_TRUE(dialogShown_) << "no dialog named NewDiskForm";
    EXPECT_EQ("Setup benötigt die nächste Diskette", seen.caption);
    EXPECT_EQ(RequestText(3, c.folderWord), seen.request);
    EXPECT_EQ("&Pfad:", seen.pathLabel);
    EXPECT_EQ("&Durchsuchen...", seen.browse);
    EXPECT_EQ("OK", seen.ok);
    EXPECT_EQ("Abbruch", seen.cancel);
    EXPECT_EQ(scratch_.Path(), seen.path);

    EXPECT_EQ(MissingFileText("SETUP.3", scratch_.Path(), c.folderWord), seen.box.Text);
    EXPECT_EQ("Error", seen.box.Caption);
    EXPECT_EQ(e2e::BoxIcon::Exclamation, seen.box.Icon) << e2e::BoxIconName(seen.box.Icon);
    EXPECT_EQ(std::vector<std::string>{"OK"}, seen.box.Buttons);
    EXPECT_TRUE(seen.openAfterBox) << "the dialog closed without the file";
    EXPECT_EQ(scratch_.Path(), directory);
  }
}

// The directory the error names: the full path of the trimmed text, without a trailing
// backslash unless it is a root.
TEST_F(NewDiskTest, OkWithoutTheFileNamesTheDirectoryLookedInAndKeepsTheDialogOpen) {
  IsWin4 = true;
  SetCurrentDirectoryA(scratch_.Path().c_str());
  const std::string dir = scratch_.Path();
  const struct {
    std::string typed, named;
  } cases[] = {{dir, dir},
               {dir + "\\", dir},
               {"  " + dir + "  ", dir},
               {"Leer", dir + "\\Leer"},
               {"", dir},
               {"C:\\", "C:\\"}};
  std::vector<std::string> texts;
  std::vector<bool> open;
  std::string directory = "C:\\Vorher";
  EXPECT_FALSE(RunSelectDisk(7, directory, [&cases, &texts, &open](HWND dialog) {
    for (const auto& c : cases) {
      e2e::TypeText(Control(dialog, "PathEdit"), c.typed);
      e2e::Click(Control(dialog, "OKButton"));
      texts.push_back(AnswerBox(IDOK).Text);
      open.push_back(StillShown(dialog));
    }
    GiveUp(dialog);
  }));
  ASSERT_TRUE(dialogShown_) << "no dialog named NewDiskForm";
  ASSERT_EQ(std::size(cases), texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE("typed \"" + cases[i].typed + "\"");
    EXPECT_EQ(MissingFileText("SETUP.7", cases[i].named, "den Ordner"), texts[i]);
    EXPECT_TRUE(open[i]);
  }
  EXPECT_EQ("C:\\Vorher", directory);
}

// Accepted when the file is there; the directory comes back as the full path of the text as
// typed, with a trailing backslash. Blanks around the text are no part of it: the directory
// returned is the one where the file was found. Enter acts as OK.
TEST_F(NewDiskTest, OkWithTheFileReturnsTheFullPathOfTheTypedDirectory) {
  SetCurrentDirectoryA(scratch_.Path().c_str());
  const std::string disk = DiskDir("Disk4", "SETUP.4");
  const struct {
    std::string typed;
    bool enter;  // else the OK button
    std::string returned;
  } cases[] = {{disk, true, disk + "\\"},
               {disk + "\\", false, disk + "\\"},
               {"Disk4", false, disk + "\\"},
               {"  " + disk + "  ", true, disk + "\\"}};
  for (const auto& c : cases) {
    SCOPED_TRACE("typed \"" + c.typed + "\"");
    std::string directory = "C:\\Vorher";
    bool closed = false;
    EXPECT_TRUE(RunSelectDisk(4, directory, [&c, &closed](HWND dialog) {
      const HWND edit = Control(dialog, "PathEdit");
      e2e::TypeText(edit, c.typed);
      if (c.enter)
        e2e::PressKey(edit, VK_RETURN);
      else
        e2e::Click(Control(dialog, "OKButton"));
      closed = e2e::WaitForWindowGone(dialog, WaitMs);
    }));
    ASSERT_TRUE(dialogShown_) << "no dialog named NewDiskForm";
    EXPECT_TRUE(closed);
    EXPECT_EQ(c.returned, directory);
  }
}

TEST_F(NewDiskTest, CancelClosesOnlyWhenTheUserConfirmsLeavingSetup) {
  // Even a path that holds the file is not taken on Cancel.
  const std::string disk = DiskDir("Disk5", "SETUP.5");
  e2e::MessageBoxContent question;
  bool openAfterNo = false, closedAfterYes = false;
  std::string directory = "C:\\Vorher";
  EXPECT_FALSE(RunSelectDisk(5, directory, [&](HWND dialog) {
    e2e::TypeText(Control(dialog, "PathEdit"), disk);
    e2e::Click(Control(dialog, "CancelButton"));
    question = AnswerBox(IDNO);
    openAfterNo = StillShown(dialog);
    e2e::Click(Control(dialog, "CancelButton"));
    AnswerBox(IDYES);
    closedAfterYes = e2e::WaitForWindowGone(dialog, WaitMs);
  }));
  ASSERT_TRUE(dialogShown_) << "no dialog named NewDiskForm";
  EXPECT_EQ("Setup beenden", question.Caption);
  EXPECT_EQ(e2e::BoxIcon::Question, question.Icon) << e2e::BoxIconName(question.Icon);
  EXPECT_TRUE(openAfterNo) << "closed although the user stayed";
  EXPECT_TRUE(closedAfterYes);
  EXPECT_EQ("C:\\Vorher", directory);
}

// Escape asks the same question as the Cancel button.
TEST_F(NewDiskTest, EscapeActsAsCancel) {
  e2e::MessageBoxContent question;
  bool closed = false;
  std::string directory = scratch_.Path();
  EXPECT_FALSE(RunSelectDisk(6, directory, [&](HWND dialog) {
    e2e::PressKey(Control(dialog, "PathEdit"), VK_ESCAPE);
    question = AnswerBox(IDYES);
    closed = e2e::WaitForWindowGone(dialog, WaitMs);
  }));
  ASSERT_TRUE(dialogShown_) << "no dialog named NewDiskForm";
  EXPECT_EQ("Setup beenden", question.Caption);
  EXPECT_TRUE(closed);
}

// Alt+P (the mnemonic of "&Pfad:") brings the focus back to the path field from elsewhere.
TEST_F(NewDiskTest, PathLabelMnemonicFocusesThePathField) {
  std::string focusAfterTab, focusAfterMnemonic;
  std::string directory = scratch_.Path();
  RunSelectDisk(2, directory, [&](HWND dialog) {
    const HWND edit = Control(dialog, "PathEdit");
    e2e::WaitUntil([&] { return e2e::FocusedControl(dialog) == edit; }, WaitMs);
    e2e::PressKey(edit, VK_TAB);
    HWND focus = nullptr;
    e2e::WaitUntil([&] { return (focus = e2e::FocusedControl(dialog)) && focus != edit; }, WaitMs);
    focusAfterTab = e2e::ControlName(focus);
    PostMessageA(focus, WM_SYSCHAR, 'p', LPARAM(1) << 29);  // with Alt held
    e2e::WaitUntil([&] { return (focus = e2e::FocusedControl(dialog)) == edit; }, WaitMs);
    focusAfterMnemonic = e2e::ControlName(focus);
    GiveUp(dialog);
  });
  ASSERT_TRUE(dialogShown_) << "no dialog named NewDiskForm";
  EXPECT_EQ("BrowseButton", focusAfterTab);
  EXPECT_EQ("PathEdit", focusAfterMnemonic);
}

// On the older shell Browse opens the program's own select-directory dialog; its choice lands in
// the path field, and OK then takes it.
TEST_F(NewDiskTest, BrowseOnTheOlderShellPutsTheChosenDirectoryIntoThePathField) {
  IsWin4 = false;
  const std::string disk = DiskDir("Disk8", "SETUP.8");
  bool ownDialog = false;
  std::string pathAfterBrowse;
  std::string directory = scratch_.Path();
  EXPECT_TRUE(RunSelectDisk(8, directory, [&](HWND dialog) {
    e2e::Click(Control(dialog, "BrowseButton"));
    const HWND selDir = WaitForShown("SelDirForm");
    if (!selDir) return;
    ownDialog = true;
    const HWND dirEdit = Control(selDir, "DirEdit");
    e2e::TypeText(dirEdit, disk);
    e2e::PressKey(dirEdit, VK_RETURN);
    e2e::WaitForWindowGone(selDir, WaitMs);
    const HWND edit = Control(dialog, "PathEdit");
    e2e::WaitUntil([&] { return (pathAfterBrowse = e2e::ControlText(edit)) == disk; }, WaitMs);
    e2e::PressKey(edit, VK_RETURN);
    e2e::WaitForWindowGone(dialog, WaitMs);
  }));
  ASSERT_TRUE(dialogShown_) << "no dialog named NewDiskForm";
  EXPECT_TRUE(ownDialog) << "no dialog named SelDirForm";
  EXPECT_EQ(disk, pathAfterBrowse);
  EXPECT_EQ(disk + "\\", directory);
}

// The disk picture as it appears in the paint box: the resource's pixels, with the pure blue
// ones showing the paint box's background.
TEST_F(NewDiskTest, DiskPictureShowsTheBackgroundWhereItIsBlue) {
  TBitmap picture;
  ASSERT_TRUE(picture.LoadFromResourceName(GetModuleHandleA(nullptr), "DISKIMAGE"));
  const int size = 48;
  ASSERT_EQ(size, picture.Width());
  ASSERT_EQ(size, picture.Height());

  TNewDiskForm form;
  form.Show();
  Application.ProcessMessages();
  form.DiskPaintBox.Invalidate();
  form.DiskPaintBox.Update();
  TPixels shown(size, size, RGB(1, 2, 3));
  const HDC boxDc = GetDC(form.DiskPaintBox.Handle());
  BitBlt(shown.Dc(), 0, 0, size, size, boxDc, 0, 0, SRCCOPY);
  ReleaseDC(form.DiskPaintBox.Handle(), boxDc);
  GdiFlush();

  const COLORREF background = GetSysColor(COLOR_BTNFACE);
  const HDC pictureDc = CreateCompatibleDC(nullptr);
  const HGDIOBJ old = SelectObject(pictureDc, picture.Handle());
  int blue = 0, mismatches = 0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const COLORREF source = GetPixel(pictureDc, x, y);
      const bool transparent = source == RGB(0, 0, 255);
      blue += transparent;
      const COLORREF expected = transparent ? background : source;
      if (shown.At(x, y) != expected && ++mismatches <= 5)
        ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << shown.At(x, y) << " instead of " << expected;
    }
  }
  SelectObject(pictureDc, old);
  DeleteDC(pictureDc);
  EXPECT_GT(blue, 0) << "the picture has no transparent parts";
  EXPECT_EQ(0, mismatches);
}

}  // namespace
