// A setup that uses every kind of entry with its options, installed by setup.exe: what each entry
// does to the system, what it records in the uninstall log (in the order of the changes), what is
// removed again when Setup ends, and the programs that run after the installation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/install_fixture.h"

namespace e2e {
namespace {

constexpr uint32_t HKCU = 0x80000001;  // the root of RegistryEntry

class InstallEntries : public InstallTest {
protected:
  void SetUp() override {
    InstallTest::SetUp();
    section_ = "OmbrelE2E " + TestName();
    WatchWinIniSection(section_);
  }
  void TearDown() override {
    InstallTest::TearDown();
    WriteProfileStringA(section_.c_str(), nullptr, nullptr);
  }

  std::string S(const std::string& relative) const { return Scratch() + relative; }
  std::string A(const std::string& relative) const { return AppDir() + "\\" + relative; }

  std::string section_;
};

TEST_F(InstallEntries, EachEntryDoesAndRecordsWhatItsOptionsSay) {
  // What the user has before: files and folders the install-time deletions name, a folder that a
  // directory entry names, a WIN.INI key and a registry value that must not be overwritten.
  for (const char* dir : {"Alt", "AltBaum", "AltBaum\\Unter", "Leer", "Vorhanden"})
    ASSERT_TRUE(CreateDirectoryA(S(dir).c_str(), nullptr)) << dir;
  for (const char* file : {"Alt\\a.tmp", "Alt\\b.tmp", "Alt\\bleibt.txt", "AltBaum\\x.txt", "AltBaum\\Unter\\y.txt"})
    ASSERT_TRUE(PutFileContents(S(file), file)) << file;
  WriteProfileStringA(section_.c_str(), "Farbe", "alt");
  HKEY key;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_CURRENT_USER, TestKey().c_str(), &key));
  RegSetValueExA(key, "Bleibt", 0, REG_SZ, reinterpret_cast<const BYTE*>("alt"), 4);
  RegCloseKey(key);
  const std::string program = FileContents(std::string("Z:") + OB_REPORT_PROG);

  SetupData& data = Data();
  data.Header.Flags |= hfWithUninstall;
  data.Entries.Dirs = {DirEntry("{app}\\Daten", 0), DirEntry("{app}\\Behalten", dfKeepOnUninstall),
                       DirEntry("{app}\\Temp\\Arbeit", dfRemoveAfterInstall),
                       DirEntry(S("Vorhanden"), dfRemoveEvenIfExisted)};
  AddFile("{app}\\programm.dat", "Programm");
  AddFile("{app}\\Daten\\daten.bin", "Daten").FileFlags = ffKeepOnUninstall;
  AddFile("{app}\\weg.txt", "nur während Setup").FileFlags = ffRemoveAfterInstall;
  AddFile("{app}\\Bin\\bericht.exe", program);
  AddFile("{app}\\entferne.exe", "Deinstallationsprogramm").FileFlags = ffIsUninstaller;
  data.Entries.InstallDeletes = {DeleteEntry("{app}\\..\\Alt\\*.tmp", DeleteFiles),
                                 DeleteEntry("{app}\\..\\AltBaum\\*", DeleteFilesAndDirs),
                                 DeleteEntry("{app}\\..\\Leer", DeleteDirIfEmpty)};
  data.Entries.UninstallDeletes = {DeleteEntry("{app}\\Protokolle\\*.log", DeleteFiles),
                                   DeleteEntry("{app}\\Cache", DeleteFilesAndDirs), DeleteEntry("{app}\\Leer", DeleteDirIfEmpty)};
  const std::string ini = "{app}\\einstellungen.ini";
  data.Entries.IniEntries = {
      IniEntry(ini, "Allgemein", "Pfad", "{app}", inWriteKey | inRemoveKeyOnUninstall),
      IniEntry("", section_, "Farbe", "neu", inWriteKey | inOnlyIfKeyMissing | inRemoveSectionIfEmptyOnUninstall),
      IniEntry("", section_, "Groesse", "12", inWriteKey),
      IniEntry(ini, "Leer", "", "nichts", inWriteKey | inRemoveSectionOnUninstall),
      IniEntry(ini, "Allgemein", "Ungeschrieben", "x", 0)};
  const std::string sub = TestKey() + "\\Schluessel";
  data.Entries.Registry = {
      RegistryEntry(sub, "", rvNone, "", rfRemoveRegKeyOnUninstall),
      RegistryEntry(TestKey(), "Text", rvString, "{app}", rfRemoveValueOnUninstall),
      RegistryEntry(TestKey(), "Erweitert", rvExpandString, "%PATH%;{app}", rfClearValueOnUninstall),
      RegistryEntry(TestKey(), "Zahl", rvDWord, std::string("\x78\x56\x34\x12", 4), rfRemoveRegKeyIfEmptyOnUninstall),
      RegistryEntry(TestKey(), "Daten", rvBinary, std::string("\x00\x01\xFE\xFF\x00", 5), 0),
      RegistryEntry(TestKey(), "Bleibt", rvString, "neu", rfOnlyIfValueMissing)};
  data.Entries.UninstallRuns = {RunEntry("{app}\\Bin\\bericht.exe", "erster", "{app}", 0),
                                RunEntry("{app}\\Bin\\bericht.exe", "zweiter", "", rnNoWait)};
  // After the installation: the report program writes its command line where it starts.
  data.Entries.Runs = {RunEntry("{app}\\Bin\\bericht.exe", "nach der Installation", "{app}\\Daten", 0)};
  SetEnvironment("OB_REPORT_FILE", "bericht.txt");
  WriteSlices();

  ASSERT_NO_FATAL_FAILURE(StartInstallation());
  ASSERT_TRUE(FinishesInstallation());

