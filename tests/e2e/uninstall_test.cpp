// The uninstaller end to end: setup.exe installs a setup that carries the built uninstaller, then
// the uninstaller is started as Windows starts it from the Uninstall key. The original hands over
// to its copy in the temporary folder; the copy asks, removes what the log recorded and leaves
// nothing behind, neither in the application folder nor in the temporary folder.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/install_fixture.h"
#include "tests/e2e/uninstaller_run.h"

namespace e2e {
namespace {

constexpr char UninstallParent[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr char SharedDllsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

// The texts of the uninstaller for the application of InstallTest ("Testprogramm").
constexpr char Caption[] = "Deinstallation";
constexpr char Question[] = "Möchten Sie Testprogramm und alle zugehörigen Komponenten vollständig entfernen?";
constexpr char AllRemoved[] =
    "Die Deinstallation von Testprogramm ist abgeschlossen. Alle Teile wurden von Ihrem Computer entfernt.";
constexpr char PartsLeft[] =
    "Die Deinstallation von Testprogramm ist abgeschlossen, doch einige Teile konnten nicht entfernt werden. Bitte "
    "entfernen Sie diese von Hand.";
constexpr char NothingChanged[] = "\r\n\r\nDie Deinstallation ist nicht möglich; es wurde nichts verändert.";

// Every program started while it lives sees this Windows version (Wine's setting for the whole
// prefix): the copy's name is drawn at random, so it cannot be named in advance.
class WindowsVersionForAll {
public:
  explicit WindowsVersionForAll(const char* version) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
      return;
    set_ = RegSetValueExA(key, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version),
                          static_cast<DWORD>(std::strlen(version) + 1)) == ERROR_SUCCESS;
    RegCloseKey(key);
  }
  ~WindowsVersionForAll() {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Wine", 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    RegDeleteValueA(key, "Version");
    RegCloseKey(key);
  }
  WindowsVersionForAll(const WindowsVersionForAll&) = delete;
  WindowsVersionForAll& operator=(const WindowsVersionForAll&) = delete;
  bool Set() const { return set_; }

private:
  bool set_ = false;
};

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class Uninstall : public InstallTest {
protected:
  void SetUp() override {
    InstallTest::SetUp();
    Data().Header.Flags |= hfWithUninstall;
    Data().Header.DefaultAppDir = App();
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) WatchRegistry(root, UninstallKey());
    section_ = "OmbrelE2E " + TestName();
    WatchWinIniSection(section_);
    WatchWinIniSection(section_ + " Neu");
  }
  void TearDown() override {
    InstallTest::TearDown();
    WriteProfileStringA(section_.c_str(), nullptr, nullptr);
    WriteProfileStringA((section_ + " Neu").c_str(), nullptr, nullptr);
    HKEY shared;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, SharedDllsKey, 0, KEY_SET_VALUE, &shared) == ERROR_SUCCESS) {
      for (const char* file : {"Gemeinsam\\geteilt.dll", "Gemeinsam\\neu.dll"}) RegDeleteValueA(shared, S(file).c_str());
      RegCloseKey(shared);
    }
  }

  std::string S(const std::string& relative) const { return Scratch() + relative; }
  // The application folder, in a folder that the installation makes too; with blanks, so that the
  // Uninstall key holds the uninstaller's path in double quotes.
  std::string App() const { return Scratch() + "Meine Firma\\Mein Programm"; }
  std::string A(const std::string& relative) const { return App() + "\\" + relative; }
  std::string UninstallKey() const { return UninstallParent + Data().Header.AppTitleVer.Text() + "_ob1"; }
  // The uninstaller's temporary folder (no trailing backslash).
  std::string UninstallTmp() const { return WithoutTrailingBackslash(tmp_.Path()); }

  void AddUninstaller() { AddFile("{app}\\uninst.exe", BuildFileContents(OB_UNINSTALLER_EXE)).FileFlags = ffIsUninstaller; }

  // The smallest setup to uninstall: one file and the uninstaller.
  void UseSmallSetup() {
    AddFile("{app}\\programm.dat", "Programm");
    AddUninstaller();
  }

  // A setup with an entry of every kind that the uninstallation undoes, and what the user has
  // before: a file kept and a file replaced, a shared file another program uses, an INI file, a
  // WIN.INI key and a registry value of the user's. Its links go into a group of the test's own,
  // and its font is registered in WIN.INI.
  void UseRichSetup() {
    group_ = "Ombrel " + TestName();
    for (const std::string& programs : ProgramsFolders()) {
      RemoveTree(programs + "\\" + group_);
      RemoveAtEnd(programs + "\\" + group_);
    }
    WatchWinIniSection("Fonts");
    for (const char* dir : {"Bleibt", "Gemeinsam", "Vorher"}) ASSERT_TRUE(CreateDirectoryA(S(dir).c_str(), nullptr));
    ASSERT_TRUE(PutFileContents(S("Vorher\\vorhanden.txt"), "alt"));
    ASSERT_TRUE(PutFileContents(S("Vorher\\ersetzt.txt"), "alt ersetzt"));
    ASSERT_TRUE(WritePrivateProfileStringA("Andere", "x", "1", S("prog.ini").c_str()));
    WriteProfileStringA(section_.c_str(), "Farbe", "alt");
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_CURRENT_USER, TestKey().c_str(), &key));
    RegSetValueExA(key, "Bleibt", 0, REG_SZ, reinterpret_cast<const BYTE*>("alt"), 4);
    RegCloseKey(key);
    WatchRegistry(HKEY_LOCAL_MACHINE, SharedDllsKey);

    SetupData& data = Data();
    data.Entries.Dirs = {DirEntry("{app}\\Leer", 0), DirEntry(S("Bleibt\\Ordner"), dfKeepOnUninstall)};
    AddFile("{app}\\programm.exe", "Programm");
    AddFile("{app}\\Daten\\Tief\\daten.bin", "Daten");
    AddFile("{app}\\bericht.exe", BuildFileContents(OB_REPORT_PROG));
    // The new shared file first, so that the other program's is counted down before it.
    AddFile(S("Gemeinsam\\neu.dll"), "neu").FileFlags = ffCountShared;
    ASSERT_TRUE(PutFileContents(S("Gemeinsam\\geteilt.dll"), "geteilt"));
    const DWORD users = 1;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_LOCAL_MACHINE, SharedDllsKey, &key));
    RegSetValueExA(key, S("Gemeinsam\\geteilt.dll").c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&users), 4);
    RegCloseKey(key);
    FileRecord& shared = AddFile(S("Gemeinsam\\geteilt.dll"), "geteilt neu");
    shared.FileFlags = ffCountShared;
    shared.ReplaceMode = ReplaceIfMissing;
    AddFile(S("Vorher\\vorhanden.txt"), "neu").ReplaceMode = ReplaceIfMissing;
    AddFile(S("Vorher\\ersetzt.txt"), "ersetzt").ReplaceMode = ReplaceAlways;
    AddFile(S("Bleibt\\behalten.dat"), "behalten").FileFlags = ffKeepOnUninstall;
    const std::string font = FileContents("Z:\\usr\\share\\wine\\fonts\\marlett.ttf");
    ASSERT_NE("<missing>", font);
    AddFile("{app}\\schrift.ttf", font).FontTitle = "Ombrel Deinstallation " + TestName() + " (TrueType)";
    AddUninstaller();
    data.Header.DefaultGroup = group_;
    data.Header.Flags2 |= hf2UninstallIconAlways;
    for (const char* name : {"Programm", "Daten\\Tief"}) {
      IconRecord icon;
      icon.IconPath = std::string("{group}\\") + name;
      icon.TargetPath = "{app}\\programm.exe";
      icon.StartIn = "{app}";
      icon.Versions = EveryTestedVersion;
      data.Entries.Icons.push_back(icon);
    }
    // What the application makes while it is used goes through these.
    data.Entries.UninstallDeletes = {DeleteEntry("{app}\\Protokolle\\*.log", DeleteFiles),
                                     DeleteEntry("{app}\\Protokolle", DeleteDirIfEmpty),
                                     DeleteEntry("{app}\\Cache", DeleteFilesAndDirs)};
    data.Entries.IniEntries = {
        IniEntry(S("prog.ini"), "Programm", "Pfad", "{app}", inWriteKey | inRemoveSectionOnUninstall),
        IniEntry("", section_, "Farbe", "neu", inWriteKey | inOnlyIfKeyMissing | inRemoveSectionIfEmptyOnUninstall),
        IniEntry("", section_, "Groesse", "12", inWriteKey | inRemoveKeyOnUninstall),
        IniEntry("", section_ + " Neu", "Pfad", "{app}", inWriteKey | inRemoveSectionOnUninstall)};
    data.Entries.Registry = {
        RegistryEntry(TestKey() + "\\Schluessel", "Wert", rvString, "{app}", rfRemoveRegKeyOnUninstall),
        RegistryEntry(TestKey(), "Text", rvString, "{app}", rfRemoveValueOnUninstall),
        RegistryEntry(TestKey(), "Leeren", rvString, "{app}", rfClearValueOnUninstall),
        RegistryEntry(TestKey(), "Bleibt", rvString, "neu", rfOnlyIfValueMissing),
        RegistryEntry(TestKey() + "\\WennLeer", "Zahl", rvDWord, std::string("\x01\0\0\0", 4),
                      rfRemoveValueOnUninstall | rfRemoveRegKeyIfEmptyOnUninstall)};
    // The report program writes its command line into "bericht.txt" where it starts.
    data.Entries.UninstallRuns = {RunEntry("{app}\\bericht.exe", "erster", Report("eins"), 0),
                                  RunEntry("{app}\\bericht.exe", "zweiter", Report("zwei"), 0)};
    for (const char* dir : {"eins", "zwei"}) ASSERT_TRUE(CreateDirectoryA(Report(dir).c_str(), nullptr));
  }
  // The folders where the uninstall-run programs report, outside what the snapshots hold.
  std::string Report(const std::string& name) const { return reports_.Path() + name; }

  void Install() {
    WriteSlices();
    ASSERT_NO_FATAL_FAILURE(StartInstallation());
    ASSERT_TRUE(FinishesInstallation());
    ASSERT_NO_FATAL_FAILURE(CloseFinishedWizard());
  }

  // The command line under the Uninstall key, as the shell runs it.
  std::string UninstallString() const {
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
      const std::string value = RegistryValue(root, UninstallKey(), "UninstallString");
      if (value.starts_with("1:") && value.ends_with('\0')) return value.substr(2, value.size() - 3);
    }
    ADD_FAILURE() << "no UninstallString under " << UninstallKey();
    return {};
  }

  // Starts the uninstaller by the command line (by default the Uninstall key's) with the test's
  // temporary folder.
  testing::AssertionResult StartUninstaller(UninstallerRun& run, const std::string& commandLine = "") {
    return run.Start(commandLine.empty() ? UninstallString() : commandLine,
                     EnvironmentWith({{"TMP", UninstallTmp()}, {"TEMP", UninstallTmp()}, {"OB_REPORT_FILE", "bericht.txt"}}));
  }

  // Starts the uninstaller, answers its question, and expects only the boxes that end it.
  void AnswerQuestion(UninstallerRun& run, int answer) {
    ASSERT_TRUE(StartUninstaller(run));
    HWND box = nullptr;
    const MessageBoxContent question = run.NextBox(box);
    ASSERT_EQ(Question, question.Text);
    ASSERT_TRUE(Answer(box, answer));
  }

  // A complete uninstallation answered Yes (and Yes to removing shared files no program uses).
  void UninstallCompletely() {
    UninstallerRun run;
    ASSERT_NO_FATAL_FAILURE(AnswerQuestion(run, IDYES));
    for (;;) {
      HWND box = nullptr;
      const MessageBoxContent content = run.NextBox(box);
      ASSERT_TRUE(box);
      if (content.Caption == "Entferne gemeinsam benutzte Dateien?") {
        ASSERT_TRUE(Answer(box, IDYES));
        continue;
      }
      EXPECT_EQ(AllRemoved, content.Text);
      ASSERT_TRUE(Answer(box, IDOK));
      break;
    }
    ASSERT_TRUE(run.Ends());
  }

  // Whether the uninstaller's temporary folder is empty, waiting a moment for a copy that ended
  // just now to go.
  testing::AssertionResult TmpIsEmpty() const {
    if (WaitUntil([&] { return FolderIsEmpty(UninstallTmp()); }, WaitMs)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "left in the temporary folder: "
                                       << (TemporaryFilesBelow(UninstallTmp()).empty()
                                               ? std::string("something")
                                               : TemporaryFilesBelow(UninstallTmp()).front());
  }

  // Whether a Programs folder of the Start menu holds the group's folder.
  bool GroupExists() const {
    for (const std::string& programs : ProgramsFolders())
      if (Exists(programs + "\\" + group_)) return true;
    return false;
  }

  std::string section_;
  std::string group_;
  TempFolder tmp_;
  TempFolder reports_;
};

