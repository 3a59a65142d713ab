// Unattended runs of setup.exe and the uninstaller: /QUIET shows no window and no box at all and
// answers every question the safe way, /PASSIVE shows only the progress window, and the exit code
// that the starting process sees says how the run ended. The run's log (/LOG=) holds what happened,
// checked line by line by its meaning, not by its time stamps.
#include <gtest/gtest.h>

#include <windows.h>

#include <tlhelp32.h>

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "compiler/writer/setup_writer.h"
#include "tests/e2e/install_fixture.h"

namespace e2e {
namespace {

constexpr char UninstallParent[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr char SharedDllsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
constexpr char OtherRun[] =
    "Eine Installation oder Deinstallation von Testprogramm läuft bereits. Bitte warten Sie, bis sie beendet ist.";

// versiondll.dll carries the file version 1.2.3.4.
constexpr int32_t V1_2 = 0x00010002, V3_4 = 0x00030004;

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The top-level windows that a process and the processes it starts show while the watch runs,
// polled every few milliseconds (Wine delivers no show events of other processes to a hook). A
// window is named by its form name, else by its class ("#32770" is a message box).
class ShownWindows {
public:
  ShownWindows() : thread_([this] { Run(); }) {}
  ~ShownWindows() {
    Stop();
    for (const auto& [id, process] : children_) CloseHandle(process);
  }
  ShownWindows(const ShownWindows&) = delete;
  ShownWindows& operator=(const ShownWindows&) = delete;

  // The process to watch; set right after it started, before it can have shown anything.
  void Watch(DWORD processId) { root_ = processId; }
  // Stops the watch; the names of every window seen.
  std::set<std::string> Stop() {
    if (thread_.joinable()) {
      stop_ = true;
      thread_.join();
    }
    std::lock_guard lock(mutex_);
    std::set<std::string> names;
    for (const auto& [window, name] : seen_) names.insert(name);
    return names;
  }
  // Ends the processes that the watched one started (an uninstaller's copy) if they still run.
  void EndChildren() {
    Stop();
    for (const auto& [id, process] : children_) {
      if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0) continue;
      TerminateProcess(process, 255);
      WaitForSingleObject(process, 5000);
    }
  }

private:
  void Run() {
    for (;;) {
      const bool last = stop_;
      Poll();
      if (last) break;
      Sleep(5);
    }
  }

  void Poll() {
    const DWORD root = root_;
    if (!root) return;
    std::vector<DWORD> family = ChildProcesses(root);
    for (const DWORD child : family) {
      // Held open, so that its id cannot pass to another process before EndChildren.
      if (!children_.contains(child))
        children_[child] = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, child);
    }
    family.push_back(root);
    for (const DWORD process : family)
      for (const HWND window : ProcessWindows(process)) Record(window);
  }

  void Record(HWND window) {
    const std::string name = ControlName(window);
    std::lock_guard lock(mutex_);
    std::string& seen = seen_[window];
    // A form loses its name just before it is destroyed: the name it was shown with stays.
    if (!name.empty())
      seen = name;
    else if (seen.empty())
      seen = ClassName(window);
  }

  std::atomic<DWORD> root_{0};
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::map<HWND, std::string> seen_;
  std::map<DWORD, HANDLE> children_;  // used by the watch's thread until it stops
  std::thread thread_;
};

// Whether text holds each of the parts in this order, each after the end of the one before.
testing::AssertionResult HoldsInOrder(const std::string& text, const std::vector<std::string>& parts) {
  size_t at = 0;
  for (const std::string& part : parts) {
    const size_t found = text.find(part, at);
    if (found == std::string::npos)
      return testing::AssertionFailure() << "\"" << part << "\" is missing"
                                         << (text.find(part) != std::string::npos ? " after the part before it" : "")
                                         << " in:\n"
                                         << text;
    at = found + part.size();
  }
  return testing::AssertionSuccess();
}

class Unattended : public InstallTest {
protected:
  void TearDown() override {
    // An uninstaller's copy that still runs after a failure.
    if (shown_) shown_->EndChildren();
    InstallTest::TearDown();
    if (!copyName_.empty()) SetWineWindowsVersion(copyName_, "");
    if (!sharedFile_.empty()) RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, SharedDllsKey, sharedFile_.c_str());
  }

  std::string S(const std::string& relative) const { return Scratch() + relative; }
  std::string A(const std::string& relative) const { return AppDir() + "\\" + relative; }

