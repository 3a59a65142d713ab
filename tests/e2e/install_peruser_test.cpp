// A setup for the user alone (privileges = "user"), compiled by the compiler's Windows build with
// the build's setup.exe and uninstaller: every output form asks Windows for no elevation (read
// through an activation context, as Windows reads it when it creates the process); installed
// through the wizard it lands in the user's own folder for programs, registers under
// HKEY_CURRENT_USER, puts its group into the user's Start menu, and writes nothing where only an
// administrator may write, although Wine lets every program do so; its uninstaller, started as
// the Uninstall key says, removes it all again. On the Windows 95 family it installs as every
// setup does there.
#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>

#include <string>

#include "tests/e2e/activation_context.h"
#include "tests/e2e/install_fixture.h"
#include "tests/e2e/linkreader.h"
#include "tests/e2e/uninstaller_run.h"
#include "uninstlog/undolog.h"

namespace e2e {
namespace {

std::string HostPath(const std::string& path) { return path[0] == '/' ? "Z:" + path : path; }

constexpr char UninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// Runs ombrel.exe with these arguments to its end; a failure unless it ends with 0.
testing::AssertionResult Compiles(const std::string& args) {
  ChildProcess compiler;
  if (!compiler.Start(HostPath(OB_OMBREL_EXE), args)) return testing::AssertionFailure() << "ombrel did not start";
  DWORD exitCode = 1;
  if (!compiler.Wait(60000, &exitCode)) return testing::AssertionFailure() << "ombrel did not end";
  if (exitCode != 0) return testing::AssertionFailure() << "ombrel " << args << " ended with " << exitCode;
  return testing::AssertionSuccess();
}

std::string ShellFolder(int csidl) {
  char folder[MAX_PATH] = "";
  return SUCCEEDED(SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, folder)) ? folder : "";
}

// The user's own folder for programs as the shell names it (FOLDERID_UserProgramFiles), else
// LOCALAPPDATA's "Programs".
std::string UserProgramFiles() {
  constexpr GUID userProgramFiles = {0x5cd7aee2, 0x2219, 0x4a67, {0xb8, 0x5d, 0x6c, 0x9c, 0xe1, 0x56, 0x60, 0xcb}};
  wchar_t* path = nullptr;
  std::string found;
  if (SUCCEEDED(SHGetKnownFolderPath(userProgramFiles, KF_FLAG_DONT_VERIFY, nullptr, &path)) && path) {
    char narrow[MAX_PATH] = "";
    WideCharToMultiByte(CP_ACP, 0, path, -1, narrow, sizeof narrow, nullptr, nullptr);
    found = narrow;
  }
  CoTaskMemFree(path);
  if (found.empty()) found = ShellFolder(CSIDL_LOCAL_APPDATA) + "\\Programs";
  return found;
}

class PerUserSetup : public InstallTest {
protected:
  void SetUp() override {
    InstallTest::SetUp();
    // Short enough for the uninstaller's texts; the fixture removes its Uninstall keys at the end.
    title_ = "OB E2E Benutzer";
    Data().Header.AppTitleVer = title_;
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
      RegDeleteTreeA(root, (std::string(UninstallKey) + "\\" + title_ + "_ob1").c_str());
    appDir_ = UserProgramFiles() + "\\" + title_;
    RemoveAtEnd(appDir_);
    for (const std::string& programs : ProgramsFolders()) RemoveAtEnd(programs + "\\" + Group);
    EXPECT_TRUE(CreateDirectoryA((Scratch() + "quellen").c_str(), nullptr));
    EXPECT_TRUE(PutFileContents(Scratch() + "quellen\\eins.txt", "Die erste Datei"));
    const std::string manifest =
        "[setup]\n"
        "app_title = \"" + title_ + "\"\n"
        "default_app_dir = '{userpf}\\" + title_ + "'\n"
        "default_group = \"" + std::string(Group) + "\"\n"
        "privileges = \"user\"\n"
        "[[files]]\n"
        "source = \"quellen/*\"\n"
        "dest_dir = \"{app}\"\n"
        "[[icons]]\n"
        "icon_path = '{group}\\Eins'\n"
        "target_path = '{app}\\eins.txt'\n"
        "[[registry]]\n"
        "root_key = \"HKCU\"\n"
        "sub_key = '" + TestKey() + "'\n"
        "value_name = \"Pfad\"\n"
        "value_kind = \"string\"\n"
        "value_data = '{app}'\n"
        "remove_value_on_uninstall = true\n"
        "remove_reg_key_if_empty_on_uninstall = true\n";
    EXPECT_TRUE(PutFileContents(Scratch() + "setup.toml", manifest));
  }

