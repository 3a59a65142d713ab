/*
 * Checks the helpers for environment values, path attributes, the temporary directory, short
 * paths, shell folders, the command line and the Windows version. Most tests call the helpers
 * directly on a scratch directory and put changed variables or the current directory back
 * afterwards. The SysParamsChild and SysPlatformChild tests need another command line or Windows
 * version: they skip themselves in a normal run and do their work in a copy of the program started
 * by CommandLine.OwnParameters or Platform.Versions.
 */
#include "common/sysdirs.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <optional>

#include "common/params.h"
#include "common/pathtext.h"
#include "common/registry.h"
#include "common/shellfolders.h"
#include "common/winplatform.h"
#include "tests/win/win_testutil.h"

namespace {

TEST(EnvValue, GrowsBeyondTheFirstBuffer) {
  // The middle lengths lie around 256 bytes: 255 characters and the terminator fill exactly 256,
  // while 256 characters need 257.
  for (size_t length : {1u, 254u, 255u, 256u, 5000u}) {
    const std::string value(length, 'v');
    TEnvOverride env("OB_SYS_LONG", value.c_str());
    EXPECT_EQ(EnvValue("OB_SYS_LONG"), value) << length;
  }
  TEnvOverride unset("OB_SYS_LONG", nullptr);
  EXPECT_EQ(EnvValue("OB_SYS_LONG"), "");
}

TEST(PathAttributes, TrailingBackslashAndRoots) {
  TScratchDir scratch;
  const std::string file = scratch / "f.txt";
  WriteTextFile(file, "x");
  EXPECT_TRUE(IsDirectory("C:\\"));
  EXPECT_TRUE(IsDirectory(scratch.Path() + "\\"));
  EXPECT_TRUE(IsDirectory(scratch.Path()));
  EXPECT_FALSE(IsDirectory(file));
  EXPECT_TRUE(PathExists(file));
  EXPECT_TRUE(PathExists(file + "\\"));  // one trailing backslash is removed before asking
  EXPECT_FALSE(PathExists(scratch / "missing"));
  EXPECT_TRUE(FileExists(file));
  EXPECT_FALSE(FileExists(scratch.Path()));
  EXPECT_FALSE(FileExists(scratch / "missing"));
  EXPECT_EQ(PathAttributes(scratch / "missing"), INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(PathExists("Q:\\"));  // a drive that does not exist fails without a box
}

TEST(TempDirPath, FallsBackFromFilesToTheWindowsDirectory) {
  TScratchDir scratch;
  const std::string file = scratch / "notadir";
  const std::string tmpDir = scratch / "tmp";
  const std::string tempDir = scratch / "temp";
  WriteTextFile(file, "x");
  CreateDirectoryA(tmpDir.c_str(), nullptr);
  CreateDirectoryA(tempDir.c_str(), nullptr);
  struct Case {
    std::optional<std::string> tmp, temp;  // nullopt: unset
    std::string expected;
  };
  const std::string windowsDir = AppendBackslash(WindowsDirPath());
  // Each row gives TMP, TEMP and the expected result, which ends in exactly one backslash. TMP is
  // preferred; a value that is empty or names a file is passed over for TEMP, and when neither
  // serves the Windows directory is the answer.
  const Case cases[] = {
      {tmpDir, tempDir, tmpDir + "\\"},
      {tmpDir + "\\", std::nullopt, tmpDir + "\\"},
      {file, tempDir, tempDir + "\\"},
      {"", tempDir, tempDir + "\\"},
      {file, file, windowsDir},
      {std::nullopt, std::nullopt, windowsDir},
  };
  for (const Case& c : cases) {
    // Both overrides end with each pass of the loop, so no row sees the values of the one before.
    TEnvOverride tmp("TMP", c.tmp ? c.tmp->c_str() : nullptr), temp("TEMP", c.temp ? c.temp->c_str() : nullptr);
    EXPECT_EQ(TempDirPath(), c.expected) << c.tmp.value_or("(unset)");
  }
}

TEST(TempDirPath, RelativeValueBecomesAFullPath) {
  TScratchDir scratch;
  CreateDirectoryA((scratch / "rel").c_str(), nullptr);
  char previous[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, previous);
  SetCurrentDirectoryA(scratch.Path().c_str());
  TEnvOverride tmp("TMP", "rel");
  const std::string temp = TempDirPath();
  // Restored before the scratch directory is removed, because Windows does not delete a directory
  // that is a process's current one.
  SetCurrentDirectoryA(previous);
  EXPECT_EQ(temp, scratch / "rel\\");
}

TEST(ShortPathOf, ShortFormOrThePathUnchanged) {
  TScratchDir scratch;
  // The spaces and the length rule this out as an 8.3 name, so the short form must differ from it.
  const std::string dir = scratch / "A Long Directory Name";
  CreateDirectoryA(dir.c_str(), nullptr);
  const std::string shortPath = ShortPathOf(dir);
  EXPECT_EQ(shortPath.find(' '), std::string::npos) << shortPath;
  EXPECT_TRUE(IsDirectory(shortPath)) << shortPath;
  EXPECT_EQ(ShortPathOf(scratch / "missing file.txt"), scratch / "missing file.txt");
}

TEST(LongPaths, HelpersNeitherCutNorOverrun) {
  // A path beyond the system's limit, created through the wide API; the A functions refuse it.
  TScratchDir scratch;
  std::string path = scratch.Path();
  while (path.size() <= 2 * MAX_PATH) {
    path += "\\" + std::string(40, 'd');
    const std::wstring wide = L"\\\\?\\" + std::wstring(path.begin(), path.end());
    ASSERT_TRUE(CreateDirectoryW(wide.c_str(), nullptr));
  }
  EXPECT_EQ(ShortPathOf(path), path);
  EXPECT_FALSE(PathExists(path));
  TEnvOverride tmp("TMP", path.c_str()), temp("TEMP", nullptr);
  EXPECT_EQ(EnvValue("TMP"), path);
  EXPECT_EQ(TempDirPath(), AppendBackslash(WindowsDirPath()));  // not usable, so the fallback
}

TEST(ShellFolderPath, SpecialFoldersOnTheNewerShellOnly) {
  // ShellIsNew is shared by the whole program, so the test sets it both ways and puts the old
  // value back for later tests.
  const bool saved = ShellIsNew;
  ShellIsNew = true;
  const std::string programs = ShellFolderPath(CSIDL_PROGRAMS);
  EXPECT_TRUE(IsDirectory(programs)) << programs;
  // "\Programs" has 9 characters.
  EXPECT_EQ(programs.substr(programs.size() - 9), "\\Programs");
  EXPECT_TRUE(IsDirectory(ShellFolderPath(CSIDL_FONTS)));
  EXPECT_EQ(ShellFolderPath(0x7E), "");  // no such folder
  ShellIsNew = false;
  EXPECT_EQ(ShellFolderPath(CSIDL_PROGRAMS), "");
  ShellIsNew = saved;
}

// The command line of a child started by its bare name with these arguments.
TEST(SysParamsChild, ParamsOfTheProcessCommandLine) {
  if (!IsChildRole("win7")) GTEST_SKIP() << "runs as a child of CommandLine.OwnParameters";
  // The parent passes five arguments after the program name, but the empty "" yields no parameter.
  // That leaves the filter, "two words", a"b c"d joined to "ab cd", and the /DIR argument. Indexes
  // outside 0 to 4 give an empty string.
  EXPECT_EQ(CountParams(), 4);
  EXPECT_EQ(ParamByIndex(1), "--gtest_filter=SysParamsChild.*");
  EXPECT_EQ(ParamByIndex(2), "two words");
  EXPECT_EQ(ParamByIndex(3), "ab cd");
  EXPECT_EQ(ParamByIndex(4), "/DIR=C:\\Program Files\\App");
  EXPECT_EQ(ParamByIndex(5), "");
  EXPECT_EQ(ParamByIndex(-1), "");
  const std::string self = ParamByIndex(0);
  EXPECT_EQ(self.substr(1, 2), ":\\") << self;  // a full path although the command line had none
  // The backslash and "obsys_args.exe" make 15 characters.
  EXPECT_EQ(self.substr(self.size() - 15), "\\obsys_args.exe") << self;
  EXPECT_EQ(CommandLineTail().substr(0, 15), "--gtest_filter=");
}

TEST(CommandLine, OwnParameters) {
  // Started by its bare name, so that the child can check that parameter 0 is still a full path.
  ExpectChildPasses("obsys_args.exe", "win7", "SysParamsChild.*", "\"two words\" \"\" a\"b c\"d \"/DIR=C:\\Program Files\\App\"",
                    true);
}

// Platform answers under older Windows versions, in children started under them.
TEST(SysPlatformChild, Windows95) {
  if (!IsChildRole("win95")) GTEST_SKIP() << "runs as a child of Platform.Versions";
  EXPECT_FALSE(PlatformIsNT());
  InitShellIsNew();
  EXPECT_TRUE(ReadShellIsNew());
  // Windows 95 has no administrator accounts, so its user counts as one.
  EXPECT_TRUE(UserIsAdmin());
}

TEST(SysPlatformChild, NT351) {
  if (!IsChildRole("nt351")) GTEST_SKIP() << "runs as a child of Platform.Versions";
  EXPECT_TRUE(PlatformIsNT());
  InitShellIsNew();
  EXPECT_FALSE(ReadShellIsNew());
  // NT 3.51 has the old shell, so the special folder comes back empty, as does the Program Files
  // path.
  EXPECT_EQ(ShellFolderPath(CSIDL_PROGRAMS), "");
  EXPECT_EQ(ProgramFilesPath(), "");
}

TEST(SysPlatformChild, NT40) {
  if (!IsChildRole("nt40")) GTEST_SKIP() << "runs as a child of Platform.Versions";
  EXPECT_TRUE(PlatformIsNT());
  InitShellIsNew();
  EXPECT_TRUE(ReadShellIsNew());
  EXPECT_NE(ProgramFilesPath(), "");
  EXPECT_TRUE(UserIsAdmin());  // Wine's service manager opens for every user
}

TEST(Platform, Versions) {
  // Wine stores the version per executable name, so each version gets a name of its own.
  ExpectChildPasses("obsys_win95.exe", "win95", "SysPlatformChild.Windows95");
  ExpectChildPasses("obsys_nt351.exe", "nt351", "SysPlatformChild.NT351");
  ExpectChildPasses("obsys_nt40.exe", "nt40", "SysPlatformChild.NT40");
}

}  // namespace
