// setup.exe started from folders whose names the code page cannot hold (found through the
// system's short names) and from a path too long for the system's file functions.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "compiler/writer/setup_writer.h"
#include "tests/e2e/install_fixture.h"

namespace e2e {
namespace {

// A user's download folder as it is named around the world.
class ForeignSetupFolder : public InstallTest, public testing::WithParamInterface<const wchar_t*> {};

TEST_P(ForeignSetupFolder, SetupFindsItsFilesAndInstalls) {
  AddFile("{app}\\liesmich.txt", "Hallo aus einem Ordner mit fremdem Namen\r\n");
  WriteSlices();
  RunFromFolderNamed(GetParam());
  ASSERT_NO_FATAL_FAILURE(StartInstallation());
  ASSERT_TRUE(FinishesInstallation());
  Shot("finished");
  EXPECT_EQ(Contents(0), FileContents(AppDir() + "\\liesmich.txt"));
  ASSERT_NO_FATAL_FAILURE(CloseFinishedWizard());
  EXPECT_TRUE(FolderIsEmpty(Tmp())) << "the temporary directory was left behind";
}

INSTANTIATE_TEST_SUITE_P(Names, ForeignSetupFolder, testing::Values(L"\u0141ukasz", L"\u03A9mega", L"\u4E2D\u6587"),
                         [](const testing::TestParamInfo<const wchar_t*>& info) { return std::to_string(info.index); });

// A folder of 252 characters (of names that are their own short names): the program in it,
// "s.exe", can still be started, but "SETUP.0" beside it is beyond the system's limit of 259.
TEST(SetupPathTooLong, SaysSoInsteadOfCallingSetup0Missing) {
  const TempFolder base;
  const TempFolder tmp;
  std::string folder = base.Path() + "setupdir";
  while (folder.size() + 9 < 252) folder += "\\setupdir";
  folder += "\\" + std::string(252 - folder.size() - 1, 'd');
  ASSERT_EQ(252u, folder.size());
  // The wide functions with the \\?\ prefix are not bound to the length limit.
  for (size_t at = folder.find('\\', base.Path().size());; at = folder.find('\\', at + 1)) {
    ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + Widened(folder.substr(0, at))).c_str(), nullptr));
    if (at == std::string::npos) break;
  }
  const std::wstring program = L"\\\\?\\" + Widened(folder + "\\s.exe");
  ASSERT_TRUE(CopyFileW(Widened(std::string("Z:") + OB_SETUP_EXE).c_str(), program.c_str(), FALSE));
  SetupData data;
  data.Header.AppTitle = "Testprogramm";
  data.Header.AppTitleVer = "Testprogramm 1.0";
  data.Header.DefaultAppDir = "{pf}\\Testprogramm";
  data.Header.Versions = {0x04000400, 0};
  const std::string bytes = BuildSetupData(data);
  const HANDLE file = CreateFileW((L"\\\\?\\" + Widened(folder + "\\SETUP.0")).c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_NEW, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);

  const std::string tmpValue = tmp.Path().substr(0, tmp.Path().size() - 1);
  ChildProcess setup;
  ASSERT_TRUE(setup.StartWide(Widened(folder + "\\s.exe"), "", L"",
                              EnvironmentWith({{"TMP", tmpValue}, {"TEMP", tmpValue}})))
      << GetLastError();
  const HWND box = WaitForMessageBox(setup.Id(), 20000);
  ASSERT_TRUE(box) << "no message box appeared";
  const MessageBoxContent content = ReadMessageBox(box);
  EXPECT_EQ("Error", content.Caption);
  EXPECT_EQ("Der Pfad \"" + folder + "\\SETUP.0\" ist zu lang: Setup kann nur Pfade mit höchstens 259 Zeichen "
            "verwenden. Bitte kopieren Sie die Setup-Dateien in ein Verzeichnis mit kürzerem Pfad und starten Setup "
            "erneut.",
            content.Text);
  ASSERT_TRUE(PressButton(box, IDOK));
  DWORD exitCode = 0;
  ASSERT_TRUE(setup.Wait(10000, &exitCode));
  EXPECT_EQ(1620u, exitCode);
  EXPECT_TRUE(FolderIsEmpty(tmpValue));
}

}  // namespace
}  // namespace e2e