  // Compiles the manifest into Scratch()<folder> with the build's programs, adding the form's
  // options.
  testing::AssertionResult Compile(const std::string& folder, const std::string& form = "") {
    return Compiles("build \"" + Scratch() + "setup.toml\" -o \"" + Scratch() + folder + "\" --setup-exe \"" +
                    HostPath(OB_SETUP_EXE) + "\" --uninstaller \"" + HostPath(OB_UNINSTALLER_EXE) + "\" " + form);
  }

  // Compiles the setup beside SETUP.0 and installs it through the wizard with the directory it
  // proposes, started as the user starts it, with Wine reporting windowsVersion.
  void InstallFromTheOutputFolder(const std::string& windowsVersion) {
    ASSERT_TRUE(Compile("out"));
    for (const char* name : {"SETUP.0", "SETUP.1"})
      ASSERT_TRUE(CopyFileA((Scratch() + "out\\" + name).c_str(), (SetupFolder() + name).c_str(), FALSE)) << name;
    UseProgram(Scratch() + "out\\setup.exe");
    ASSERT_NO_FATAL_FAILURE(StartPrepared(windowsVersion, "", true));
    ASSERT_TRUE(FinishesInstallation());
    Shot("finished");
    ASSERT_NO_FATAL_FAILURE(CloseFinishedWizard());
  }

  std::string UninstallKeyName() const { return std::string(UninstallKey) + "\\" + title_ + "_ob1"; }

  // What only an administrator may change: the machine's registry of programs, the folder of
  // programs for all users, and the Start menu and desktop of all users.
  Snapshot AdministratorsPlaces() const {
    Snapshot shot;
    AddRegistry(shot, HKEY_LOCAL_MACHINE, "Software", "HKLM\\Software");
    AddTree(shot, ProgramFilesDir(), "{pf}");
    AddTree(shot, ShellFolder(CSIDL_COMMON_STARTMENU), "{commonstartmenu}");
    AddTree(shot, ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY), "{commondesktop}");
    return shot;
  }

  // The user's own places that the setup changes.
  Snapshot UsersPlaces() const {
    Snapshot shot;
    AddTree(shot, UserProgramFiles(), "{userpf}");
    AddTree(shot, ShellFolder(CSIDL_PROGRAMS), "{userprograms}");
    AddRegistry(shot, HKEY_CURRENT_USER, UninstallKeyName(), "HKCU uninstall");
    AddRegistry(shot, HKEY_CURRENT_USER, TestKey(), "HKCU\\test");
    return shot;
  }

  static constexpr char Group[] = "Ombrel Benutzer";
  std::string title_, appDir_;
};

TEST_F(PerUserSetup, EveryOutputFormAsksForNoElevation) {
  ASSERT_TRUE(Compile("slices"));
  ASSERT_TRUE(Compile("single", "--single-file"));
  ASSERT_TRUE(Compile("exe", "--exe peruser.exe"));
  for (const std::string& program : {Scratch() + "slices\\setup.exe", Scratch() + "single\\setup.exe",
                                     Scratch() + "exe\\peruser.exe"})
    EXPECT_EQ(RunLevelOf(program), ACTCTX_RUN_LEVEL_AS_INVOKER) << program;
  // The programs as built still ask for an administrator.
  EXPECT_EQ(RunLevelOf(HostPath(OB_SETUP_EXE)), ACTCTX_RUN_LEVEL_REQUIRE_ADMIN);
}

