// The directory and the group page: their initial values and command-line overrides, the checks
// behind Next with their messages on the older and the newer shell, the directory list, and the
// group list from the Start menu's Programs folder or from the program manager.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "compiler/writer/setup_writer.h"
#include "tests/e2e/wizard_fixture.h"

namespace e2e {
namespace {

constexpr char SelectDir[] = "Zielverzeichnis auswählen";
constexpr char SelectGroup[] = "Auswahl Programmgruppe";
constexpr char Ready[] = "Bereit zur Installation";

constexpr char UncPath[] =
    "Setup kann nicht in einen UNC-Pfadnamen installieren. Wenn Sie auf ein Netzwerklaufwerk installieren wollen, "
    "müssen Sie dem Netzwerkpfad einen Laufwerksbuchstaben zuordnen.";
constexpr char FullPath[] =
    "Sie müssen einen vollen Pfadnamen inkl. Laufwerksbuchstaben eingeben; zum Beispiel:\r\nC:\\MEINPROG";
constexpr char DriveRoot[] =
    "Setup kann nicht direkt in das Stammverzeichnis eines Laufwerks installieren. Bitte geben Sie ein Verzeichnis "
    "an; zum Beispiel:\r\nC:\\MEINPROG";
constexpr char NoDrive[] = "Das ausgewählte Laufwerk existiert nicht. Bitte wählen Sie ein anderes aus.";
constexpr char DirCharsNewShell[] =
    "Der Verzeichnisname darf keines der folgenden Zeichen enthalten: \r\n\r\n/ : * ? \" < > |";
constexpr char DirCharsOldShell[] =
    "Der Verzeichnisname darf keines der folgenden Zeichen enthalten: \r\n\r\n/ : * ? \" < > | , ( ) [ ]";
constexpr char GroupCharsNewShell[] =
    "Der Programmgruppenname darf keines der folgenden Zeichen enthalten: \r\n\r\n/ : * ? \" < > | ,";
constexpr char GroupCharsOldShell[] =
    "Der Programmgruppenname darf keines der folgenden Zeichen enthalten: \r\n\r\n\\ / : * ? \" < > | ,";
constexpr char NoGroupName[] = "Sie müssen einen Programmgruppennamen eingeben.";

std::string WithoutTrailingBackslash(const std::string& path) {
  return path.ends_with("\\") ? path.substr(0, path.size() - 1) : path;
}

std::string LowerDriveLetter(std::string path) {
  if (!path.empty()) path[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(path[0])));
  return path;
}

bool CreateFolder(const std::string& folder) {
  return CreateDirectoryA(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

class WizardDirGroup : public WizardTest {
protected:
  // Types into the edit and presses Next (or Enter) on the current page. Returns the text of the
  // error box that refuses the input (answered with OK, its caption and icon checked), or "" when
  // no box appeared.
  std::string Refusal(const char* edit, const std::string& typed, bool pressEnter = false) {
    const std::string page = Title();
    EXPECT_TRUE(TypeText(Control(edit), typed));
    if (pressEnter)
      PressKeyOnFocus(VK_RETURN);
    else
      Next();
    const HWND box = WaitForMessageBox(Process().Id(), 3000);
    if (!box) return "";
    const MessageBoxContent content = ReadMessageBox(box);
    if (shown_.insert(content.Text).second) Shot("refused");
    EXPECT_EQ("Error", content.Caption) << content.Text;
    EXPECT_EQ("exclamation", std::string(BoxIconName(content.Icon))) << content.Text;
    EXPECT_EQ(1u, content.Buttons.size()) << content.Text;
    EXPECT_TRUE(Answer(box, IDOK));
    EXPECT_TRUE(ShowsPage(page)) << "refused input left the page";
    return content.Text;
  }

  // The next question box, read and checked: caption, question icon, Yes and No, the default.
  MessageBoxContent Question(HWND& box, int defaultId) {
    box = WaitForBox();
    if (!box) {
      ADD_FAILURE() << "no question appeared";
      return {};
    }
    const MessageBoxContent content = ReadMessageBox(box);
    EXPECT_EQ("question", std::string(BoxIconName(content.Icon)));
    EXPECT_EQ(2u, content.Buttons.size());
    EXPECT_EQ(defaultId, content.DefaultButton);
    return content;
  }

private:
  std::set<std::string> shown_;  // texts of the boxes already saved as screenshots
};

// Initial contents of DirEdit and GroupEdit.
struct InitialCase {
  const char* name;
  uint8_t flags;
  const char* args;
  std::string (*dir)();
  const char* group;
};

void PrintTo(const InitialCase& c, std::ostream* out) { *out << c.name; }

const InitialCase InitialCases[] = {
    {"defaults", hfUsesAppDir, "", [] { return ProgramFilesDir() + "\\Testprogramm"; }, "Testprogramm"},
    {"commandline", hfUsesAppDir, "/dir=C:\\Anderswo\\Prog \"/GROUP=Meine Gruppe\"",
     [] { return std::string("C:\\Anderswo\\Prog"); }, "Meine Gruppe"},
    // Without their pages the options are not taken.
    {"commandlinewithoutpages", hfUsesAppDir | hfNoDirPage | hfNoGroupPage,
     "/DIR=C:\\Anderswo\\Prog /GROUP=Gruppe", [] { return ProgramFilesDir() + "\\Testprogramm"; }, "Testprogramm"},
    // Without an application directory the Windows directory is taken.
    {"noappdir", 0, "", WindowsDir, "Testprogramm"},
};

class WizardInitialValues : public WizardDirGroup, public testing::WithParamInterface<InitialCase> {};

TEST_P(WizardInitialValues, EditsHoldTheDefaultsOrTheCommandLine) {
  const InitialCase& c = GetParam();
  SetupData data = WizardSetup();
  data.Header.Flags = c.flags;
  ASSERT_NO_FATAL_FAILURE(StartSetup(data, "", c.args));
  ASSERT_TRUE(ShowsPage("Willkommen"));
  ASSERT_FALSE(ProgramFilesDir().empty());
  // The directory and group pages are filled once the welcome page is on the screen.
  WaitUntil([&] { return Text("DirEdit") == c.dir() && Text("GroupEdit") == c.group; }, WaitMs);
  EXPECT_EQ(c.dir(), Text("DirEdit"));
  EXPECT_EQ(c.group, Text("GroupEdit"));
}

INSTANTIATE_TEST_SUITE_P(Cases, WizardInitialValues, testing::ValuesIn(InitialCases),
                         [](const testing::TestParamInfo<InitialCase>& info) { return std::string(info.param.name); });

// The directory checks under one Windows version.
struct ShellCase {
  const char* version;
  bool newShell;
};

void PrintTo(const ShellCase& c, std::ostream* out) { *out << c.version; }

const ShellCase ShellCases[] = {{"winxp", true}, {"nt40", true}, {"win95", true}, {"nt351", false}};

class WizardDirectoryChecks : public WizardDirGroup, public testing::WithParamInterface<ShellCase> {};

TEST_P(WizardDirectoryChecks, RefuseWhatCannotBeAnInstallationDirectory) {
  const ShellCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartSetup(WizardSetup(), c.version));
  ASSERT_TRUE(ShowsPage("Willkommen"));
  Next();
  ASSERT_TRUE(ShowsPage(SelectDir));
  EXPECT_EQ(std::string("Wählen Sie ") + (c.newShell ? "den Ordner" : "das Verzeichnis") +
                " aus, wo Testprogramm installiert werden soll:",
            Text("SelectFolderLabel"));
  EXPECT_EQ("Das Programm benötigt mindestens 0.0 MB Festplattenspeicher.", Text("DiskSpaceLabel"));

  // Enter in the edit presses Next.
  EXPECT_EQ(UncPath, Refusal("DirEdit", "\\\\server\\share", true));

  const char* forbidden = c.newShell ? DirCharsNewShell : DirCharsOldShell;
  struct Refused {
    const char* typed;
    const char* message;
    const char* shown;  // DirEdit afterwards
  };
  const Refused refused[] = {
      {"\\\\server\\share\\Prog", UncPath, "\\\\server\\share\\Prog"},
      {"C:\\Prog\\\\Teil", UncPath, "C:\\Prog\\\\Teil"},
      {"C:\\", DriveRoot, "C:\\"},
      {"  C:  ", FullPath, "C:"},
      {"C;\\Prog", FullPath, "C;\\Prog"},
      {"C:\\Prog?", forbidden, "C:\\Prog?"},
      {"C:\\Prog\\a|b", forbidden, "C:\\Prog\\a|b"},
      {"Q:\\Prog", NoDrive, "Q:\\Prog"},
      {"1:\\Prog", NoDrive, "1:\\Prog"},
  };
  for (const Refused& r : refused) {
    EXPECT_EQ(r.message, Refusal("DirEdit", r.typed)) << r.typed;
    EXPECT_EQ(r.shown, Text("DirEdit")) << r.typed;
  }
  // Characters only the older shell forbids; the newer one takes them (below).
  if (!c.newShell) {
    for (const char* typed : {"C:\\Prog,Komma", "C:\\Prog(1)", "C:\\Prog[1]"})
      EXPECT_EQ(forbidden, Refusal("DirEdit", typed)) << typed;
  }

  // A new directory, typed with blanks, a lower-case drive letter and a trailing backslash, is
  // taken without the trailing backslash.
  const std::string fresh = LowerDriveLetter(Scratch()) + (c.newShell ? "Neu,Komma(1)" : "Neu Ordner");
  EXPECT_EQ("", Refusal("DirEdit", "  " + fresh + "\\ "));
  ASSERT_TRUE(ShowsPage(SelectGroup));
  EXPECT_EQ(fresh, Text("DirEdit"));

  // An existing directory is asked about; Yes is the default, No stays.
  Back();
  ASSERT_TRUE(ShowsPage(SelectDir));
  const std::string existing = WithoutTrailingBackslash(Scratch());
  ASSERT_TRUE(TypeText(Control("DirEdit"), Scratch()));
  Next();
  HWND box = nullptr;
  const MessageBoxContent exists = Question(box, IDYES);
  ASSERT_TRUE(box);
  Shot("direxists");
  EXPECT_EQ("Verzeichnis existiert bereits", exists.Caption);
  EXPECT_EQ("Das Verzeichnis " + existing +
                " existiert bereits.\r\n\r\nMöchten Sie dennoch in dieses Verzeichnis installieren?",
            exists.Text);
  ASSERT_TRUE(Answer(box, IDNO));
  ASSERT_TRUE(ShowsPage(SelectDir));
  EXPECT_EQ(existing, Text("DirEdit"));
  Next();
  Question(box, IDYES);
  ASSERT_TRUE(box);
  ASSERT_TRUE(Answer(box, IDYES));
  EXPECT_TRUE(ShowsPage(SelectGroup));
}

INSTANTIATE_TEST_SUITE_P(Shells, WizardDirectoryChecks, testing::ValuesIn(ShellCases),
                         [](const testing::TestParamInfo<ShellCase>& info) {
                           return std::string(info.param.version);
                         });

TEST_F(WizardDirGroup, TooLittleFreeSpaceIsAsked) {
  // A drive whose file system has no free space at all.
  const WineDrive full('R', "/proc");
  ASSERT_TRUE(full.Valid()) << "Wine did not define the drive";
  DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
  ASSERT_TRUE(GetDiskFreeSpaceA("R:\\", &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters));
  const unsigned long long freeKb = 1ull * sectorsPerCluster * bytesPerSector * freeClusters / 1024;

  SetupData data = WizardSetup();
  AddFile(data, 3u << 20);
  AddFile(data, 2u << 20);
  ASSERT_NO_FATAL_FAILURE(StartSetup(data));
  Next();
  ASSERT_TRUE(ShowsPage(SelectDir));
  ASSERT_TRUE(TypeText(Control("DirEdit"), "R:\\Prog"));
  Next();
  HWND box = nullptr;
  const MessageBoxContent space = Question(box, IDNO);
  ASSERT_TRUE(box);
  Shot("diskspace");
  EXPECT_EQ("Nicht genügend Plattenspeicher", space.Caption);
  EXPECT_EQ("Setup benötigt mindestens 5120 KB freien Festplattenspeicher zur Installation, das ausgewählte "
            "Laufwerk hat nur " +
                std::to_string(freeKb) + " KB verfügbar.\r\n\r\nMöchten Sie dennoch fortfahren?",
            space.Text);
  ASSERT_TRUE(Answer(box, IDNO));
  ASSERT_TRUE(ShowsPage(SelectDir));
  Next();
  Question(box, IDNO);
  ASSERT_TRUE(box);
  ASSERT_TRUE(Answer(box, IDYES));
  EXPECT_TRUE(ShowsPage(SelectGroup));
  EXPECT_EQ("R:\\Prog", Text("DirEdit"));
}

TEST_F(WizardDirGroup, OpeningAFolderInTheListProposesTheDefaultNameInsideIt) {
  ASSERT_TRUE(CreateDirectoryA((Scratch() + "Werkzeuge").c_str(), nullptr));
  SetupData data = WizardSetup();
  data.Header.DefaultAppDir = Scratch() + "Testprogramm";
  data.Header.Flags |= hfNoDirExistsWarning;
  ASSERT_NO_FATAL_FAILURE(StartSetup(data));
  Next();
  ASSERT_TRUE(ShowsPage(SelectDir));
  EXPECT_EQ(Scratch() + "Testprogramm", Text("DirEdit"));

  // The list shows the nearest existing parent, the scratch folder, with its subfolder.
  const HWND dirList = Control("DirList");
  const std::vector<std::string> folders = ListItems(dirList);
  ASSERT_FALSE(folders.empty());
  EXPECT_EQ("C:\\", folders.front());
  EXPECT_EQ("Werkzeuge", folders.back());
  ASSERT_TRUE(PickListItem(dirList, "Werkzeuge", true));
  EXPECT_TRUE(WaitUntil([&] { return Text("DirEdit") == Scratch() + "Werkzeuge\\Testprogramm"; }, WaitMs))
      << Text("DirEdit");
  Shot("dirlist");

  // With NoDirExistsWarning an existing directory is taken without a question.
  ASSERT_TRUE(TypeText(Control("DirEdit"), Scratch() + "Werkzeuge"));
  Next();
  EXPECT_TRUE(ShowsPage(SelectGroup));
  EXPECT_TRUE(NoBoxAppears());
}

// The one box that reports a failed move of the drive box or the folder list: German, captioned
// "Fehler", with a stop icon and OK; read, checked, answered.
MessageBoxContent FailureBox(HWND box) {
  if (!box) {
    ADD_FAILURE() << "no message box appeared";
    return {};
  }
  const MessageBoxContent content = ReadMessageBox(box);
  EXPECT_EQ("Fehler", content.Caption);
  EXPECT_EQ("stop", std::string(BoxIconName(content.Icon)));
  EXPECT_EQ(std::vector<std::string>{"OK"}, content.Buttons);
  EXPECT_TRUE(PressButton(box, IDOK) && WaitForWindowGone(box, WaitMs));
  return content;
}

// A folder opened in the list after it was removed: the box names it, and the list no longer
// shows it.
TEST_F(WizardDirGroup, AFolderRemovedAfterTheListWasReadIsNamedAndLeavesTheList) {
  const std::string gone = Scratch() + "Verschwunden";
  ASSERT_TRUE(CreateDirectoryA(gone.c_str(), nullptr));
  SetupData data = WizardSetup();
  data.Header.DefaultAppDir = Scratch() + "Testprogramm";
  ASSERT_NO_FATAL_FAILURE(StartSetup(data));
  Next();
  ASSERT_TRUE(ShowsPage(SelectDir));
  const HWND dirList = Control("DirList");
  ASSERT_EQ("Verschwunden", ListItems(dirList).back());
  ASSERT_TRUE(RemoveDirectoryA(gone.c_str()));

  ASSERT_TRUE(PickListItem(dirList, "Verschwunden", true));
  HWND box = WaitForBox();
  Shot("folder-gone");
  const MessageBoxContent content = FailureBox(box);
  EXPECT_TRUE(content.Text.starts_with("Das Verzeichnis \"" + gone + "\" kann nicht geöffnet werden.\r\n\r\n"))
      << content.Text;
  EXPECT_TRUE(content.Text.ends_with(" wurde nicht gefunden (Fehler 2).") ||
              content.Text.ends_with(" wurde nicht gefunden (Fehler 3)."))
      << content.Text;
  const std::vector<std::string> folders = ListItems(dirList);
  EXPECT_EQ(folders.end(), std::find(folders.begin(), folders.end(), "Verschwunden"));
  EXPECT_EQ(Scratch() + "Testprogramm", Text("DirEdit"));
  EXPECT_TRUE(NoBoxAppears());
}

// A drive listed in the drive box whose target has gone (a Wine drive letter pointing to a folder
// removed after the box was filled): the box names the drive, and the drive box shows the drive
// still in use again.
TEST_F(WizardDirGroup, ADriveThatIsNotReadyIsNamedAndTheDriveBoxKeepsItsDrive) {
  const std::string target = "/tmp/ob-vanishing-drive-" + std::to_string(GetCurrentProcessId());
  ASSERT_TRUE(CreateDirectoryA(("Z:" + target).c_str(), nullptr));
  RemoveAtEnd("Z:" + target);
  const WineDrive vanishing('Q', target);
  ASSERT_TRUE(vanishing.Valid()) << "Wine did not define the drive";
  ASSERT_NO_FATAL_FAILURE(StartSetup(WizardSetup()));
  Next();
  ASSERT_TRUE(ShowsPage(SelectDir));
  const HWND drives = Control("DriveList");
  const std::string before = ComboSelection(drives);
  ASSERT_FALSE(before.empty());
  const std::vector<std::string> foldersBefore = ListItems(Control("DirList"));
  ASSERT_TRUE(RemoveDirectoryA(("Z:" + target).c_str()));

  ASSERT_TRUE(PickComboItem(drives, "q:")) << testing::PrintToString(ComboItems(drives));
  HWND box = WaitForBox();
  Shot("drive-not-ready");
  const MessageBoxContent content = FailureBox(box);
  EXPECT_TRUE(content.Text.starts_with("Auf das Laufwerk Q: kann nicht zugegriffen werden.\r\n\r\n")) << content.Text;
  EXPECT_TRUE(content.Text.ends_with(")."));
  EXPECT_NE(std::string::npos, content.Text.find("(Fehler ")) << content.Text;
  EXPECT_EQ(before, ComboSelection(drives));
  EXPECT_EQ(foldersBefore, ListItems(Control("DirList")));
  EXPECT_TRUE(NoBoxAppears());
}

// Creates the group folders (and a file and a nested folder that must not be listed) in every
// Programs folder of the Start menu, so that the list has them whichever folder setup.exe reads.
class WizardGroups : public WizardDirGroup {
protected:
  void CreateGroups(const std::vector<std::string>& groups) {
    for (const std::string& programs : ProgramsFolders()) {
      for (const std::string& group : groups) {
        const std::string folder = programs + "\\" + group;
        RemoveAtEnd(folder);
        ASSERT_TRUE(CreateFolder(folder)) << folder;
      }
      ASSERT_TRUE(CreateFolder(programs + "\\" + groups.front() + "\\Ombrel Unterordner"));
      const std::string file = programs + "\\Ombrel Datei.txt";
      WriteBytesToFile(file, "x");
      files_.push_back(file);
    }
  }
  void TearDown() override {
    WizardDirGroup::TearDown();
    for (const std::string& file : files_) DeleteFileA(file.c_str());
  }

private:
  std::vector<std::string> files_;
};

TEST_F(WizardGroups, NewerShellListsProgramsFoldersAndChecksTheName) {
  ASSERT_NO_FATAL_FAILURE(CreateGroups({"Ombrel Gruppe A", "ombrel gruppe b"}));
  SetupData data = WizardSetup();
  data.Header.Flags |= hfNoDirPage | hfOfferNoIcons;
  ASSERT_NO_FATAL_FAILURE(StartSetup(data, "winxp"));
  Next();
  ASSERT_TRUE(ShowsPage(SelectGroup));
  const HWND list = Control("GroupList");
  const HWND edit = Control("GroupEdit");
  const HWND noIcons = Control("NoIconsCheck");

  const std::vector<std::string> groups = ListItems(list);
  const auto index = [&](const char* name) {
    return static_cast<int>(std::find(groups.begin(), groups.end(), name) - groups.begin());
  };
  EXPECT_LT(index("Ombrel Gruppe A"), static_cast<int>(groups.size()));
  EXPECT_LT(index("ombrel gruppe b"), static_cast<int>(groups.size()));
  EXPECT_EQ(groups.size(), static_cast<size_t>(index("Ombrel Unterordner"))) << "subfolders are not groups";
  EXPECT_EQ(groups.size(), static_cast<size_t>(index("Ombrel Datei.txt"))) << "files are not groups";
  EXPECT_TRUE(std::is_sorted(groups.begin(), groups.end(),
                             [](const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()) < 0; }));
  Shot("grouplist");

  // Typing a known name in another case selects it without changing the typed text.
  ASSERT_TRUE(TypeText(edit, "OMBREL GRUPPE A"));
  EXPECT_TRUE(WaitUntil([&] { return ListSelection(list) == index("Ombrel Gruppe A"); }, WaitMs))
      << ListSelection(list);
  EXPECT_EQ("OMBREL GRUPPE A", ControlText(edit));
  ASSERT_TRUE(TypeText(edit, "Ombrel Gruppe"));
  EXPECT_TRUE(WaitUntil([&] { return ListSelection(list) == -1; }, WaitMs)) << ListSelection(list);

  // Clicking an entry puts it into the edit.
  ASSERT_TRUE(PickListItem(list, "ombrel gruppe b"));
  EXPECT_TRUE(WaitUntil([&] { return ControlText(edit) == "ombrel gruppe b"; }, WaitMs)) << ControlText(edit);
  EXPECT_EQ(index("ombrel gruppe b"), ListSelection(list));

  // No icons: edit and list disabled, the selection cleared; unticked: enabled again.
  ASSERT_TRUE(Click(noIcons));
  ASSERT_TRUE(WaitUntil([&] { return IsChecked(noIcons); }, WaitMs));
  EXPECT_TRUE(WaitUntil([&] { return !IsEnabled(edit) && !IsEnabled(list); }, WaitMs));
  EXPECT_EQ(-1, ListSelection(list));
  Shot("noicons");
  ASSERT_TRUE(Click(noIcons));
  ASSERT_TRUE(WaitUntil([&] { return !IsChecked(noIcons); }, WaitMs));
  EXPECT_TRUE(WaitUntil([&] { return IsEnabled(edit) && IsEnabled(list); }, WaitMs));

  EXPECT_EQ(NoGroupName, Refusal("GroupEdit", "   "));
  EXPECT_EQ("", ControlText(edit));
  EXPECT_EQ(GroupCharsNewShell, Refusal("GroupEdit", "Gruppe,1"));
  EXPECT_EQ(GroupCharsNewShell, Refusal("GroupEdit", "Gruppe/1"));
  // Backslashes make sub-folders: leading, doubled and trailing ones are dropped.
  EXPECT_EQ("", Refusal("GroupEdit", " \\Tools\\\\Extra\\ "));
  ASSERT_TRUE(ShowsPage(Ready));
  EXPECT_EQ("Tools\\Extra", ControlText(edit));

  // With no icons ticked the name is not checked at all.
  Back();
  ASSERT_TRUE(ShowsPage(SelectGroup));
  ASSERT_TRUE(Click(noIcons));
  ASSERT_TRUE(WaitUntil([&] { return IsChecked(noIcons); }, WaitMs));
  EXPECT_EQ("", Refusal("GroupEdit", "   "));
  ASSERT_TRUE(ShowsPage(Ready));
  // Coming back, the ticked check box has the focus.
  Back();
  ASSERT_TRUE(ShowsPage(SelectGroup));
  EXPECT_EQ(noIcons, FocusedControl(Wizard()));
}

TEST_F(WizardGroups, OlderShellListsProgramManagerGroupsAndRefusesNesting) {
  ASSERT_NO_FATAL_FAILURE(CreateGroups({"Ombrel DDE Gruppe"}));
  SetupData data = WizardSetup();
  data.Header.Flags |= hfNoDirPage | hfOfferNoIcons;
  ASSERT_NO_FATAL_FAILURE(StartSetup(data, "nt351"));
  Next();
  ASSERT_TRUE(ShowsPage(SelectGroup));
  EXPECT_EQ("Setup installiert das Programmsymbol in folgende Programm-Manager-Gruppe.", Text("IconsLabel"));
  const HWND list = Control("GroupList");
  // The program manager (Wine's explorer serves it) answers the group list.
  EXPECT_TRUE(WaitUntil(
      [&] {
        const std::vector<std::string> groups = ListItems(list);
        return std::find(groups.begin(), groups.end(), "Ombrel DDE Gruppe") != groups.end();
      },
      WaitMs));
  Shot("grouplist");

  EXPECT_EQ(GroupCharsOldShell, Refusal("GroupEdit", " \\Tools\\\\Extra\\ "));
  EXPECT_EQ("Tools\\Extra", Text("GroupEdit"));
  EXPECT_EQ(GroupCharsOldShell, Refusal("GroupEdit", "Gruppe,1"));
  EXPECT_EQ("", Refusal("GroupEdit", "Werkzeuge"));
  EXPECT_TRUE(ShowsPage(Ready));
}

}  // namespace
}  // namespace e2e