  // The run's log, in a folder of its own outside what the snapshots hold, with a blank in its name.
  std::string LogFile() const { return logs_.Path() + "Setup Protokoll.log"; }
  std::string LogArg() const { return "/LOG=\"" + LogFile() + "\""; }
  std::string Log() const { return FileContents(LogFile()); }

  // An environment variable for the programs that StartRun and RunUninstaller start.
  void Set(const std::string& name, const std::string& value) { environment_[name] = value; }

  // Starts a copy of setup.exe on Data() (written unless writeSetupData is off) with args, watching
  // its windows from the start; waits for no window.
  void StartRun(const std::string& args, const std::string& windowsVersion = "", bool writeSetupData = true) {
    if (writeSetupData) {
      ASSERT_NO_THROW(WriteBytesToFile(SetupFolder() + "SETUP.0", BuildSetupData(Data())));
    }
    copyName_ = "ob-" + TestName() + ".exe";
    ASSERT_TRUE(PutFileContents(SetupFolder() + copyName_, BuildFileContents(OB_SETUP_EXE)));
    ASSERT_TRUE(SetWineWindowsVersion(copyName_, windowsVersion));
    shown_.emplace();
    ASSERT_NO_FATAL_FAILURE(StartCopy(Process(), args));
    shown_->Watch(Process().Id());
  }
  // Starts the copy of StartRun (once more) as process.
  void StartCopy(ChildProcess& process, const std::string& args) {
    std::map<std::string, std::string> environment = environment_;
    environment["TMP"] = environment["TEMP"] = Tmp();
    ASSERT_TRUE(process.Start(SetupFolder() + copyName_, args, SetupFolder(), EnvironmentWith(environment)));
  }

