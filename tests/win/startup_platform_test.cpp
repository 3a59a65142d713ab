// Startup under other Windows versions, and the whole PrepareSetup from a real command line.
// Wine reads the version a program sees at its start from AppDefaults by the exe's file name, so
// each case runs this test program again under a name of its own, as a child process. The child
// tests skip themselves unless the parent started them.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <string>

#include "common/errors.h"
#include "common/pathtext.h"
#include "common/sysdirs.h"
#include "common/winplatform.h"
#include "compiler/writer/setup_writer.h"
#include "startup/constants.h"
#include "startup/globals.h"
#include "startup/prepare.h"
#include "startup/winversion.h"
#include "system/handles.h"
#include "tests/win/win_testutil.h"

namespace {

// ---- Parent side ------------------------------------------------------------------------------

class StartupUnderVersion : public ::testing::TestWithParam<const char*> {};

TEST_P(StartupUnderVersion, DirectoryValues) {
  const std::string version = GetParam();
  ExpectChildPasses("ob_st_" + version + ".exe", version.c_str(), "StartupChild.DirectoryValues");
}

INSTANTIATE_TEST_SUITE_P(Versions, StartupUnderVersion, ::testing::Values("nt351", "nt40", "winxp", "win95"));

TEST(StartupCommandLine, SingleFileModeRunsTheWholeStartup) {
  TScratchDir scratch;
  SetupData data;
  data.Header.AppTitle = "App";
  data.Header.Versions = {0x03000300, 0};
  data.Header.Flags = hfRestartAlways | hfWithUninstall;
  data.Header.Flags2 = hf2UninstallIconAlways;
  for (uint32_t size : {0xFFFFFFF0u, 0x30u}) {
    FileRecord file;
    file.DestPath = "{app}\\f";
    file.Versions = {0x03000300, 0};
    file.FileSize = size;
    data.Entries.Files.push_back(file);
    data.Entries.FileLocations.emplace_back();
  }
  // The setup data at offset 100 of the single file.
  WriteBytesToFile(scratch / "app.bin", std::string(100, 'x') + BuildSetupData(data));

  ChildRun run;
  run.ExeName = "ob_st_sl.exe";
  run.Filter = "StartupChild.SingleFile";
  run.FilterByEnvironment = true;  // Setup refuses parameters it does not know
  run.LeadingArgs = "/SL \"" + (scratch / "app.bin") + "\" 100 $20 /dir=C:\\Ziel \"/GROUP=Meine Gruppe\"";
  run.Role = scratch.Path();
  ExpectChildPasses(run);
}

// ---- Child side -------------------------------------------------------------------------------

std::string FolderOf(int csidl) {
  char path[MAX_PATH] = "";
  if (FAILED(SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return "";
  return StripBackslashUnlessRoot(path);
}

std::string C100Of(const std::string& text) {
  try {
    return "no error: " + SubstituteConstants(text);
  } catch (const Exception& e) {
    return e.Message();
  }
}

TEST(StartupChild, DirectoryValues) {
  const std::string version = ChildRole();
  if (version.empty()) GTEST_SKIP() << "runs only as a child of StartupUnderVersion";
  struct Expected {
    const char* version;
    bool isNT;
    uint16_t windowsVersion;
    bool shellIsNew;
  };
  const Expected table[] = {
      {"nt351", true, 0x0333, false},
      {"nt40", true, 0x0400, true},
      {"winxp", true, 0x0501, true},
      {"win95", false, 0x0400, true},
  };
  const Expected* expected = nullptr;
  for (const Expected& row : table)
    if (version == row.version) expected = &row;
  ASSERT_NE(expected, nullptr) << version;

  InitStartupModules();
  // The version really reached this process; otherwise every check below would be void.
  ASSERT_EQ(WindowsVersion, expected->windowsVersion);
  ASSERT_EQ(IsNT, expected->isNT);
  ASSERT_EQ(ReadShellIsNew(), expected->shellIsNew);

  // NT takes the environment's system drive; the Windows 95 family the Windows directory's.
  SetEnvironmentVariableA("SystemDrive", "Q:");
  IsAdmin = true;
  DetermineDirectoryValues();
  EnsureShellFolders();
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, MAX_PATH);
  EXPECT_EQ(WinDir, windows);
  EXPECT_EQ(SystemDrive, IsNT ? "Q:" : std::string(windows, 2));

  if (!expected->shellIsNew) {
    for (int slot = 0; slot < ShellFolderSlotCount; ++slot) {
      EXPECT_EQ(UserFolders[slot], "") << slot;
      EXPECT_EQ(CommonFolders[slot], "") << slot;
    }
    EXPECT_EQ(FontsDir, SystemDir);
    // The registry's folders are not consulted: the defaults below the system drive.
    EXPECT_EQ(ProgramFilesDir, "Q:\\Program Files");
    EXPECT_EQ(CommonFilesDir, "Q:\\Program Files\\Common Files");
    ChosenGroup = "G";
    EXPECT_EQ(C100Of("{group}"), "Interner Fehler C100");
    EXPECT_EQ(C100Of("{userdesktop}"), "Interner Fehler C100");
    EXPECT_EQ(C100Of("{commonprograms}"), "Interner Fehler C100");
    EXPECT_EQ(SubstituteConstants("{fonts}\\x.ttf"), SystemDir + "\\x.ttf");
    return;
  }

  EXPECT_EQ(ProgramFilesDir, ProgramFilesOfThisProcess());
  EXPECT_EQ(CommonFilesDir, ProgramFilesOfThisProcess() + "\\Common Files");
  for (int slot = 0; slot < ShellFolderSlotCount; ++slot) EXPECT_FALSE(UserFolders[slot].empty()) << slot;
  EXPECT_EQ(UserFolders[sfDesktop], FolderOf(CSIDL_DESKTOPDIRECTORY));
  EXPECT_EQ(CommonFolders[sfPrograms], FolderOf(CSIDL_COMMON_PROGRAMS));
  EXPECT_EQ(FontsDir, UserFolders[sfFonts]);
  EXPECT_EQ(SubstituteConstants("{userdesktop}|{fonts}"), UserFolders[sfDesktop] + "|" + UserFolders[sfFonts]);

  IsAdmin = false;
  DetermineDirectoryValues();
  EnsureShellFolders();
  EXPECT_EQ(CommonFolders, UserFolders);
}

TEST(StartupChild, SingleFile) {
  const std::string scratch = ChildRole();
  if (scratch.empty()) GTEST_SKIP() << "runs only as a child of StartupCommandLine";
  InitStartupModules();
  PrepareSetup();
  EXPECT_TRUE(SLMode);
  EXPECT_EQ(SLFile, scratch + "\\app.bin");
  EXPECT_EQ(SourceDir, scratch);
  EXPECT_EQ(SLDataOffset, 100);
  EXPECT_EQ(SLFilesOffset, 0x20);
  EXPECT_EQ(DirParam, "C:\\Ziel");
  EXPECT_EQ(GroupParam, "Meine Gruppe");
  EXPECT_EQ(Loaded().Header.AppTitle.Text(), "App");
  EXPECT_TRUE(NeedsRestart);
  EXPECT_TRUE(WillCreateIcons);
  EXPECT_EQ(BytesNeeded, 0x20u);
  EXPECT_FALSE(SystemDir.empty());
  // The shell folders wait for their first reader.
  EXPECT_TRUE(UserFolders[sfDesktop].empty());
  EXPECT_FALSE(SubstituteConstants("{userdesktop}").empty());
  EXPECT_FALSE(UserFolders[sfDesktop].empty());
  ASSERT_TRUE(IsDirectory(TempDir));
  EXPECT_EQ(SubstituteConstants("{src}\\a|{tmp}"), scratch + "\\a|" + TempDir);

  const std::string tempDir = TempDir;
  CleanupAtExit();
  EXPECT_FALSE(PathExists(tempDir));
}

}  // namespace
