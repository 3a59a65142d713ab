// The bundled example compiled by the setup compiler and installed by setup.exe through every page
// of the wizard: its files, directories, links, INI and registry entries, its registration for
// removal, and the uninstall log that records all of it, in order; then removed again by its
// uninstaller, started as the Uninstall key says, which leaves the system as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/install_fixture.h"
#include "tests/e2e/linkreader.h"
#include "tests/e2e/uninstaller_run.h"
#include "uninstlog/undolog.h"

namespace e2e {
namespace {

std::string HostPath(const std::string& path) { return path[0] == '/' ? "Z:" + path : path; }

constexpr char UninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr char DemoKey[] = "Software\\Ombrel\\Hello";

class InstallDemo : public InstallTest {
protected:
  void SetUp() override {
    InstallTest::SetUp();
    RemoveDemoState();
  }
  void TearDown() override {
    InstallTest::TearDown();
    RemoveDemoState();
  }
  static void RemoveDemoState() {
    RegDeleteTreeA(HKEY_CURRENT_USER, DemoKey);
    for (const std::string& programs : ProgramsFolders()) RemoveTree(programs + "\\Hello");
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
      for (int n = 1; n <= 3; ++n) RegDeleteTreeA(root, (std::string(UninstallKey) + "Hello 1.2_ob" + std::to_string(n)).c_str());
  }

  // Compiles examples/demo with the compiler's Windows build into the setup folder.
  void CompileDemo() {
    ChildProcess compiler;
    const std::string manifest = HostPath(std::string(OB_SOURCE_DIR) + "/examples/demo/setup.toml");
    // No backslash before the closing quote: it would escape it.
    const std::string output = SetupFolder().substr(0, SetupFolder().size() - 1);
    ASSERT_TRUE(compiler.Start(HostPath(OB_OMBREL_EXE), "build \"" + manifest + "\" -o \"" + output + "\""));
    DWORD exitCode = 1;
    ASSERT_TRUE(compiler.Wait(60000, &exitCode));
    ASSERT_EQ(0u, exitCode);
  }

  // The uninstaller that the compiler finds in its own build tree and adds to the example.
  static std::string BuiltUninstaller() {
    const std::string ombrel = OB_OMBREL_EXE;
    return HostPath(ombrel.substr(0, ombrel.rfind('/')) + "/../uninstaller/uninst.exe");
  }

  // The example's group folder, in whichever Programs folder of the Start menu holds it; empty
  // when none does.
  static std::string GroupFolder() {
    for (const std::string& programs : ProgramsFolders())
      if (GetFileAttributesA((programs + "\\Hello").c_str()) != INVALID_FILE_ATTRIBUTES) return programs + "\\Hello";
    return "";
  }

  // Compiles the example and installs it into AppDir() through the wizard, up to its last page.
  void InstallUpToTheFinishedPage() {
    ASSERT_NO_FATAL_FAILURE(CompileDemo());
    ASSERT_NO_FATAL_FAILURE(StartPrepared("", "\"/DIR=" + AppDir() + "\"", true));
    // The example's program starts after the installation, before the wizard shows again; Setup
    // does not wait for it. It is a 32-bit program that greets in a box of its own, answered here
    // so that it ends. Where Wine cannot start a 32-bit program, Setup says so and goes on.
    const auto installed = [&] { return IsShown(Wizard()) && Title() == "Information" && !ProgressWindow(); };
    ASSERT_TRUE(WaitUntil([&] { return installed() || WaitForMessageBox(Process().Id(), 0); }, 4 * WaitMs))
        << "the installation did not end in time";
    if (const HWND box = WaitForMessageBox(Process().Id(), 0)) {
      const MessageBoxContent run = ReadMessageBox(box);
      EXPECT_TRUE(run.Text.starts_with("Konnte folgende Datei nicht ausführen:\r\n" + AppDir() +
                                       "\\hello.exe\r\n\r\nFehler #"))
          << run.Text;
      ASSERT_TRUE(Answer(box, IDOK));
    } else {
      ASSERT_NO_FATAL_FAILURE(AnswerTheGreeting());
    }
    ASSERT_TRUE(FinishesInstallation("Information"));
    EXPECT_EQ("Hello 1.2 ist installiert. Sie finden das Programm in der Programmgruppe „Hello“.\r\n",
              ControlText(Control("InfoAfterMemo")));
    Next();
    ASSERT_TRUE(ShowsPage("Setup fertig"));
  }

  // Answers the box of the example's program, a child of Setup, and waits for the program's end.
  void AnswerTheGreeting() {
    HWND box = nullptr;
    DWORD program = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
          for (const DWORD child : ChildProcesses(Process().Id()))
            if ((box = WaitForMessageBox(child, 0))) return (program = child) != 0;
          return false;
        },
        4 * WaitMs))
        << "the example's program showed no greeting";
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, program);
    const MessageBoxContent hello = ReadMessageBox(box);
    EXPECT_EQ("Hello", hello.Caption);
    EXPECT_EQ("Hallo aus der Beispielanwendung von Ombrel Setup.", hello.Text);
    EXPECT_TRUE(Answer(box, IDOK));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process, WaitMs)) << "the example's program did not end";
    CloseHandle(process);
  }

  static std::string Source(const std::string& relative) {
    return HostPath(std::string(OB_SOURCE_DIR) + "/examples/demo/app/" + relative);
  }
};

