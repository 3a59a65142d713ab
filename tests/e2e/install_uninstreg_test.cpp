// The registration for removal: the Uninstall key with its values, the free unins### name beside
// earlier ones, earlier keys of the same application kept or replaced, no key on the older shell,
// and the uninstaller and log files gone again when the installation fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/install_fixture.h"

namespace e2e {
namespace {

constexpr char UninstallParent[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

class UninstallRegistration : public InstallTest {
protected:
  void SetUp() override {
    InstallTest::SetUp();
    Data().Header.Flags |= hfWithUninstall;
    AddFile("{app}\\programm.dat", "Programm");
    AddFile("{app}\\egal.exe", "Deinstallationsprogramm").FileFlags = ffIsUninstaller;
  }

  std::string Key(int n) const { return UninstallParent + Data().Header.AppTitleVer.Text() + "_ob" + std::to_string(n); }
  // The root the installation registers under: the machine's for an administrator.
  static HKEY Root() { return HKEY_LOCAL_MACHINE; }
  void MakeKey(int n, const std::string& displayName) const {
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(Root(), Key(n).c_str(), &key));
    RegSetValueExA(key, "DisplayName", 0, REG_SZ, reinterpret_cast<const BYTE*>(displayName.c_str()),
                   static_cast<DWORD>(displayName.size() + 1));
    RegCloseKey(key);
    HKEY child;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(Root(), (Key(n) + "\\Unter").c_str(), &child));
    RegCloseKey(child);
  }
  std::string Value(int n, const char* name) const { return RegistryValue(Root(), Key(n), name); }