  // Starts the installed uninstaller with args, watching its windows and its copy's.
  void RunUninstaller(ChildProcess& original, const std::string& args) {
    std::map<std::string, std::string> environment = environment_;
    environment["TMP"] = environment["TEMP"] = WithoutTrailingBackslash(uninstallTmp_.Path());
    shown_.emplace();
    ASSERT_TRUE(original.Start(A("unins000.exe"), args, "", EnvironmentWith(environment)));
    shown_->Watch(original.Id());
  }
  // Whether the uninstaller's copy has gone, and with it everything it put into its temporary folder.
  testing::AssertionResult UninstallerCopyGone() const {
    if (WaitUntil([&] { return FolderIsEmpty(uninstallTmp_.Path()); }, 4 * WaitMs)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the copy is still in the temporary folder";
  }

  // Waits for the end of process (by default Setup's); a failure names a box that holds it up.
  testing::AssertionResult Ends(DWORD expectedExitCode, ChildProcess* process = nullptr) {
    ChildProcess& run = process ? *process : Process();
    DWORD exitCode = 0;
    if (!run.Wait(4 * WaitMs, &exitCode)) {
      if (const HWND box = WaitForMessageBox(run.Id(), 0))
        return testing::AssertionFailure() << "the run waits for a box: " << ReadMessageBox(box).Text;
      return testing::AssertionFailure() << "the run did not end";
    }
    if (exitCode != expectedExitCode)
      return testing::AssertionFailure() << "the run ended with " << exitCode << ", not " << expectedExitCode;
    return testing::AssertionSuccess();
  }

  // The windows shown since the last start; stops the watch.
  std::set<std::string> ShownSoFar() { return shown_ ? shown_->Stop() : std::set<std::string>{}; }

  // An installation of Data() by a quiet run that must succeed.
  void InstallQuietly() {
    WriteSlices();
    ASSERT_NO_FATAL_FAILURE(StartRun("/QUIET"));
    ASSERT_TRUE(Ends(0));
  }

  // The box that process shows; a failure (and an empty content) when none comes.
  MessageBoxContent BoxOf(ChildProcess& process, HWND& box) {
    box = WaitForMessageBox(process.Id(), WaitMs);
    if (!box) {
      ADD_FAILURE() << "no box appeared";
      return {};
    }
    return ReadMessageBox(box);
  }

  // Makes the setup one that carries the uninstaller.
  void AddUninstaller() {
    Data().Header.Flags |= hfWithUninstall;
    AddFile("{app}\\uninst.exe", BuildFileContents(OB_UNINSTALLER_EXE)).FileFlags = ffIsUninstaller;
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
      WatchRegistry(root, UninstallParent + Data().Header.AppTitleVer.Text() + "_ob1");
  }

  // Program icons into a group of the test's own, removed from every Programs folder at the end.
  void AddIconInOwnGroup() {
    group_ = "Ombrel " + TestName();
    Data().Header.DefaultGroup = group_;
    for (const std::string& programs : ProgramsFolders()) {
      RemoveTree(programs + "\\" + group_);
      RemoveAtEnd(programs + "\\" + group_);
    }
    IconRecord icon;
    icon.IconPath = "{group}\\Programm";
    icon.TargetPath = "{app}\\programm.exe";
    icon.Versions = EveryTestedVersion;
    Data().Entries.Icons.push_back(icon);
  }
  bool GroupExists() const {
    for (const std::string& programs : ProgramsFolders())
      if (Exists(programs + "\\" + group_)) return true;
    return false;
  }

  std::string group_;
  std::string sharedFile_;  // its counter is removed at the end
  TempFolder uninstallTmp_;
  TempFolder reports_;

private:
  std::optional<ShownWindows> shown_;  // the windows of the run started last
  TempFolder logs_;
  std::string copyName_;
  std::map<std::string, std::string> environment_;
};

// A quiet run of a setup that would ask every question an installation asks. It installs into a
// folder that exists (yes, go on), keeps a file whose existing version is newer and a file whose
// entry asks before replacing it, writes its INI and registry entries, runs its program, and ends
// with 3010 for the restart it needs and does not make; no window of it ever shows. The log tells
// all of it in order.
TEST_F(Unattended, QuietAnswersEveryQuestionSafelyAndShowsNothing) {
  Data().Header.Flags = hfUsesAppDir | hfNoGroupPage | hfRestartAlways;  // the directory's check runs
  AddFile("{app}\\programm.dat", "Programm");
  FileRecord& library = AddFile("{app}\\bibliothek.dll", "eine ältere Bibliothek");
  library.FileFlags2 = ff2HasVersion;
  library.VersionMS = V1_2;
  library.VersionLS = V3_4 - 1;
  AddFile("{app}\\einstellungen.txt", "neue Einstellungen").FileFlags = ffConfirmReplace;
  AddFile("{app}\\bericht.exe", BuildFileContents(OB_REPORT_PROG));
  Data().Entries.Runs = {RunEntry("{app}\\bericht.exe", "leise", "", 0)};
  Data().Entries.IniEntries = {IniEntry("{app}\\prog.ini", "Programm", "Pfad", "{app}", inWriteKey)};
  Data().Entries.Registry = {RegistryEntry(TestKey(), "Pfad", rvString, "{app}", 0)};
  Set("OB_REPORT_FILE", A("bericht.txt"));
  WriteSlices();
  ASSERT_TRUE(CreateDirectoryA(AppDir().c_str(), nullptr));
  const std::string newer = BuildFileContents(OB_VERSION_DLL);
  ASSERT_TRUE(PutFileContents(A("bibliothek.dll"), newer));
  ASSERT_TRUE(PutFileContents(A("einstellungen.txt"), "alte Einstellungen"));

  ASSERT_NO_FATAL_FAILURE(StartRun("/quiet " + LogArg()));
  ASSERT_TRUE(Ends(3010));
  EXPECT_EQ(std::set<std::string>{}, ShownSoFar());
  EXPECT_TRUE(FileHolds(A("programm.dat"), "Programm"));
  EXPECT_TRUE(FileHolds(A("bibliothek.dll"), newer));
  EXPECT_TRUE(FileHolds(A("einstellungen.txt"), "alte Einstellungen"));
  char value[MAX_PATH] = "";
  GetPrivateProfileStringA("Programm", "Pfad", "", value, sizeof value, A("prog.ini").c_str());
  EXPECT_EQ(AppDir(), value);
  EXPECT_EQ("1:" + AppDir() + std::string(1, '\0'), RegistryValue(HKEY_CURRENT_USER, TestKey(), "Pfad"));
  EXPECT_NE(std::string::npos, FileContents(A("bericht.txt")).find("bericht.exe leise")) << FileContents(A("bericht.txt"));
  EXPECT_TRUE(FolderIsEmpty(Tmp()));

  const std::string kept = "Datei beibehalten (";
  EXPECT_TRUE(HoldsInOrder(
      Log(), {"Ombrel Setup 1.11g, Befehlszeile: /quiet " + LogArg(), "\r\n",
              "Setup-Daten: " + Data().Header.AppTitleVer.Text() + "\r\n",
              "Verzeichnis existiert bereits: Das Verzeichnis " + AppDir() + " existiert bereits.", "Antwort: Ja\r\n",
              "Verzeichnis: " + AppDir(), "Lege Verzeichnisse an...", "Extrahiere Dateien...",
              "Datei installiert: " + A("programm.dat") + "\r\n",
              "Error: " + A("bibliothek.dll"), "Eine vorhandene Datei ist neuer", "Antwort: Ja\r\n",
              kept + "die vorhandene ist neuer): " + A("bibliothek.dll") + "\r\n",
              "Confirm: " + A("einstellungen.txt"), "Soll sie überschrieben werden?", "Antwort: Nein\r\n",
              kept + "Überschreiben abgelehnt): " + A("einstellungen.txt") + "\r\n",
              "Datei installiert: " + A("bericht.exe") + "\r\n",
              "Erzeuge INI-Einträge...", "INI-Eintrag geschrieben: " + A("prog.ini") + " [Programm] Pfad=" + AppDir(),
              "Erzeuge Registrierungseinträge...",
              "Registrierung geschrieben: HKEY_CURRENT_USER\\" + TestKey() + " Wert \"Pfad\"",
              "Die Installation ist abgeschlossen.", "Ein Neustart ist nötig, er wird nicht ausgeführt.",
              "Rückgabewert: 3010\r\n"}));
}

// An entry that fails in a quiet run is aborted without a box: the installation is rolled back as a
// whole, the run ends with 1603, and the log names the error and each change undone.
TEST_F(Unattended, QuietAbortsAFailureAndRollsBack) {
  AddUninstaller();
  Data().Entries.Dirs = {DirEntry("{app}\\Leer", 0)};
  AddFile("{app}\\programm.dat", "Programm");
  AddFile("{app}\\Daten\\daten.bin", "Daten");
  Data().Entries.IniEntries = {IniEntry("{app}\\fehlt\\x.ini", "Abschnitt", "Wert", "1", inWriteKey)};
  WriteSlices();
  const Snapshot before = TakeSnapshot();

  ASSERT_NO_FATAL_FAILURE(StartRun("/QUIET " + LogArg()));
  ASSERT_TRUE(Ends(1603));
  EXPECT_EQ(std::set<std::string>{}, ShownSoFar());
  EXPECT_EQ("", Differences(before, TakeSnapshot()));
  EXPECT_TRUE(FolderIsEmpty(Tmp()));
  EXPECT_TRUE(HoldsInOrder(
      Log(), {"Datei installiert: " + A("programm.dat"), "Datei installiert: " + A("Daten\\daten.bin"),
              "Error: Fehler beim Erzeugen eines INI-Eintrag in der Datei " + A("fehlt\\x.ini") + ".", "Antwort: Abbruch\r\n",
              "Die Installation wird rückgängig gemacht:\r\n", "  Datei löschen: " + A("Daten\\daten.bin") + "\r\n",
              "  Datei löschen: " + A("programm.dat") + "\r\n", "  Verzeichnis entfernen: " + A("Leer") + "\r\n",
              "Rückgängig gemacht.", "Rückgabewert: 1603\r\n"}));
}

// Nobody can insert a disk in a quiet run: a missing slice fails the installation (1603) without
// the new-disk dialog, and what was done is undone.
TEST_F(Unattended, QuietFailsOnAMissingSliceWithoutTheDiskDialog) {
  AddFile("{app}\\erste.bin", Noise(3000, 1));
  AddFile("{app}\\zweite.bin", Noise(3000, 2));
  WriteSlices(4096);
  ASSERT_TRUE(Exists(SetupFolder() + "SETUP.2"));
  ASSERT_TRUE(DeleteFileA((SetupFolder() + "SETUP.2").c_str()));
  const Snapshot before = TakeSnapshot();

  ASSERT_NO_FATAL_FAILURE(StartRun("/QUIET " + LogArg()));
  ASSERT_TRUE(Ends(1603));
  EXPECT_EQ(std::set<std::string>{}, ShownSoFar());
  EXPECT_EQ("", Differences(before, TakeSnapshot()));
  EXPECT_TRUE(HoldsInOrder(Log(), {"Die Datei SETUP.2 wurde nicht gefunden.", "Die Installation wird rückgängig gemacht:",
                                   "Rückgabewert: 1603\r\n"}));
}

class UnattendedReadme : public Unattended {
protected:
  void TearDown() override {
    Unattended::TearDown();
    RegDeleteTreeA(HKEY_CLASSES_ROOT, ".oblies");
    RegDeleteTreeA(HKEY_CLASSES_ROOT, "OmbrelE2E.Liesmich");
  }
};

// A passive run shows its progress window and nothing else, asks nothing, and does not open the
// readme that an attended run offers.
TEST_F(UnattendedReadme, PassiveShowsOnlyTheProgressWindow) {
  AddFile("{app}\\grosse.bin", Noise(3 << 20, 3));
  AddFile("{app}\\bericht.exe", BuildFileContents(OB_REPORT_PROG));
  AddFile("{app}\\Liesmich.oblies", "Lies mich").FileFlags = ffIsReadme;
  // The readme's type opens with the report program, which would write where the test looks.
  Set("OB_REPORT_FILE", A("bericht.txt"));
  const std::string command = "\"" + A("bericht.exe") + "\" \"%1\"";
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueA(HKEY_CLASSES_ROOT, ".oblies", REG_SZ, "OmbrelE2E.Liesmich", 0));
  ASSERT_EQ(ERROR_SUCCESS,
            RegSetValueA(HKEY_CLASSES_ROOT, "OmbrelE2E.Liesmich\\shell\\open\\command", REG_SZ, command.c_str(), 0));
  WriteSlices();