ULONGLONG Ticks(const FILETIME& time) { return static_cast<ULONGLONG>(time.dwHighDateTime) << 32 | time.dwLowDateTime; }

FILETIME LastWriteTime(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA info{};
  GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &info);
  return info.ftLastWriteTime;
}

TEST_F(InstallDemo, EveryEntryOfTheExampleIsInstalledAndRecorded) {
  ASSERT_NO_FATAL_FAILURE(InstallUpToTheFinishedPage());
  Shot("finished");

  // The files, byte for byte, with the time of their source (the readme has one of its own).
  const struct {
    const char* installed;
    const char* source;
  } files[] = {{"hello.exe", "hello.exe"},
               {"Liesmich.txt", "readme.txt"},
               {"Daten\\greeting.ini", "data/greeting.ini"},
               {"Daten\\table.csv", "data/table.csv"}};
  for (const auto& file : files) {
    const std::string installed = AppDir() + "\\" + file.installed;
    EXPECT_EQ(FileContents(Source(file.source)), FileContents(installed)) << file.installed;
    if (std::string(file.installed) == "Liesmich.txt") continue;
    // The compiler stores whole seconds.
    const ULONGLONG source = Ticks(LastWriteTime(Source(file.source))), copy = Ticks(LastWriteTime(installed));
    EXPECT_EQ(source / 10000000, copy / 10000000) << file.installed;
  }
  FILETIME readmeLocal{};
  const FILETIME readme = LastWriteTime(AppDir() + "\\Liesmich.txt");
  FileTimeToLocalFileTime(&readme, &readmeLocal);
  SYSTEMTIME readmeTime{};
  FileTimeToSystemTime(&readmeLocal, &readmeTime);
  EXPECT_EQ(2024, readmeTime.wYear);
  EXPECT_EQ(5, readmeTime.wMonth);
  EXPECT_EQ(4, readmeTime.wDay);
  EXPECT_EQ(12, readmeTime.wHour);
  // The uninstaller under the name chosen beside the log, also with its source's time. Its entry
  // writes no record of its own to the log.
  const std::string uninstaller = AppDir() + "\\unins000.exe";
  const std::string program = FileContents(BuiltUninstaller());
  ASSERT_FALSE(program.empty());
  EXPECT_EQ(program, FileContents(uninstaller));
  EXPECT_EQ(Ticks(LastWriteTime(BuiltUninstaller())) / 10000000, Ticks(LastWriteTime(uninstaller)) / 10000000);
  const DWORD logs = GetFileAttributesA((AppDir() + "\\Protokolle").c_str());
  EXPECT_TRUE(logs != INVALID_FILE_ATTRIBUTES && (logs & FILE_ATTRIBUTE_DIRECTORY));

  // INI and registry.
  char value[MAX_PATH] = "";
  GetPrivateProfileStringA("Einstellungen", "Pfad", "", value, sizeof value, (AppDir() + "\\hello.ini").c_str());
  EXPECT_EQ(AppDir(), value);
  EXPECT_EQ("1:" + AppDir() + std::string(1, '\0'), RegistryValue(HKEY_CURRENT_USER, DemoKey, "Pfad"));
  EXPECT_EQ(std::string("4:\0\0\0\0", 6), RegistryValue(HKEY_CURRENT_USER, DemoKey, "Starts"));
  EXPECT_EQ(std::string("3:\x00\x00\x80\xFF\xFF\xFF", 8), RegistryValue(HKEY_CURRENT_USER, DemoKey, "Farben"));

  // Registered for removal, under the key of the running user's rights.
  const std::string uninstall = std::string(UninstallKey) + "Hello 1.2_ob1";
  const bool machine = RegistryKeyExists(HKEY_LOCAL_MACHINE, uninstall);
  const HKEY root = machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  EXPECT_EQ(std::string("1:Hello 1.2", 11) + '\0', RegistryValue(root, uninstall, "DisplayName"));
  EXPECT_EQ("1:" + AppDir() + "\\unins000.exe" + '\0', RegistryValue(root, uninstall, "UninstallString"));

  // The links of the group, the readme's because its target exists; the uninstall icon is not
  // wanted where the Uninstall key was written.
  const std::string group = GroupFolder();
  ASSERT_FALSE(group.empty()) << "no group folder";
  const std::optional<LinkProperties> link = ReadShellLink(group + "\\Hello.lnk");
  ASSERT_TRUE(link.has_value());
  EXPECT_EQ(AppDir() + "\\hello.exe", link->Path);
  EXPECT_EQ(AppDir(), link->WorkingDirectory);
  EXPECT_EQ(AppDir() + "\\Liesmich.txt", ReadShellLink(group + "\\Liesmich.lnk").value_or(LinkProperties{}).Path);
  EXPECT_FALSE(ReadShellLink(group + "\\Hello deinstallieren.lnk").has_value());

  // The log: header and every record in the order of the changes.
  TUndoChanges log;
  ASSERT_NO_THROW(log.LoadFromFile(AppDir() + "\\unins000.dat"));
  EXPECT_EQ("Hello", log.AppName);
  EXPECT_EQ(AppDir(), log.AppDir);
  const std::string hkcu = std::to_string(0x80000001u);
  const std::vector<std::string> expected = {
      "1 5 [" + AppDir() + "\\hello.ini]",
      "1 13 [" + AppDir() + "\\Protokolle]",
      "1 2 [" + AppDir() + "]",
      "1 2 [" + AppDir() + "\\Daten]",
      "6 " + std::to_string(machine ? 0x80000002u : 0x80000001u) + " [" + uninstall + "]",
      "2 0 [" + AppDir() + "\\hello.exe] []",
      "2 0 [" + AppDir() + "\\Liesmich.txt] []",
      "2 0 [" + AppDir() + "\\Daten\\greeting.ini] []",
      "2 0 [" + AppDir() + "\\Daten\\table.csv] []",
      "1 18 [" + group + "]",
      "2 32 [" + group + "\\Hello.lnk] []",
      "2 32 [" + group + "\\Hello.pif] []",
      "1 18 [" + group + "]",
      "2 32 [" + group + "\\Liesmich.lnk] []",
      "2 32 [" + group + "\\Liesmich.pif] []",
      "5 0 [" + AppDir() + "\\hello.ini] [Einstellungen]",
      "8 " + hkcu + " [" + DemoKey + "]",
      "9 " + hkcu + " [" + DemoKey + "] [Pfad]",
      "9 " + hkcu + " [" + DemoKey + "] [Starts]",
      "9 " + hkcu + " [" + DemoKey + "] [Farben]",
  };
  EXPECT_EQ(expected, SavedRecordTexts(AppDir() + "\\unins000.dat"));

  // The readme is offered; declined here, so that no viewer opens.
  EXPECT_TRUE(IsShown(Control("ShowReadmeCheck")));
  EXPECT_TRUE(IsChecked(Control("ShowReadmeCheck")));
  ASSERT_TRUE(Click(Control("ShowReadmeCheck")));
  ASSERT_NO_FATAL_FAILURE(CloseFinishedWizard());
  EXPECT_TRUE(FolderIsEmpty(Tmp()));
}

