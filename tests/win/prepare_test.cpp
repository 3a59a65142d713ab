// The directory values, the private temporary directory and the exit clean-up, on the version
// the test prefix reports (the newer shell on NT).
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <string>

#include "common/errors.h"
#include "common/pathtext.h"
#include "common/sysdirs.h"
#include "common/winplatform.h"
#include "startup/constants.h"
#include "startup/globals.h"
#include "startup/prepare.h"
#include "startup/winversion.h"
#include "system/fileutil.h"
#include "tests/win/win_testutil.h"

namespace {

// Asks the shell directly, so the expected folders don't come from the code under test. A failed
// call gives an empty string. The trailing backslash goes, except at a root, because the tests
// compare whole strings.
std::string FolderOf(int csidl) {
  char path[MAX_PATH] = "";
  if (FAILED(SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return "";
  return StripBackslashUnlessRoot(path);
}

// A directory that can't be searched gives false, so a missing one doesn't pass as empty.
bool IsEmptyDirectory(const std::string& dir) {
  WIN32_FIND_DATAA data;
  const HANDLE find = FindFirstFileA((AppendBackslash(dir) + "*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  int entries = 0;
  do {
    const std::string name = data.cFileName;
    if (name != "." && name != "..") ++entries;
  } while (FindNextFileA(find, &data));
  // An open search handle would keep the directory from being removed later.
  FindClose(find);
  return entries == 0;
}

class Startup : public ::testing::Test {
protected:
  static void SetUpTestSuite() { InitStartupModules(); }
  // The startup values are globals shared by the tests, so they are reset both before and after
  // each one.
  void SetUp() override { ResetStartupValues(); }
  void TearDown() override {
    // Has to come before the reset, while TempDir still names what the test created. The check
    // keeps an empty path away from the tree deletion.
    if (!TempDir.empty()) DeletePathTree(TempDir, true, true, true);
    ResetStartupValues();
  }
};

TEST_F(Startup, DirectoryValuesOnTheNewerShell) {
  ASSERT_TRUE(ReadShellIsNew());
  ASSERT_TRUE(IsNT);
  char buffer[MAX_PATH];
  GetWindowsDirectoryA(buffer, MAX_PATH);
  const std::string windows = buffer;
  GetSystemDirectoryA(buffer, MAX_PATH);
  const std::string system = buffer;

  IsAdmin = true;
  DetermineDirectoryValues();
  EnsureShellFolders();
  EXPECT_EQ(WinDir, windows);
  EXPECT_EQ(SystemDir, system);  // inside the Windows directory: no probe, no fallback
  EXPECT_EQ(SystemDrive, EnvValue("SystemDrive"));
  EXPECT_EQ(ProgramFilesDir, ProgramFilesOfThisProcess());
  EXPECT_EQ(CommonFilesDir, ProgramFilesOfThisProcess() + "\\Common Files");

  const int userIds[] = {CSIDL_DESKTOPDIRECTORY, CSIDL_STARTMENU, CSIDL_PROGRAMS, CSIDL_STARTUP, CSIDL_SENDTO,
                         CSIDL_FONTS};
  const int commonIds[] = {CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_COMMON_STARTMENU, CSIDL_COMMON_PROGRAMS,
                           CSIDL_COMMON_STARTUP, CSIDL_SENDTO, CSIDL_FONTS};
  for (int slot = 0; slot < ShellFolderSlotCount; ++slot) {
    EXPECT_FALSE(UserFolders[slot].empty()) << slot;
    EXPECT_NE(UserFolders[slot].back(), '\\') << slot;
    EXPECT_EQ(UserFolders[slot], FolderOf(userIds[slot])) << slot;
    EXPECT_EQ(CommonFolders[slot], FolderOf(commonIds[slot])) << slot;
  }
  EXPECT_NE(CommonFolders[sfDesktop], UserFolders[sfDesktop]);
  EXPECT_EQ(FontsDir, UserFolders[sfFonts]);

  ChosenGroup = "Gruppe";
  EXPECT_EQ(SubstituteConstants("{group}"), CommonFolders[sfPrograms] + "\\Gruppe");
  EXPECT_EQ(SubstituteConstants("{%SystemDrive}"), SystemDrive);
}

TEST_F(Startup, NonAdministratorGetsTheUsersFoldersAsCommonFolders) {
  IsAdmin = false;
  DetermineDirectoryValues();
  EnsureShellFolders();
  // Checked first because two tables of empty strings would also compare equal.
  EXPECT_FALSE(CommonFolders[sfDesktop].empty());
  EXPECT_EQ(CommonFolders, UserFolders);
}

// A run whose constants name no shell folder never asks the shell; the first that does gets them.
TEST_F(Startup, ShellFoldersAreAskedForWhenAConstantFirstNamesOne) {
  IsAdmin = true;
  DetermineDirectoryValues();
  ChosenDir = "C:\\Ziel";
  ChosenGroup = "Gruppe";
  EXPECT_EQ(SubstituteConstants("{app}\\{groupname}|{win}"), "C:\\Ziel\\Gruppe|" + WinDir);
  // Neither {app}, {groupname} nor {win} needs a shell folder, so the tables are still empty here.
  EXPECT_TRUE(UserFolders[sfDesktop].empty());
  EXPECT_TRUE(FontsDir.empty());

  // One user constant loads the common folders and FontsDir along with the user's, which the next
  // two lines check.
  EXPECT_EQ(SubstituteConstants("{userdesktop}"), FolderOf(CSIDL_DESKTOPDIRECTORY));
  EXPECT_EQ(CommonFolders[sfPrograms], FolderOf(CSIDL_COMMON_PROGRAMS));
  EXPECT_EQ(FontsDir, UserFolders[sfFonts]);
}

TEST_F(Startup, WritabilityProbeLeavesNothingBehind) {
  TScratchDir scratch;
  EXPECT_TRUE(DirectoryIsWritable(scratch.Path()));
  EXPECT_TRUE(IsEmptyDirectory(scratch.Path()));
  // A missing directory counts as not writable; it is not created for the probe.
  EXPECT_FALSE(DirectoryIsWritable(scratch / "missing"));
}

TEST_F(Startup, PrivateTempDirIsCreatedBelowTheTemporaryDirectory) {
  CreatePrivateTempDir();
  EXPECT_TRUE(IsDirectory(TempDir));
  // Searching backwards from position 0 can only match at the start, so this is a "starts with"
  // test.
  EXPECT_EQ(TempDir.rfind(TempDirPath() + "ob-", 0), 0u) << TempDir;
  EXPECT_EQ(TempDir.size(), TempDirPath().size() + 12) << TempDir;  // "ob-" + 5 + ".tmp"
  EXPECT_EQ(TempDir.substr(TempDir.size() - 4), ".tmp");
  EXPECT_EQ(SubstituteConstants("{tmp}\\x"), TempDir + "\\x");
}

TEST_F(Startup, PrivateTempDirFailureNamesTheDirectory) {
  // A directory in which nothing can be created: the process table of the Linux host.
  ASSERT_TRUE(IsDirectory("Z:\\proc"));
  char saved[4096] = "";
  // TMP belongs to the whole process, so its old value is kept and put back below, or later tests
  // would get the unusable directory.
  const bool hadTmp = GetEnvironmentVariableA("TMP", saved, sizeof(saved)) != 0;
  SetEnvironmentVariableA("TMP", "Z:\\proc");
  try {
    CreatePrivateTempDir();
    // Records the failure without leaving the function, so TMP is still restored.
    ADD_FAILURE() << "created " << TempDir;
  } catch (const Exception& e) {
    const std::string& text = e.Message();
    // Only the start and the end of the message are compared, since the characters between "ob-"
    // and ".tmp" vary.
    EXPECT_EQ(text.rfind("Setup konnte das Verzeichnis \"Z:\\proc\\ob-", 0), 0u) << text;
    const std::string end = ".tmp\" nicht erstellen";
    // The size is compared first because the unsigned subtraction would wrap around on a shorter
    // text.
    EXPECT_TRUE(text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0) << text;
  }
  // A null value removes the variable, which restores the state where TMP wasn't set.
  SetEnvironmentVariableA("TMP", hadTmp ? saved : nullptr);
  // After a failure TempDir stays empty, so TearDown has nothing to delete.
  EXPECT_TRUE(TempDir.empty());
}

TEST_F(Startup, CleanupRemovesExitListsAndTheTemporaryTree) {
  TScratchDir scratch;
  CreatePrivateTempDir();
  // A copy, so the check after the clean-up doesn't depend on what TempDir holds by then.
  const std::string tempDir = TempDir;
  WriteTextFile(TempDir + "\\a.tmp", "data");
  WriteTextFile(TempDir + "\\readonly.tmp", "data");
  // Windows refuses to delete a read-only file, so the tree goes only if the clean-up clears the
  // attribute first.
  SetFileAttributesA((TempDir + "\\readonly.tmp").c_str(), FILE_ATTRIBUTE_READONLY);
  CreateDirectoryA((TempDir + "\\sub").c_str(), nullptr);
  WriteTextFile(TempDir + "\\sub\\b.tmp", "data");

  WriteTextFile(scratch / "delete.me", "data");
  WriteTextFile(scratch / "keep.me", "data");
  // The second entry doesn't exist: it must not stop the clean-up from going on to the
  // directories.
  DeleteFilesAtExit = {scratch / "delete.me", scratch / "missing.file"};
  // Listed in the order of creation, removed newest first: "parent\child" goes before "parent",
  // which can then go too; "kept" holds a file of someone else's and stays.
  CreateDirectoryA((scratch / "parent").c_str(), nullptr);
  CreateDirectoryA((scratch / "parent\\child").c_str(), nullptr);
  CreateDirectoryA((scratch / "empty").c_str(), nullptr);
  CreateDirectoryA((scratch / "kept").c_str(), nullptr);
  WriteTextFile(scratch / "kept\\foreign.txt", "data");
  RemoveDirsAtExit = {scratch / "parent", scratch / "parent\\child", scratch / "empty", scratch / "kept"};

  CleanupAtExit();
  EXPECT_FALSE(PathExists(tempDir));
  EXPECT_FALSE(PathExists(scratch / "delete.me"));
  EXPECT_TRUE(PathExists(scratch / "keep.me"));
  EXPECT_FALSE(PathExists(scratch / "parent"));
  EXPECT_FALSE(PathExists(scratch / "empty"));
  EXPECT_TRUE(PathExists(scratch / "kept\\foreign.txt"));
  // Both lists are emptied as well, even though "missing.file" and "kept" had nothing removed for
  // them.
  EXPECT_TRUE(DeleteFilesAtExit.empty());
  EXPECT_TRUE(RemoveDirsAtExit.empty());
}

}  // namespace