  ASSERT_NO_FATAL_FAILURE(StartRun("/PASSIVE"));
  ASSERT_TRUE(Ends(0));
  EXPECT_EQ(std::set<std::string>{"InstallForm"}, ShownSoFar());
  EXPECT_TRUE(FileHolds(A("Liesmich.oblies"), "Lies mich"));
  // The report program writes half a second after its start.
  Sleep(1500);
  EXPECT_FALSE(Exists(A("bericht.txt"))) << "the readme was opened";
}

// /NOICONS leaves the program group out of a quiet run; without it the group is made.
TEST_F(Unattended, NoIconsLeavesTheGroupOut) {
  AddFile("{app}\\programm.exe", "Programm");
  AddIconInOwnGroup();
  WriteSlices();
  for (const bool noIcons : {true, false}) {
    SCOPED_TRACE(noIcons ? "/NOICONS" : "with icons");
    ASSERT_NO_FATAL_FAILURE(StartRun(noIcons ? "/QUIET /noicons " + LogArg() : "/QUIET " + LogArg()));
    ASSERT_TRUE(Ends(0));
    EXPECT_EQ(noIcons, !GroupExists());
    EXPECT_NE(std::string::npos, Log().find(noIcons ? ", keine Programmsymbole" : ", Programmgruppe: " + group_));
  }
}