  void Install(const std::string& windowsVersion = "", const std::string& args = "") {
    WriteSlices();
    ASSERT_NO_FATAL_FAILURE(StartInstallation(windowsVersion, args));
    ASSERT_TRUE(FinishesInstallation());
    ASSERT_NO_FATAL_FAILURE(CloseFinishedWizard());
  }
};

std::string Sz(const std::string& text) { return "1:" + text + '\0'; }

TEST_F(UninstallRegistration, KeyNamesTheUninstallerQuotedWhenItsPathHasABlank) {
  Data().Header.DefaultAppDir = Scratch() + "Mein Programm";
  ASSERT_NO_FATAL_FAILURE(Install());
  const std::string uninstaller = Scratch() + "Mein Programm\\unins000.exe";
  EXPECT_EQ("Deinstallationsprogramm", FileContents(uninstaller));
  EXPECT_EQ(Sz(Data().Header.AppTitleVer.Text()), Value(1, "DisplayName"));
  EXPECT_EQ(Sz("\"" + uninstaller + "\""), Value(1, "UninstallString"));
  EXPECT_FALSE(RegistryKeyExists(Root(), Key(2)));
}

// Any earlier file of a number, whatever its extension, makes the number taken for both files.
TEST_F(UninstallRegistration, TheFirstNumberWithoutAnyFileOfItsNameIsChosen) {
  const struct {
    std::vector<const char*> present;
    const char* chosen;
  } cases[] = {{{}, "unins000"},
               {{"unins000.exe", "unins000.dat"}, "unins001"},
               {{"unins000.txt"}, "unins001"},
               {{"unins000.dat", "unins001.exe", "unins003.dat"}, "unins002"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    RemoveTree(AppDir());
    ASSERT_TRUE(CreateDirectoryA(AppDir().c_str(), nullptr));
    for (const char* name : c.present) ASSERT_TRUE(PutFileContents(AppDir() + "\\" + name, "alt"));
    for (int n = 1; n <= 3; ++n) RegDeleteTreeA(Root(), Key(n).c_str());
    ASSERT_NO_FATAL_FAILURE(Install());
    const std::string base = AppDir() + "\\" + c.chosen;
    EXPECT_EQ("Deinstallationsprogramm", FileContents(base + ".exe"));
    EXPECT_FALSE(SavedRecordTexts(base + ".dat").empty());
    EXPECT_EQ(Sz(base + ".exe"), Value(1, "UninstallString"));
    for (const char* name : c.present) EXPECT_EQ("alt", FileContents(AppDir() + "\\" + name)) << name;
  }
}

TEST_F(UninstallRegistration, EarlierKeysStayUnlessTheSetupReplacesThem) {
  MakeKey(1, "eins");
  MakeKey(2, "zwei");
  ASSERT_NO_FATAL_FAILURE(Install());
  EXPECT_EQ(Sz("eins"), Value(1, "DisplayName"));
  EXPECT_EQ(Sz("zwei"), Value(2, "DisplayName"));
  EXPECT_EQ(Sz(AppDir() + "\\unins000.exe"), Value(3, "UninstallString"));
  EXPECT_EQ("6 2147483650 [" + Key(3) + "]", SavedRecordTexts(AppDir() + "\\unins000.dat").at(1));

  // Replacing: every earlier key goes with its subkeys, and the first name is used anew.
  for (int n = 1; n <= 3; ++n) RegDeleteTreeA(Root(), Key(n).c_str());
  RemoveTree(AppDir());
  MakeKey(1, "eins");
  MakeKey(2, "zwei");
  Data().Header.Flags2 |= hf2ReplaceUninstallKey;
  ASSERT_NO_FATAL_FAILURE(Install());
  EXPECT_EQ(Sz(Data().Header.AppTitleVer.Text()), Value(1, "DisplayName"));
  EXPECT_FALSE(RegistryKeyExists(Root(), Key(1) + "\\Unter"));
  EXPECT_FALSE(RegistryKeyExists(Root(), Key(2)));
  EXPECT_FALSE(RegistryKeyExists(Root(), Key(3)));
}

// Before Windows 4 there is no Uninstall key to register in; the uninstaller and its log are
// installed all the same. Without icons: the uninstall icon's program-manager group would open a
// window of Wine's file manager in a process of its own, which outlives the test.
TEST_F(UninstallRegistration, TheOlderShellRegistersNothing) {
  ASSERT_NO_FATAL_FAILURE(Install("nt351", "/NOICONS"));
  EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, Key(1)));
  EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, Key(1)));
  EXPECT_EQ("Deinstallationsprogramm", FileContents(AppDir() + "\\unins000.exe"));
  EXPECT_EQ("2 0 [" + AppDir() + "\\programm.dat] []", SavedRecordTexts(AppDir() + "\\unins000.dat").at(1));
}

// A failure after the uninstaller was written: its file, the log file and the key all go.
TEST_F(UninstallRegistration, AFailedInstallationTakesItsUninstallFilesAndKeyAway) {
  AddFile("{app}\\kaputt.dat", "kaputt");
  WriteSlices();
  Data().Entries.Files.back().DataChecksum ^= 1;
  const Snapshot before = TakeSnapshot();
  ASSERT_NO_FATAL_FAILURE(StartInstallation());
  HWND box = nullptr;
  NextBox(box);
  ASSERT_TRUE(box);
  // While the question is open everything of the registration is in place...
  EXPECT_EQ("Deinstallationsprogramm", FileContents(AppDir() + "\\unins000.exe"));
  EXPECT_EQ("", FileContents(AppDir() + "\\unins000.dat"));
  EXPECT_TRUE(RegistryKeyExists(Root(), Key(1)));
  // ...and Abort takes it all away.
  ASSERT_TRUE(Answer(box, IDABORT));
  DWORD exitCode = 1;
  ASSERT_TRUE(Process().Wait(WaitMs, &exitCode));
  EXPECT_EQ(1603u, exitCode) << "Abort after an error is a failed installation";
  EXPECT_FALSE(RegistryKeyExists(Root(), Key(1)));
  EXPECT_EQ(before, TakeSnapshot()) << Differences(before, TakeSnapshot());
}

}  // namespace
}  // namespace e2e
