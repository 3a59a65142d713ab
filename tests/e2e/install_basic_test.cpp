// Installations end to end: the files arrive with their contents, time and attributes; the progress
// window while a question holds the installation; damaged data undone.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include "tests/e2e/install_fixture.h"

namespace e2e {
namespace {

using InstallBasics = InstallTest;

TEST_F(InstallBasics, FilesArriveWithContentsTimeAndAttributes) {
  AddFile("{app}\\programm.exe", std::string(200000, 'x') + "Ende");
  FileRecord& text = AddFile("{app}\\Daten\\liesmich.txt", "Hallo Welt\r\n");
  text.Attributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
  WriteSlices();
  ASSERT_NO_FATAL_FAILURE(StartInstallation());
  ASSERT_TRUE(FinishesInstallation());
  Shot("finished");

  EXPECT_EQ(Contents(0), FileContents(AppDir() + "\\programm.exe"));
  EXPECT_EQ(Contents(1), FileContents(AppDir() + "\\Daten\\liesmich.txt"));
  WIN32_FILE_ATTRIBUTE_DATA info{};
  ASSERT_TRUE(GetFileAttributesExA((AppDir() + "\\Daten\\liesmich.txt").c_str(), GetFileExInfoStandard, &info));
  EXPECT_TRUE(info.dwFileAttributes & FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(info.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN);
  FILETIME local{};
  FileTimeToLocalFileTime(&info.ftLastWriteTime, &local);
  EXPECT_EQ(Data().Entries.Files[1].FileTimeLow, local.dwLowDateTime);
  EXPECT_EQ(Data().Entries.Files[1].FileTimeHigh, local.dwHighDateTime);
  ASSERT_NO_FATAL_FAILURE(CloseFinishedWizard());
  EXPECT_TRUE(FolderIsEmpty(Tmp())) << "the temporary directory was left behind";
}

// Installieren clicked twice before the wizard hides: the second click reaches a wizard already
// handed over to the installation and must not start the step after it while files are copied.
TEST_F(InstallBasics, InstallierenClickedTwiceInstallsOnce) {
  for (int i = 0; i < 40; ++i) AddFile("{app}\\datei" + std::to_string(i) + ".bin", Noise(100000, i));
  WriteSlices();
  ASSERT_NO_FATAL_FAILURE(StartInstallation());
  Next();  // posted right behind the first, so both wait in the queue together
  ASSERT_TRUE(FinishesInstallation());
  for (int i = 0; i < 40; ++i)
    EXPECT_TRUE(Contents(i) == FileContents(AppDir() + "\\datei" + std::to_string(i) + ".bin")) << "file " << i;
  ASSERT_NO_FATAL_FAILURE(CloseFinishedWizard());
  EXPECT_TRUE(FolderIsEmpty(Tmp())) << "the temporary directory was left behind";
}

// A question during the installation holds it, with the progress window as it is then: centred
// over the main window, the phase, the file asked about, the gauge up to that file of all there is.
// Minimising hides the progress window, restoring shows it again, and the wizard, hidden for good
// since Installieren, stays hidden.
TEST_F(InstallBasics, ProgressWindowDuringAQuestionAndMinimised) {
  AddFile("{app}\\erste.txt", std::string(5000, 'e'));
  FileRecord& file = AddFile("{app}\\vorhanden.txt", "neu");
  file.ReplaceMode = ReplaceAlways;
  file.FileFlags = ffConfirmReplace;
  WriteSlices();
  ASSERT_TRUE(CreateDirectoryA(AppDir().c_str(), nullptr));
  ASSERT_TRUE(PutFileContents(AppDir() + "\\vorhanden.txt", "alt"));
  ASSERT_NO_FATAL_FAILURE(StartInstallation());

  HWND box = nullptr;
  const MessageBoxContent question = NextBox(box);
  ASSERT_TRUE(box);
  EXPECT_EQ(AppDir() + "\\vorhanden.txt\r\n\r\nDie Datei ist bereits vorhanden.\r\n\r\nSoll sie überschrieben werden?",
            question.Text);
  const HWND progress = ProgressWindow();
  ASSERT_TRUE(progress);
  EXPECT_TRUE(IsShown(progress));
  EXPECT_FALSE(IsShown(Wizard()));
  Shot("question");
  EXPECT_EQ("Setup", WindowText(progress));
  EXPECT_EQ("Extrahiere Dateien...", ControlText(FindControl(progress, "StatusLabel")));
  EXPECT_EQ(AppDir() + "\\vorhanden.txt", ControlText(FindControl(progress, "FilenameLabel")));
  EXPECT_EQ("Abbruch", ControlText(FindControl(progress, "CancelButton")));
  const HWND gauge = FindControl(progress, "ProgressGauge");
  EXPECT_EQ(Data().Entries.Files[0].PackedSize + Data().Entries.Files[1].PackedSize,
            SendMessageA(gauge, PBM_GETRANGE, FALSE, 0));
  EXPECT_EQ(Data().Entries.Files[0].PackedSize, SendMessageA(gauge, PBM_GETPOS, 0, 0));
  RECT client{}, window{};
  GetClientRect(Main(), &client);
  GetWindowRect(progress, &window);
  EXPECT_NEAR(client.right / 2, (window.left + window.right) / 2, 1);
  EXPECT_NEAR(client.bottom / 2, (window.top + window.bottom) / 2, 1);

  const HWND application = GetWindow(Main(), GW_OWNER);
  ASSERT_TRUE(PostMessageA(Main(), WM_SYSCOMMAND, SC_MINIMIZE, 0));
  EXPECT_TRUE(WaitUntil([&] { return IsIconic(application) && !IsShown(progress); }, WaitMs));
  ASSERT_TRUE(PostMessageA(application, WM_SYSCOMMAND, SC_RESTORE, 0));
  EXPECT_TRUE(WaitUntil([&] { return !IsIconic(application) && IsShown(progress); }, WaitMs));
  EXPECT_FALSE(WaitUntil([&] { return IsShown(Wizard()); }, 1000)) << "restoring showed the hidden wizard";

  ASSERT_TRUE(Answer(box, IDYES));
  ASSERT_TRUE(FinishesInstallation());
  EXPECT_EQ("neu", FileContents(AppDir() + "\\vorhanden.txt"));
  ASSERT_NO_FATAL_FAILURE(CloseFinishedWizard());
}

// Data that fails its checksum: the file's box names it and the step, Abort undoes everything.
TEST_F(InstallBasics, AbortAfterDamagedDataLeavesTheSystemAsItWas) {
  AddFile("{app}\\eins.txt", "eins");
  FileRecord& damaged = AddFile("{app}\\zwei.txt", "zwei");
  WriteSlices();
  damaged.DataChecksum ^= 1;
  const Snapshot before = TakeSnapshot();
  ASSERT_NO_FATAL_FAILURE(StartInstallation());

  const std::vector<MessageBoxContent> boxes = AnswerBoxesUntilExit();
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ(AppDir() + "\\zwei.txt\r\n\r\nEin Fehler trat beim Kopieren einer Datei auf.\r\n\r\n"
                       "Die Quelldatei ist fehlerhaft\r\n\r\n"
                       "Drücken Sie Wiederholen, um es erneut zu versuchen, Ignorieren, um diese Datei zu übergehen "
                       "(nicht empfohlen), oder Abbruch, um die Installation abzubrechen.",
            boxes[0].Text);
  EXPECT_EQ(before, TakeSnapshot()) << Differences(before, TakeSnapshot());
  EXPECT_TRUE(FolderIsEmpty(Tmp()));
}

}  // namespace
}  // namespace e2e