struct ChoiceCase {
  const char* name;
  const char* defaultDir;  // nullptr: the fixture's
  const char* args;        // besides /QUIET and the log
  DWORD exitCode;
  const char* logged;
};

void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.name; }

// A directory that fails the wizard's check ends a quiet run before anything is installed: a bad
// command line when /DIR= gave it, a fatal error when the setup's own default fails.
const ChoiceCase ChoiceCases[] = {
    {"ForbiddenCharacterInDir", nullptr, "/DIR=\"C:\\bad<dir\"", 87,
     "Error: Der Verzeichnisname darf keines der folgenden Zeichen enthalten:"},
    {"RelativeDir", nullptr, "/DIR=Programme", 87, "Error: Sie müssen einen vollen Pfadnamen"},
    {"DefaultDirFails", "Programme\\Test", "", 1603, "Error: Sie müssen einen vollen Pfadnamen"},
};

class UnattendedChoice : public Unattended, public testing::WithParamInterface<ChoiceCase> {};

TEST_P(UnattendedChoice, ADirectoryThatFailsItsCheckEndsTheRun) {
  const ChoiceCase& c = GetParam();
  Data().Header.Flags &= ~hfNoDirPage;
  if (c.defaultDir) Data().Header.DefaultAppDir = c.defaultDir;
  AddFile("{app}\\programm.dat", "Programm");
  WriteSlices();
  const Snapshot before = TakeSnapshot();
  ASSERT_NO_FATAL_FAILURE(StartRun(std::string("/QUIET ") + c.args + " " + LogArg()));
  ASSERT_TRUE(Ends(c.exitCode));
  EXPECT_EQ(std::set<std::string>{}, ShownSoFar());
  EXPECT_EQ("", Differences(before, TakeSnapshot()));
  EXPECT_TRUE(FolderIsEmpty(Tmp()));
  EXPECT_TRUE(HoldsInOrder(Log(), {c.logged, "Rückgabewert: " + std::to_string(c.exitCode) + "\r\n"}));
  EXPECT_EQ(std::string::npos, Log().find("Lege Verzeichnisse an")) << Log();
}