  // Install-time deletions, before anything else.
  EXPECT_EQ("<missing>", FileContents(S("Alt\\a.tmp")));
  EXPECT_EQ("<missing>", FileContents(S("Alt\\b.tmp")));
  EXPECT_EQ("Alt\\bleibt.txt", FileContents(S("Alt\\bleibt.txt")));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(S("AltBaum\\Unter").c_str()));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(S("AltBaum\\x.txt").c_str()));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(S("Leer").c_str()));

  // Files and the directories they need; the temporary directory entry exists during Setup.
  EXPECT_EQ("Programm", FileContents(A("programm.dat")));
  EXPECT_EQ("Daten", FileContents(A("Daten\\daten.bin")));
  EXPECT_EQ(program, FileContents(A("Bin\\bericht.exe")));
  EXPECT_EQ("Deinstallationsprogramm", FileContents(A("unins000.exe")));
  EXPECT_EQ("<missing>", FileContents(A("entferne.exe")));
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(A("Behalten").c_str()));
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(A("Temp\\Arbeit").c_str()));
  EXPECT_EQ("nur während Setup", FileContents(A("weg.txt")));

  // INI entries: written only with a key and the write option, a present key kept.
  char text[MAX_PATH] = "";
  GetPrivateProfileStringA("Allgemein", "Pfad", "", text, sizeof text, A("einstellungen.ini").c_str());
  EXPECT_EQ(AppDir(), text);
  GetPrivateProfileStringA("Allgemein", "Ungeschrieben", "fehlt", text, sizeof text, A("einstellungen.ini").c_str());
  EXPECT_EQ(std::string("fehlt"), text);
  GetPrivateProfileStringA("Leer", nullptr, "", text, sizeof text, A("einstellungen.ini").c_str());
  EXPECT_EQ(std::string(), text);
  GetProfileStringA(section_.c_str(), "Farbe", "", text, sizeof text);
  EXPECT_EQ(std::string("alt"), text);
  GetProfileStringA(section_.c_str(), "Groesse", "", text, sizeof text);
  EXPECT_EQ(std::string("12"), text);

  // Registry entries of every kind; the expandable string keeps its variable.
  EXPECT_TRUE(RegistryKeyExists(HKEY_CURRENT_USER, sub));
  EXPECT_EQ("1:" + AppDir() + '\0', RegistryValue(HKEY_CURRENT_USER, TestKey(), "Text"));
  EXPECT_EQ("2:%PATH%;" + AppDir() + '\0', RegistryValue(HKEY_CURRENT_USER, TestKey(), "Erweitert"));
  EXPECT_EQ(std::string("4:\x78\x56\x34\x12", 6), RegistryValue(HKEY_CURRENT_USER, TestKey(), "Zahl"));
  EXPECT_EQ(std::string("3:\x00\x01\xFE\xFF\x00", 7), RegistryValue(HKEY_CURRENT_USER, TestKey(), "Daten"));
  EXPECT_EQ(std::string("1:alt\0", 6), RegistryValue(HKEY_CURRENT_USER, TestKey(), "Bleibt"));

  // The program run after the installation, in its working directory, with its arguments.
  const std::string report = FileContents(A("Daten\\bericht.txt"));
  EXPECT_NE(std::string::npos, report.find("bericht.exe nach der Installation\n")) << report;
  EXPECT_NE(std::string::npos, report.find("\n" + A("Daten") + "\n")) << report;

  // Every change in the log, in the order it was made; records to be carried out in list order
  // at uninstallation were appended last entry first.
  const std::string hkcu = std::to_string(HKCU);
  const std::string root = RegistryKeyExists(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\"
                                                                 "Uninstall\\" + Data().Header.AppTitleVer.Text() + "_ob1")
                               ? std::to_string(0x80000002u)
                               : hkcu;
  const std::vector<std::string> expected = {
      "1 3 [" + A("Leer") + "]",
      "1 13 [" + A("Cache") + "]",
      "1 5 [" + A("Protokolle\\*.log") + "]",
      "1 2 [" + AppDir() + "]",
      "1 2 [" + A("Daten") + "]",
      "1 2 [" + S("Vorhanden") + "]",
      "6 " + root + " [Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + Data().Header.AppTitleVer.Text() +
          "_ob1]",
      "2 0 [" + A("programm.dat") + "] []",
      "2 0 [" + A("weg.txt") + "] []",
      "1 2 [" + A("Bin") + "]",
      "2 0 [" + A("Bin\\bericht.exe") + "] []",
      "4 0 [" + A("einstellungen.ini") + "] [Allgemein] [Pfad]",
      "5 1 [] [" + section_ + "]",
      "5 0 [" + A("einstellungen.ini") + "] [Leer]",
      "6 " + hkcu + " [" + sub + "]",
      "9 " + hkcu + " [" + TestKey() + "] [Text]",
      "7 " + hkcu + " [" + TestKey() + "] [Erweitert]",
      "8 " + hkcu + " [" + TestKey() + "]",
      "0 1 [" + A("Bin\\bericht.exe") + "] [zweiter] []",
      "0 0 [" + A("Bin\\bericht.exe") + "] [erster] [" + AppDir() + "]",
  };
  EXPECT_EQ(expected, SavedRecordTexts(A("unins000.dat")));

  ASSERT_NO_FATAL_FAILURE(CloseFinishedWizard());
  // What was meant only for the time of Setup is gone with it.
  EXPECT_EQ("<missing>", FileContents(A("weg.txt")));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(A("Temp").c_str()));
  EXPECT_TRUE(FolderIsEmpty(Tmp()));
}

}  // namespace
}  // namespace e2e
