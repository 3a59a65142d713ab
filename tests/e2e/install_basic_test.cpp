// A first installation end to end: the files arrive with their contents, time and attributes.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace e2e