TEST_F(PerUserSetup, InstallsForTheUserAloneAndItsUninstallerRemovesIt) {
  ASSERT_FALSE(UserProgramFiles().empty());
  const Snapshot administrators = AdministratorsPlaces();
  const Snapshot users = UsersPlaces();

  ASSERT_NO_FATAL_FAILURE(InstallFromTheOutputFolder(""));

  // In the user's folder for programs, with the uninstaller that asks for no elevation.
  EXPECT_EQ("Die erste Datei", FileContents(appDir_ + "\\eins.txt"));
  const std::string uninstaller = appDir_ + "\\unins000.exe";
  EXPECT_EQ(RunLevelOf(uninstaller), ACTCTX_RUN_LEVEL_AS_INVOKER);
  TUndoChanges log;
  ASSERT_NO_THROW(log.LoadFromFile(appDir_ + "\\unins000.dat"));
  EXPECT_FALSE(log.AdminInstall);
  EXPECT_EQ("1:" + appDir_ + std::string(1, '\0'), RegistryValue(HKEY_CURRENT_USER, TestKey(), "Pfad"));

  // Registered for the user, and its group in the user's Start menu.
  const std::string key = UninstallKeyName();
  EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, key));
  const std::string command = RegistryValue(HKEY_CURRENT_USER, key, "UninstallString");
  ASSERT_EQ("1:\"" + uninstaller + "\"" + std::string(1, '\0'), command);
  const std::string group = ShellFolder(CSIDL_PROGRAMS) + "\\" + Group;
  EXPECT_EQ(appDir_ + "\\eins.txt", ReadShellLink(group + "\\Eins.lnk").value_or(LinkProperties{}).Path);
  EXPECT_EQ(GetFileAttributesA((ShellFolder(CSIDL_COMMON_PROGRAMS) + "\\" + Group).c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ("", Differences(administrators, AdministratorsPlaces()));

  TempFolder tmp;
  UninstallerRun run;
  ASSERT_TRUE(run.Start(command.substr(2, command.size() - 3),
                        EnvironmentWith({{"TMP", WithoutTrailingBackslash(tmp.Path())},
                                         {"TEMP", WithoutTrailingBackslash(tmp.Path())}})));
  HWND box = nullptr;
  EXPECT_EQ("Möchten Sie " + title_ + " und alle zugehörigen Komponenten vollständig entfernen?", run.NextBox(box).Text);
  ASSERT_TRUE(Answer(box, IDYES));
  EXPECT_EQ("Die Deinstallation von " + title_ + " ist abgeschlossen. Alle Teile wurden von Ihrem Computer entfernt.",
            run.NextBox(box).Text);
  ASSERT_TRUE(Answer(box, IDOK));
  ASSERT_TRUE(run.Ends());
  EXPECT_EQ("", Differences(users, UsersPlaces()));
  EXPECT_EQ("", Differences(administrators, AdministratorsPlaces()));
}

// The Windows 95 family has no administrators, and its list of programs reads only
// HKEY_LOCAL_MACHINE: there the setup installs as every setup does, {userpf} being {pf}.
TEST_F(PerUserSetup, OnTheWindows95FamilyItInstallsAsEverySetupThere) {
  const std::string appDir = ProgramFilesDir() + "\\" + title_;
  RemoveAtEnd(appDir);
  ASSERT_NO_FATAL_FAILURE(InstallFromTheOutputFolder("win95"));
  EXPECT_EQ("Die erste Datei", FileContents(appDir + "\\eins.txt"));
  EXPECT_TRUE(RegistryKeyExists(HKEY_LOCAL_MACHINE, UninstallKeyName()));
  EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, UninstallKeyName()));
}

}  // namespace
}  // namespace e2e