// The example goes again with the uninstaller it carries, started by the command of its Uninstall
// key: files, folders, links and their group, the INI file, the registry values and the Uninstall
// key are as they were before, and the uninstaller leaves nothing in the temporary folder.
TEST_F(InstallDemo, ItsUninstallerLeavesTheSystemAsItWas) {
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) WatchRegistry(root, std::string(UninstallKey) + "Hello 1.2_ob1");
  WatchRegistry(HKEY_CURRENT_USER, DemoKey);
  const Snapshot before = TakeSnapshot();
  ASSERT_EQ("", GroupFolder());
  ASSERT_NO_FATAL_FAILURE(InstallUpToTheFinishedPage());
  ASSERT_TRUE(Click(Control("ShowReadmeCheck")));
  ASSERT_NO_FATAL_FAILURE(CloseFinishedWizard());
  ASSERT_NE("", GroupFolder());
  // The application in use: a log of its own where the uninstallation deletes everything.
  ASSERT_TRUE(PutFileContents(AppDir() + "\\Protokolle\\heute.log", "Protokoll"));

  std::string command;
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    const std::string value = RegistryValue(root, std::string(UninstallKey) + "Hello 1.2_ob1", "UninstallString");
    if (value.starts_with("1:")) command = value.substr(2, value.size() - 3);
  }
  ASSERT_EQ(AppDir() + "\\unins000.exe", command);
  TempFolder tmp;
  UninstallerRun run;
  ASSERT_TRUE(run.Start(command, EnvironmentWith({{"TMP", WithoutTrailingBackslash(tmp.Path())},
                                                  {"TEMP", WithoutTrailingBackslash(tmp.Path())}})));
  HWND box = nullptr;
  EXPECT_EQ("Möchten Sie Hello und alle zugehörigen Komponenten vollständig entfernen?", run.NextBox(box).Text);
  ASSERT_TRUE(Answer(box, IDYES));
  const MessageBoxContent done = run.NextBox(box);
  EXPECT_EQ("Die Deinstallation von Hello ist abgeschlossen. Alle Teile wurden von Ihrem Computer entfernt.",
            done.Text);
  ASSERT_TRUE(Answer(box, IDOK));
  ASSERT_TRUE(run.Ends());

  EXPECT_EQ("", Differences(before, TakeSnapshot()));
  EXPECT_EQ("", GroupFolder());
  EXPECT_TRUE(WaitUntil([&] { return FolderIsEmpty(tmp.Path()); }, WaitMs));
}

}  // namespace
}  // namespace e2e
