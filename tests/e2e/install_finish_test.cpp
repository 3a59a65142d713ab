// After the installation, through setup.exe: the run entries in their order, the readme opened
// through the shell when the user leaves its box ticked, and the restart question in its place
// when a restart is needed.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/install_fixture.h"

namespace e2e {
namespace {

constexpr char ReadmeType[] = ".oblies";
constexpr char ReadmeClass[] = "OmbrelE2E.Liesmich";

class InstallFinish : public InstallTest {
protected:
  void TearDown() override {
    InstallTest::TearDown();
    RegDeleteTreeA(HKEY_CLASSES_ROOT, ReadmeType);
    RegDeleteTreeA(HKEY_CLASSES_ROOT, ReadmeClass);
  }
};

// Each run entry waits for its program unless it says not to; the readme opens with the program
// the shell has for its type once Beenden is pressed with the box ticked.
TEST_F(InstallFinish, RunEntriesInOrderThenTheReadmeThroughTheShell) {
  const std::string reporter = FileContents(std::string("Z:") + OB_REPORT_PROG);
  AddFile("{app}\\bericht.exe", reporter);
  AddFile("{app}\\Liesmich.oblies", "Lies mich").FileFlags = ffIsReadme;
  AddFile("{app}\\Zweite.oblies", "nicht angeboten").FileFlags = ffIsReadme;
  // The report program writes its command line and working directory into the report file.
  Data().Entries.Runs = {RunEntry("{app}\\bericht.exe", "erster", "", 0), RunEntry("{app}\\fehlt.exe", "", "", 0),
                         RunEntry("{app}\\bericht.exe", "zweiter", "", rnNoWait)};
  SetEnvironment("OB_REPORT_FILE", AppDir() + "\\bericht.txt");
  // The readme's type opens with the report program, which writes where the test can see it.
  const std::string command = "\"" + AppDir() + "\\bericht.exe\" \"%1\"";
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueA(HKEY_CLASSES_ROOT, ReadmeType, REG_SZ, "OmbrelE2E.Liesmich", 0));
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueA(HKEY_CLASSES_ROOT, (std::string(ReadmeClass) + "\\shell\\open\\command").c_str(),
                                        REG_SZ, command.c_str(), 0));
  WriteSlices();
  ASSERT_NO_FATAL_FAILURE(StartInstallation());

  // The first program has run to its end before the second entry is tried.
  HWND box = nullptr;
  const MessageBoxContent failure = NextBox(box);
  ASSERT_TRUE(box);
  EXPECT_TRUE(failure.Text.starts_with("Konnte folgende Datei nicht ausführen:\r\n" + AppDir() +
                                       "\\fehlt.exe\r\n\r\nFehler #2: "))
      << failure.Text;
  EXPECT_NE(std::string::npos, FileContents(AppDir() + "\\bericht.txt").find("bericht.exe erster\n"))
      << FileContents(AppDir() + "\\bericht.txt");
  Shot("runfailure");
  ASSERT_TRUE(Answer(box, IDOK));
  ASSERT_TRUE(FinishesInstallation());
  EXPECT_TRUE(WaitUntil([&] { return FileContents(AppDir() + "\\bericht.txt").find("zweiter") != std::string::npos; },
                        WaitMs));

  // Only the first readme is offered.
  EXPECT_TRUE(IsShown(Control("ShowReadmeCheck")));
  EXPECT_TRUE(IsChecked(Control("ShowReadmeCheck")));
  EXPECT_FALSE(IsShown(Control("YesRadio")));
  DeleteFileA((AppDir() + "\\bericht.txt").c_str());
  ASSERT_NO_FATAL_FAILURE(CloseFinishedWizard());
  EXPECT_TRUE(WaitUntil([&] { return FileContents(AppDir() + "\\bericht.txt") != "<missing>"; }, WaitMs))
      << "the readme was not opened";
  EXPECT_NE(std::string::npos, FileContents(AppDir() + "\\bericht.txt").find(AppDir() + "\\Liesmich.oblies"))
      << FileContents(AppDir() + "\\bericht.txt");
}

// A setup that always needs a restart asks for it in place of the readme; No ends Setup and
// Windows keeps running.
TEST_F(InstallFinish, ARestartIsAskedInPlaceOfTheReadme) {
  Data().Header.Flags |= hfRestartAlways;
  AddFile("{app}\\Liesmich.txt", "Lies mich").FileFlags = ffIsReadme;
  WriteSlices();
  ASSERT_NO_FATAL_FAILURE(StartInstallation());
  ASSERT_TRUE(FinishesInstallation());
  EXPECT_EQ("Um die Installation von Testprogramm abzuschließen, muß Setup Ihren Rechner neu starten. Möchten Sie nun "
            "neu starten?",
            Text("FinishedLabel"));
  EXPECT_TRUE(IsShown(Control("YesRadio")));
  EXPECT_TRUE(IsChecked(Control("YesRadio")));
  EXPECT_TRUE(IsShown(Control("NoRadio")));
  EXPECT_FALSE(IsShown(Control("ShowReadmeCheck")));
  Shot("restart");
  ASSERT_TRUE(Click(Control("NoRadio")));
  // Done, but the restart it needs is still to come.
  ASSERT_NO_FATAL_FAILURE(CloseFinishedWizard(3010));
  EXPECT_TRUE(FolderIsEmpty(Tmp()));
}

}  // namespace
}  // namespace e2e