INSTANTIATE_TEST_SUITE_P(Unattended, UnattendedChoice, testing::ValuesIn(ChoiceCases),
                         [](const testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

struct StartCase {
  const char* name;
  bool setupData;           // a SETUP.0 beside Setup
  const char* windows;      // Wine's version for Setup; "" for its default
  const char* args;         // before the log's
  const char* boxStart;     // the box's text starts so; nullptr: no box
  DWORD exitCode;
  const char* logged;       // nullptr: nothing to look for in the log
};

void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }

constexpr char Unknown[] = "Unbekannte Angabe auf der Befehlszeile: /FOO";

// The runs that end at the start, each with its own code; a quiet one says why in the log only.
// Help is asked for, so it shows in a quiet run as well.
const StartCase StartCases[] = {
    {"QuietMissingSetupData", false, "", "/QUIET", nullptr, 1620, "Error: Die Datei SETUP.0 fehlt"},
    {"QuietUnsupportedWindows", true, "win95", "/QUIET", nullptr, 1633,
     "Error: Dieses Programm läuft nur unter Windows NT."},
    {"QuietUnknownParameter", true, "", "/QUIET /FOO", nullptr, 87, Unknown},
    {"UnknownParameter", true, "", "/FOO", Unknown, 87, Unknown},
    {"Help", true, "", "/?", "Aufruf: setup.exe", 0, nullptr},
    {"HelpInAQuietRun", true, "", "/quiet /Help", "Aufruf: setup.exe", 0, nullptr},
};

class UnattendedStart : public Unattended, public testing::WithParamInterface<StartCase> {};

TEST_P(UnattendedStart, EndsWithItsCode) {
  const StartCase& c = GetParam();
  // Only NT runs it.
  Data().Header.Versions = {0x04000000, 0};
  if (c.setupData) {
    ASSERT_NO_THROW(WriteBytesToFile(SetupFolder() + "SETUP.0", BuildSetupData(Data())));
  }
  ASSERT_NO_FATAL_FAILURE(StartRun(std::string(c.args) + " " + LogArg(), c.windows, false));
  if (c.boxStart) {
    HWND box = nullptr;
    const MessageBoxContent content = BoxOf(Process(), box);
    ASSERT_TRUE(box);
    EXPECT_TRUE(content.Text.starts_with(c.boxStart)) << content.Text;
    EXPECT_NE(std::string::npos, content.Text.find("/QUIET\t")) << "the switches are listed: " << content.Text;
    EXPECT_EQ(std::vector<std::string>{"OK"}, content.Buttons);
    Shot("box");
    ASSERT_TRUE(Answer(box, IDOK));
  }
  ASSERT_TRUE(Ends(c.exitCode));
  const std::set<std::string> shown = ShownSoFar();
  EXPECT_EQ(c.boxStart ? std::set<std::string>{"#32770"} : std::set<std::string>{}, shown);
  EXPECT_TRUE(FolderIsEmpty(Tmp()));
  if (c.logged) {
    EXPECT_TRUE(HoldsInOrder(Log(), {"Befehlszeile: ", c.logged, "Rückgabewert: " + std::to_string(c.exitCode)}));
  }
}

INSTANTIATE_TEST_SUITE_P(Unattended, UnattendedStart, testing::ValuesIn(StartCases),
                         [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

// While Setup waits in its wizard, neither a second Setup of the same application nor its
// uninstaller starts: both end with 1618, saying why in a box when attended and in the log when not.
// The waiting Setup goes on undisturbed.
TEST_F(Unattended, OneInstallationOrRemovalOfAnApplicationAtATime) {
  AddFile("{app}\\programm.dat", "Programm");
  AddUninstaller();
  ASSERT_NO_FATAL_FAILURE(InstallQuietly());
  ASSERT_TRUE(Exists(A("unins000.exe")));
  ShownSoFar();
  ASSERT_NO_FATAL_FAILURE(StartSetup(Data()));
  const Snapshot installed = TakeSnapshot();

  {
    ChildProcess second;
    ASSERT_NO_FATAL_FAILURE(StartCopy(second, "/QUIET " + LogArg()));
    ASSERT_TRUE(Ends(1618, &second));
    EXPECT_TRUE(HoldsInOrder(Log(), {"Error: " + std::string(OtherRun), "Rückgabewert: 1618\r\n"}));
  }
  {
    ChildProcess uninstaller;
    ASSERT_NO_FATAL_FAILURE(RunUninstaller(uninstaller, "/QUIET " + LogArg()));
    ASSERT_TRUE(Ends(1618, &uninstaller));
    EXPECT_TRUE(UninstallerCopyGone());
    EXPECT_TRUE(HoldsInOrder(Log(), {"Deinstallation: " + std::string(OtherRun), "Rückgabewert: 1618\r\n"}));
  }
  {
    ChildProcess uninstaller;
    ASSERT_NO_FATAL_FAILURE(RunUninstaller(uninstaller, ""));
    // The box is the copy's.
    HWND box = nullptr;
    const auto copyShowsBox = [&] {
      for (const DWORD copy : ChildProcesses(uninstaller.Id()))
        if ((box = WaitForMessageBox(copy, 0))) return true;
      return false;
    };
    ASSERT_TRUE(WaitUntil(copyShowsBox, WaitMs)) << "the uninstaller showed no box";
    const MessageBoxContent content = ReadMessageBox(box);
    EXPECT_EQ("Deinstallation", content.Caption);
    EXPECT_EQ(OtherRun, content.Text);
    Shot("uninstaller");
    ASSERT_TRUE(Answer(box, IDOK));
    ASSERT_TRUE(Ends(1618, &uninstaller));
    EXPECT_TRUE(UninstallerCopyGone());
  }
  EXPECT_TRUE(IsShown(Wizard()));
  EXPECT_EQ("", Differences(installed, TakeSnapshot()));
}

// The uninstaller without a window: a quiet run removes what the installation did, keeps the shared
// file that no program counts any more (the safe answer), and ends with 0 as its original reports;
// its log lists each change undone, newest first.
TEST_F(Unattended, QuietUninstallationRemovesTheInstallation) {
  AddFile("{app}\\programm.exe", "Programm");
  AddFile("{app}\\Daten\\daten.bin", "Daten");
  AddFile(S("Gemeinsam\\neu.dll"), "neu").FileFlags = ffCountShared;
  sharedFile_ = S("Gemeinsam\\neu.dll");
  AddUninstaller();
  AddIconInOwnGroup();
  Data().Entries.Dirs = {DirEntry("{app}\\Leer", 0)};
  Data().Entries.IniEntries = {IniEntry(S("prog.ini"), "Programm", "Pfad", "{app}", inWriteKey | inRemoveSectionOnUninstall)};
  Data().Entries.Registry = {RegistryEntry(TestKey(), "Pfad", rvString, "{app}", rfRemoveRegKeyOnUninstall)};
  // The counters' key, which a system has.
  HKEY shared;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_LOCAL_MACHINE, SharedDllsKey, &shared));
  RegCloseKey(shared);
  WatchRegistry(HKEY_LOCAL_MACHINE, SharedDllsKey);
  ASSERT_TRUE(CreateDirectoryA(S("Gemeinsam").c_str(), nullptr));
  ASSERT_TRUE(WritePrivateProfileStringA("Andere", "x", "1", S("prog.ini").c_str()));
  const Snapshot before = TakeSnapshot();
  ASSERT_NO_FATAL_FAILURE(InstallQuietly());
  ASSERT_TRUE(GroupExists());
  ShownSoFar();

  ChildProcess uninstaller;
  ASSERT_NO_FATAL_FAILURE(RunUninstaller(uninstaller, "/QUIET " + LogArg()));
  ASSERT_TRUE(Ends(0, &uninstaller));
  ASSERT_TRUE(UninstallerCopyGone());
  EXPECT_EQ(std::set<std::string>{}, ShownSoFar());
  Snapshot after = TakeSnapshot();
  EXPECT_TRUE(FileHolds(S("Gemeinsam\\neu.dll"), "neu"));
  EXPECT_EQ(1u, after.erase("file S\\Gemeinsam\\neu.dll"));
  EXPECT_EQ("", Differences(before, after));
  EXPECT_FALSE(GroupExists());
  EXPECT_TRUE(HoldsInOrder(
      Log(), {"Befehlszeile: ", "Deinstallationsprotokoll: " + A("unins000.dat"),
              "Deinstallation: Möchten Sie Testprogramm und alle zugehörigen Komponenten vollständig entfernen?",
              "Antwort: Ja\r\n", "Registrierungsschlüssel entfernen: HKEY_CURRENT_USER\\" + TestKey() + "\r\n",
              "INI-Abschnitt entfernen: " + S("prog.ini") + " [Programm]\r\n",
              "Entferne gemeinsam benutzte Dateien?: Das System gibt an", S("Gemeinsam\\neu.dll"), "Antwort: Nein\r\n",
              "Datei löschen: " + S("Gemeinsam\\neu.dll") + "\r\n", "Datei löschen: " + A("Daten\\daten.bin") + "\r\n",
              "Datei löschen: " + A("programm.exe") + "\r\n", "Verzeichnis entfernen: " + A("Leer") + "\r\n",
              "Deinstallation: Die Deinstallation von Testprogramm ist abgeschlossen. Alle Teile",
              "Rückgabewert: 0\r\n"}));
}

// A passive uninstallation shows its progress window and no box.
TEST_F(Unattended, PassiveUninstallationShowsOnlyItsProgressWindow) {
  AddFile("{app}\\programm.exe", "Programm");
  AddFile("{app}\\bericht.exe", BuildFileContents(OB_REPORT_PROG));
  AddUninstaller();
  // The report program keeps the progress window up for half a second.
  Data().Entries.UninstallRuns = {RunEntry("{app}\\bericht.exe", "", reports_.Path(), 0)};
  Set("OB_REPORT_FILE", "bericht.txt");
  const Snapshot before = TakeSnapshot();
  ASSERT_NO_FATAL_FAILURE(InstallQuietly());
  ShownSoFar();

  ChildProcess uninstaller;
  ASSERT_NO_FATAL_FAILURE(RunUninstaller(uninstaller, "/passive"));
  ASSERT_TRUE(Ends(0, &uninstaller));
  EXPECT_TRUE(Exists(reports_.Path() + "bericht.txt")) << "the uninstall-run program did not run";
  ASSERT_TRUE(UninstallerCopyGone());
  EXPECT_EQ(std::set<std::string>{"UninstallForm"}, ShownSoFar());
  EXPECT_EQ("", Differences(before, TakeSnapshot()));
}

// A parameter that the uninstaller does not know ends it with 87 before it changes anything: in a
// box when attended, in the log when quiet.
TEST_F(Unattended, UninstallerRefusesAnUnknownParameter) {
  AddFile("{app}\\programm.exe", "Programm");
  AddUninstaller();
  ASSERT_NO_FATAL_FAILURE(InstallQuietly());
  const Snapshot installed = TakeSnapshot();
  {
    ChildProcess uninstaller;
    ASSERT_NO_FATAL_FAILURE(RunUninstaller(uninstaller, "/BAR"));
    HWND box = nullptr;
    const MessageBoxContent content = BoxOf(uninstaller, box);
    ASSERT_TRUE(box);
    EXPECT_EQ("Deinstallation", content.Caption);
    EXPECT_TRUE(content.Text.starts_with("Unbekannte Angabe auf der Befehlszeile: /BAR\r\n\r\nAufruf: unins000.exe"))
        << content.Text;
    Shot("unknown");
    ASSERT_TRUE(Answer(box, IDOK));
    ASSERT_TRUE(Ends(87, &uninstaller));
  }
  {
    ChildProcess uninstaller;
    ASSERT_NO_FATAL_FAILURE(RunUninstaller(uninstaller, "/QUIET /BAR " + LogArg()));
    ASSERT_TRUE(Ends(87, &uninstaller));
    EXPECT_TRUE(HoldsInOrder(Log(), {"Unbekannte Angabe auf der Befehlszeile: /BAR", "Rückgabewert: 87\r\n"}));
  }
  EXPECT_TRUE(FolderIsEmpty(uninstallTmp_.Path()));
  EXPECT_EQ("", Differences(installed, TakeSnapshot()));
}

}  // namespace
}  // namespace e2e