// Everything the installation did goes, in the order the log gives: the uninstall-run programs
// first, in their order, while all the files are still there; the shared file nobody uses any more
// after a question; the uninstall deletions; and at the end the uninstaller, its log and the folders
// that held them; the links with their group, and the font. What the user had stays, and nothing
// is left in the temporary folder.
TEST_F(Uninstall, RemovesEverythingTheInstallationDid) {
  ASSERT_NO_FATAL_FAILURE(UseRichSetup());
  const Snapshot before = TakeSnapshot();
  ASSERT_NO_FATAL_FAILURE(Install());
  // The application at work: files of its own in folders the uninstall deletions name.
  for (const char* dir : {"Protokolle", "Cache", "Cache\\Bilder"}) ASSERT_TRUE(CreateDirectoryA(A(dir).c_str(), nullptr));
  ASSERT_TRUE(PutFileContents(A("Protokolle\\heute.log"), "Protokoll"));
  ASSERT_TRUE(PutFileContents(A("Cache\\Bilder\\a.tmp"), "Bild"));
  ASSERT_EQ("\"" + A("unins000.exe") + "\"", UninstallString());
  ASSERT_TRUE(GroupExists());
  char font[MAX_PATH] = "";
  GetProfileStringA("Fonts", ("Ombrel Deinstallation " + TestName() + " (TrueType)").c_str(), "", font, sizeof font);
  ASSERT_EQ(A("schrift.ttf"), font);
  const std::vector<std::string> records = SavedRecordTexts(A("unins000.dat"));
  const auto newShared = std::find(records.begin(), records.end(), "2 8 [" + S("Gemeinsam\\neu.dll") + "] []");
  ASSERT_NE(records.end(), newShared) << testing::PrintToString(records);
  EXPECT_TRUE(FileHolds(S("Gemeinsam\\geteilt.dll"), "geteilt"));
  EXPECT_EQ(std::string("4:\x02\0\0\0", 6), RegistryValue(HKEY_LOCAL_MACHINE, SharedDllsKey, S("Gemeinsam\\geteilt.dll")));

  UninstallerRun run;
  ASSERT_TRUE(StartUninstaller(run));
  // The original waits for the outcome, so that whoever started it sees when it is over.
  EXPECT_FALSE(run.OriginalEnded(500)) << "the original ended before the uninstallation";
  HWND box = nullptr;
  const MessageBoxContent question = run.NextBox(box);
  EXPECT_EQ(Caption, question.Caption);
  EXPECT_EQ(Question, question.Text);
  EXPECT_EQ(BoxIcon::Question, question.Icon);
  EXPECT_EQ(2u, question.Buttons.size());
  EXPECT_EQ(IDNO, question.DefaultButton);
  Shot("question");
  ASSERT_TRUE(Answer(box, IDYES));
  // The progress window shows while the uninstall-run programs run (each for half a second).
  EXPECT_TRUE(WaitUntil([&] { return IsShown(FindNamedWindow(run.CopyId(), "UninstallForm")); }, WaitMs));
  Shot("progress");

  // The shared file's question comes from the replay while the progress window shows how many
  // records are undone: every record newer than the shared file's.
  const MessageBoxContent shared = run.NextBox(box);
  EXPECT_EQ("Entferne gemeinsam benutzte Dateien?", shared.Caption);
  EXPECT_NE(std::string::npos, shared.Text.find("\r\n\r\n" + S("Gemeinsam\\neu.dll") + "\r\n\r\n")) << shared.Text;
  const HWND form = FindNamedWindow(run.CopyId(), "UninstallForm");
  ASSERT_TRUE(form);
  EXPECT_TRUE(IsShown(form));
  EXPECT_EQ(Caption, ControlText(form));
  EXPECT_EQ("Bitte warten Sie, während Testprogramm von Ihrem Computer entfernt wird.",
            ControlText(FindControl(form, "StatusLabel")));
  const HWND gauge = FindControl(form, "ProgressGauge");
  EXPECT_EQ(static_cast<LRESULT>(records.end() - newShared - 1), SendMessageA(gauge, PBM_GETPOS, 0, 0));
  EXPECT_EQ(static_cast<LRESULT>(records.size()), SendMessageA(gauge, PBM_GETRANGE, FALSE, 0));
  // The uninstall-run programs have run, in their order, from the application folder.
  const std::string first = FileContents(Report("eins\\bericht.txt"));
  const std::string second = FileContents(Report("zwei\\bericht.txt"));
  EXPECT_NE(std::string::npos, first.find("\"" + A("bericht.exe") + "\" erster\n")) << first;
  EXPECT_NE(std::string::npos, second.find("\"" + A("bericht.exe") + "\" zweiter\n")) << second;
  FILETIME firstTime{}, secondTime{};
  HANDLE report = CreateFileA(Report("eins\\bericht.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  GetFileTime(report, nullptr, nullptr, &firstTime);
  CloseHandle(report);
  report = CreateFileA(Report("zwei\\bericht.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  GetFileTime(report, nullptr, nullptr, &secondTime);
  CloseHandle(report);
  EXPECT_LT(CompareFileTime(&firstTime, &secondTime), 0) << "the second program reported first";
  Shot("sharedfile");
  ASSERT_TRUE(Answer(box, IDYES));

  const MessageBoxContent done = run.NextBox(box);
  EXPECT_EQ(Caption, done.Caption);
  EXPECT_EQ(AllRemoved, done.Text);
  EXPECT_EQ(BoxIcon::Information, done.Icon);
  // The progress window is gone before the box says it is over.
  EXPECT_FALSE(IsShown(FindNamedWindow(run.CopyId(), "UninstallForm")));
  Shot("done");
  ASSERT_TRUE(Answer(box, IDOK));
  ASSERT_TRUE(run.Ends());

  // What stays on purpose: the entries kept at uninstallation, and the value that is only blanked.
  Snapshot after = TakeSnapshot();
  EXPECT_TRUE(FileHolds(S("Bleibt\\behalten.dat"), "behalten"));
  EXPECT_EQ(1u, after.erase("file S\\Bleibt\\behalten.dat"));
  EXPECT_EQ(1u, after.erase("dir S\\Bleibt\\Ordner"));
  EXPECT_EQ(std::string("1:\0", 3), after["value HKCU\\test\\Leeren"]);
  after.erase("value HKCU\\test\\Leeren");
  // A file installed over one of the user's is the installation's, and goes with it.
  Snapshot expected = before;
  EXPECT_EQ(1u, expected.erase("file S\\Vorher\\ersetzt.txt"));
  EXPECT_EQ("", Differences(expected, after));
  EXPECT_FALSE(GroupExists());
  EXPECT_TRUE(TmpIsEmpty());
}

// No to the question: the uninstaller ends and the installation stays as it is.
TEST_F(Uninstall, NoChangesNothing) {
  UseSmallSetup();
  ASSERT_NO_FATAL_FAILURE(Install());
  const Snapshot installed = TakeSnapshot();
  UninstallerRun run;
  ASSERT_NO_FATAL_FAILURE(AnswerQuestion(run, IDNO));
  ASSERT_TRUE(run.Ends(1602));
  EXPECT_EQ("", Differences(installed, TakeSnapshot()));
  EXPECT_TRUE(TmpIsEmpty());
}

// A log that cannot serve is named in a box before anything is changed: cut short, a record whose
// size was changed, an empty file.
TEST_F(Uninstall, ADamagedLogIsReportedAndNothingIsRemoved) {
  UseSmallSetup();
  ASSERT_NO_FATAL_FAILURE(Install());
  const std::string log = A("unins000.dat");
  const std::string sound = FileContents(log);
  ASSERT_GT(sound.size(), 340u + 15u);
  std::string resized = sound;
  resized[340 + 13] ^= 0x40;  // the low byte of the first record's data size
  const std::pair<const char*, std::string> cases[] = {
      {"cut short", sound.substr(0, sound.size() - 1)}, {"record size", resized}, {"empty", ""}};
  bool shot = false;
  for (const auto& [what, damaged] : cases) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(PutFileContents(log, damaged));
    const Snapshot damagedState = TakeSnapshot();
    UninstallerRun run;
    ASSERT_TRUE(StartUninstaller(run));
    HWND box = nullptr;
    const MessageBoxContent content = run.NextBox(box);
    EXPECT_EQ(Caption, content.Caption);
    EXPECT_EQ("Die Deinstallationsdatei \"" + log + "\" ist beschädigt oder unvollständig." + NothingChanged,
              content.Text);
    EXPECT_EQ(BoxIcon::Stop, content.Icon);
    if (!shot) Shot("damaged");
    shot = true;
    ASSERT_TRUE(Answer(box, IDOK));
    ASSERT_TRUE(run.Ends(1620));
    EXPECT_EQ("", Differences(damagedState, TakeSnapshot()));
    EXPECT_TRUE(TmpIsEmpty());
  }
}

// While one uninstallation waits for its answer, a second start of the same uninstaller says so
// and ends at once, its copy gone; the first goes on.
TEST_F(Uninstall, ASecondStartWhileOneRunsIsTurnedAway) {
  UseSmallSetup();
  ASSERT_NO_FATAL_FAILURE(Install());
  const Snapshot installed = TakeSnapshot();
  UninstallerRun first;
  ASSERT_TRUE(StartUninstaller(first));
  HWND question = nullptr;
  ASSERT_EQ(Question, first.NextBox(question).Text);

  {
    UninstallerRun second;
    ASSERT_TRUE(StartUninstaller(second));
    HWND box = nullptr;
    const MessageBoxContent content = second.NextBox(box);
    EXPECT_EQ(Caption, content.Caption);
    EXPECT_EQ("Die Deinstallation von Testprogramm läuft bereits.", content.Text);
    EXPECT_EQ(BoxIcon::Exclamation, content.Icon);
    Shot("running");
    ASSERT_TRUE(Answer(box, IDOK));
    ASSERT_TRUE(second.Ends(1618));
  }
  // Only the first copy is left in the temporary folder.
  EXPECT_TRUE(WaitUntil([&] { return TemporaryFilesBelow(UninstallTmp()).size() == 1; }, WaitMs))
      << TemporaryFilesBelow(UninstallTmp()).size();
  EXPECT_TRUE(IsWindow(question));

  ASSERT_TRUE(Answer(question, IDNO));
  ASSERT_TRUE(first.Ends(1602));
  EXPECT_EQ("", Differences(installed, TakeSnapshot()));
  EXPECT_TRUE(TmpIsEmpty());
}

// After a completed removal the program is gone; a copy of it put back finds no log and changes
// nothing, itself included.
TEST_F(Uninstall, AStartAfterTheRemovalFindsNoLog) {
  UseSmallSetup();
  ASSERT_NO_FATAL_FAILURE(Install());
  const std::string command = UninstallString();
  ASSERT_NO_FATAL_FAILURE(UninstallCompletely());
  EXPECT_FALSE(Exists(App()));
  EXPECT_FALSE(Exists(S("Meine Firma")));

  ASSERT_TRUE(CreateDirectoryA(S("Meine Firma").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA(App().c_str(), nullptr));
  ASSERT_TRUE(PutFileContents(A("unins000.exe"), BuildFileContents(OB_UNINSTALLER_EXE)));
  const Snapshot putBack = TakeSnapshot();
  UninstallerRun run;
  ASSERT_TRUE(StartUninstaller(run, command));
  HWND box = nullptr;
  const MessageBoxContent content = run.NextBox(box);
  EXPECT_EQ(Caption, content.Caption);
  EXPECT_EQ("Die Deinstallationsdatei \"" + A("unins000.dat") + "\" fehlt." + NothingChanged, content.Text);
  EXPECT_EQ(BoxIcon::Stop, content.Icon);
  Shot("nolog");
  ASSERT_TRUE(Answer(box, IDOK));
  ASSERT_TRUE(run.Ends(1620));
  EXPECT_EQ("", Differences(putBack, TakeSnapshot()));
  EXPECT_TRUE(TmpIsEmpty());
}

// An uninstallation cut off in the middle (here while it asks about the new shared file) is
// started again and finishes the work without repeating what must happen once: the uninstall-run
// programs do not run again and the other program's shared file is not counted down a second
// time. Records whose change is gone already pass without a failure. Only the file asked about
// stays: its counter went before the question, so nothing counts it any more.
TEST_F(Uninstall, AStartAfterACutOffUninstallationFinishesWithoutRepeating) {
  ASSERT_NO_FATAL_FAILURE(UseRichSetup());
  const Snapshot before = TakeSnapshot();
  ASSERT_NO_FATAL_FAILURE(Install());
  {
    UninstallerRun cutOff;
    ASSERT_NO_FATAL_FAILURE(AnswerQuestion(cutOff, IDYES));
    HWND box = nullptr;
    ASSERT_EQ("Entferne gemeinsam benutzte Dateien?", cutOff.NextBox(box).Caption);
  }  // ends the copy where it is
  EXPECT_TRUE(TmpIsEmpty());
  EXPECT_EQ(std::string("4:\x01\0\0\0", 6), RegistryValue(HKEY_LOCAL_MACHINE, SharedDllsKey, S("Gemeinsam\\geteilt.dll")));
  ASSERT_TRUE(DeleteFileA(Report("eins\\bericht.txt").c_str()));
  ASSERT_TRUE(DeleteFileA(Report("zwei\\bericht.txt").c_str()));
  EXPECT_TRUE(Exists(A("programm.exe")));

  UninstallerRun again;
  ASSERT_NO_FATAL_FAILURE(AnswerQuestion(again, IDYES));
  HWND box = nullptr;
  EXPECT_EQ(AllRemoved, again.NextBox(box).Text);
  ASSERT_TRUE(Answer(box, IDOK));
  ASSERT_TRUE(again.Ends());
  EXPECT_FALSE(Exists(Report("eins\\bericht.txt")));
  EXPECT_FALSE(Exists(Report("zwei\\bericht.txt")));
  Snapshot after = TakeSnapshot();
  EXPECT_EQ(1u, after.erase("file S\\Gemeinsam\\neu.dll"));
  for (const char* kept : {"file S\\Bleibt\\behalten.dat", "dir S\\Bleibt\\Ordner", "value HKCU\\test\\Leeren"})
    EXPECT_EQ(1u, after.erase(kept)) << kept;
  Snapshot expected = before;
  expected.erase("file S\\Vorher\\ersetzt.txt");
  EXPECT_EQ("", Differences(expected, after));
  EXPECT_TRUE(TmpIsEmpty());
}

// A file held open cannot be deleted: the final box says that parts are left. The uninstaller's
// own files go all the same; the folder holding the file stays.
TEST_F(Uninstall, PartsThatStayAreReported) {
  UseSmallSetup();
  ASSERT_NO_FATAL_FAILURE(Install());
  const HANDLE held = CreateFileA(A("programm.dat").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  UninstallerRun run;
  ASSERT_NO_FATAL_FAILURE(AnswerQuestion(run, IDYES));
  HWND box = nullptr;
  const MessageBoxContent content = run.NextBox(box);
  CloseHandle(held);
  EXPECT_EQ(Caption, content.Caption);
  EXPECT_EQ(PartsLeft, content.Text);
  EXPECT_EQ(BoxIcon::Exclamation, content.Icon);
  Shot("partsleft");
  ASSERT_TRUE(Answer(box, IDOK));
  ASSERT_TRUE(run.Ends(1603));
  EXPECT_TRUE(FileHolds(A("programm.dat"), "Programm"));
  EXPECT_FALSE(Exists(A("unins000.exe")));
  EXPECT_FALSE(Exists(A("unins000.dat")));
  EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, UninstallKey()));
  EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, UninstallKey()));
  EXPECT_TRUE(TmpIsEmpty());
}

// The Windows 95 family cannot delete a file when its last handle closes: there the copy asks to
// be deleted at the next start of Windows, and stays in the temporary folder until then.
TEST_F(Uninstall, OnTheWindows95FamilyTheCopyGoesAtTheNextStart) {
  UseSmallSetup();
  ASSERT_NO_FATAL_FAILURE(Install());
  {
    const WindowsVersionForAll win95("win95");
    ASSERT_TRUE(win95.Set());
    ASSERT_NO_FATAL_FAILURE(UninstallCompletely());
  }
  EXPECT_FALSE(Exists(S("Meine Firma")));
  EXPECT_EQ(1u, TemporaryFilesBelow(UninstallTmp()).size());
  ASSERT_TRUE(CarryOutRestartTasks());
  EXPECT_TRUE(TmpIsEmpty());
}

#ifndef _WIN64
// The shipped 32-bit programs on 64-bit Windows, where the system redirects what a 32-bit program
// writes: {pf} and {cf} are the 32-bit program folders, {sys} is SysWOW64, and the machine's
// Software key, and the Uninstall key with it, lies below WOW6432Node in the 64-bit view, while the
// user's keys are shared by both views. The uninstaller, a 32-bit program as well, finds the
// installation there and removes all of it.
class UninstallOn64BitWindows : public Uninstall {
protected:
  void SetUp() override {
    Uninstall::SetUp();
    name_ = "Ombrel " + TestName();
    RemoveAtEnd(ProgramFiles32() + "\\" + name_);
    RemoveAtEnd(ProgramFiles32() + "\\Common Files\\" + name_);
    RemoveLeftovers();
  }
  void TearDown() override {
    Uninstall::TearDown();
    RemoveLeftovers();
  }
  void RemoveLeftovers() const {
    DeleteFileA((SysWow64() + "\\" + SystemFile()).c_str());
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, MachineKey().c_str());
  }

  static std::string ProgramFiles32() { return "C:\\Program Files (x86)"; }
  static std::string SysWow64() {
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    return std::string(windows) + "\\SysWOW64";
  }
  std::string SystemFile() const { return "ob" + std::to_string(GetCurrentProcessId()) + ".dll"; }
  std::string MachineKey() const { return "Software\\OmbrelE2E\\" + TestName(); }

  // Whether the key exists in the 64-bit view of the registry, which 64-bit programs see.
  static bool KeyIn64BitView(HKEY root, const std::string& subKey) {
    HKEY key;
    if (RegOpenKeyExA(root, subKey.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
  }
  // Whether the file exists where a 64-bit program finds it: without the file-system redirection.
  static bool ExistsWithoutRedirection(const std::string& path) {
    void* redirection = nullptr;
    if (!Wow64DisableWow64FsRedirection(&redirection)) return false;
    const bool exists = Exists(path);
    Wow64RevertWow64FsRedirection(redirection);
    return exists;
  }

  std::string name_;
};

TEST_F(UninstallOn64BitWindows, EverythingLandsWhereTheSystemRedirectsAndTheUninstallerFindsIt) {
  BOOL wow64 = FALSE;
  ASSERT_TRUE(IsWow64Process(GetCurrentProcess(), &wow64) && wow64) << "the tests' Windows is not a 64-bit one";
  SetupData& data = Data();
  data.Header.DefaultAppDir = "{pf}\\" + name_;
  AddFile("{app}\\programm.dat", "Programm");
  AddFile("{cf}\\" + name_ + "\\gemeinsam.dat", "Gemeinsam");
  AddFile("{sys}\\" + SystemFile(), "System");
  RegistryRecord machine = RegistryEntry(MachineKey(), "Pfad", rvString, "{app}", rfRemoveRegKeyOnUninstall);
  machine.RootKey = 0x80000002;  // HKEY_LOCAL_MACHINE
  data.Entries.Registry = {machine, RegistryEntry(TestKey(), "Pfad", rvString, "{app}", rfRemoveRegKeyOnUninstall)};
  AddUninstaller();
  ASSERT_NO_FATAL_FAILURE(Install());

  const std::string app = ProgramFiles32() + "\\" + name_;
  EXPECT_TRUE(FileHolds(app + "\\programm.dat", "Programm"));
  EXPECT_FALSE(Exists("C:\\Program Files\\" + name_));
  EXPECT_TRUE(FileHolds(ProgramFiles32() + "\\Common Files\\" + name_ + "\\gemeinsam.dat", "Gemeinsam"));
  EXPECT_TRUE(FileHolds(SysWow64() + "\\" + SystemFile(), "System"));
  char system[MAX_PATH];
  GetSystemDirectoryA(system, MAX_PATH);
  EXPECT_FALSE(ExistsWithoutRedirection(std::string(system) + "\\" + SystemFile())) << "in the 64-bit system folder";

  EXPECT_EQ("1:" + app + '\0', RegistryValue(HKEY_LOCAL_MACHINE, MachineKey(), "Pfad"));
  EXPECT_TRUE(KeyIn64BitView(HKEY_LOCAL_MACHINE, "Software\\WOW6432Node\\OmbrelE2E\\" + TestName()));
  EXPECT_FALSE(KeyIn64BitView(HKEY_LOCAL_MACHINE, MachineKey()));
  const std::string uninstallKey = UninstallKey().substr(std::strlen("Software\\"));
  EXPECT_TRUE(KeyIn64BitView(HKEY_LOCAL_MACHINE, "Software\\WOW6432Node\\" + uninstallKey));
  EXPECT_FALSE(KeyIn64BitView(HKEY_LOCAL_MACHINE, UninstallKey()));
  EXPECT_TRUE(KeyIn64BitView(HKEY_CURRENT_USER, TestKey()));
  EXPECT_EQ("\"" + app + "\\unins000.exe\"", UninstallString());

  ASSERT_NO_FATAL_FAILURE(UninstallCompletely());
  EXPECT_FALSE(Exists(app));
  EXPECT_FALSE(Exists(ProgramFiles32() + "\\Common Files\\" + name_));
  EXPECT_FALSE(Exists(SysWow64() + "\\" + SystemFile()));
  EXPECT_FALSE(KeyIn64BitView(HKEY_LOCAL_MACHINE, "Software\\WOW6432Node\\OmbrelE2E\\" + TestName()));
  EXPECT_FALSE(KeyIn64BitView(HKEY_LOCAL_MACHINE, "Software\\WOW6432Node\\" + uninstallKey));
  EXPECT_FALSE(KeyIn64BitView(HKEY_CURRENT_USER, TestKey()));
  EXPECT_TRUE(TmpIsEmpty());
}
#endif

}  // namespace
}  // namespace e2e
