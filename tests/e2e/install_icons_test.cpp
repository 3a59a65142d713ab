// Program icons: shortcut files in the chosen group's Start menu folder with every property of
// their entries, the uninstall icon where the rule wants it, their uninstall log records in
// order; a failing icon shown, the icons after it left out and the installation completed; a
// failing uninstall icon shown; and program-manager groups and items made over DDE on the older
// shell.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/install_fixture.h"
#include "tests/e2e/linkreader.h"

namespace e2e {
namespace {

IconRecord IconEntry(const std::string& name, const std::string& target, uint8_t flags) {
  IconRecord entry;
  entry.IconPath = name;
  entry.TargetPath = target;
  entry.Versions = EveryTestedVersion;
  entry.IconFlags = flags;
  return entry;
}

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The names in a folder, sorted.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA entry;
  const HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = entry.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(find, &entry));
  FindClose(find);
  std::sort(names.begin(), names.end());
  return names;
}

// The setup installs a program, a text and the uninstaller, with uninstall support, into a group
// of the test's own, which is removed from every Programs folder of the Start menu at the end.
class ProgramIcons : public InstallTest {
protected:
  void SetUp() override {
    InstallTest::SetUp();
    group_ = "Ombrel " + TestName();
    Data().Header.DefaultGroup = group_;
    Data().Header.Flags |= hfWithUninstall;
    for (const std::string& programs : ProgramsFolders()) {
      RemoveTree(programs + "\\" + group_);
      RemoveAtEnd(programs + "\\" + group_);
    }
    AddFile("{app}\\programm.exe", "Programm");
    AddFile("{app}\\liesmich.txt", "Lies mich");
    AddFile("{app}\\entferne.exe", "Deinstallation").FileFlags = ffIsUninstaller;
  }
  void TearDown() override {
    if (groupWindowsMayShow_) CloseGroupWindows(0);
    InstallTest::TearDown();
  }

  IconRecord& AddIcon(const std::string& name, const std::string& target, uint8_t flags = 0) {
    Data().Entries.Icons.push_back(IconEntry(name, target, flags));
    return Data().Entries.Icons.back();
  }

  // The group's folder in the one Programs folder that holds it; empty (and a failure) when none
  // or both do.
  std::string GroupFolder() const {
    std::vector<std::string> found;
    for (const std::string& programs : ProgramsFolders())
      if (IsFolder(programs + "\\" + group_)) found.push_back(programs + "\\" + group_);
    if (found.size() == 1) return found.front();
    ADD_FAILURE() << found.size() << " group folders";
    return "";
  }

  // The records of the saved log that name the group folder (or, for program-manager entries,
  // the group), which must be the last ones: nothing after the icons records anything here.
  std::vector<std::string> IconRecords(const std::string& folder) {
    const std::vector<std::string> all = SavedRecordTexts(AppDir() + "\\unins000.dat");
    std::vector<std::string> icons;
    for (const std::string& record : all)
      if (record.find(folder) != std::string::npos) icons.push_back(record);
    EXPECT_TRUE(std::equal(icons.rbegin(), icons.rend(), all.rbegin())) << "other records follow the icons'";
    return icons;
  }

  // Wine's server of the program manager opens the group in a window of its file manager for
  // each CreateGroup and ShowGroup, in a process of its own and some time after the command.
  // Closes them as they come until at least `expected` have come and no more for a second;
  // returns how many there were.
  int CloseGroupWindows(int expected) const {
    std::set<HWND> closed;
    DWORD lastSeen = GetTickCount();
    const DWORD start = lastSeen;
    while ((static_cast<int>(closed.size()) < expected || GetTickCount() - lastSeen < 1000) &&
           GetTickCount() - start < 4 * WaitMs) {
      for (HWND window = FindWindowExA(nullptr, nullptr, "ExplorerWClass", group_.c_str()); window;
           window = FindWindowExA(nullptr, window, "ExplorerWClass", group_.c_str())) {
        if (!closed.insert(window).second) continue;
        PostMessageA(window, WM_CLOSE, 0, 0);
        lastSeen = GetTickCount();
      }
      Sleep(100);
    }
    for (HWND window : closed) EXPECT_TRUE(WaitForWindowGone(window, WaitMs));
    return static_cast<int>(closed.size());
  }

  int PackedSizes() const {
    int sum = 0;
    for (const FileRecord& file : Data().Entries.Files) sum += file.PackedSize;
    return sum;
  }

  std::string group_;
  bool groupWindowsMayShow_ = false;  // the program manager was asked to make or show the group
};

// A link's properties as one text, so that a difference shows them all.
std::string Describe(const std::optional<LinkProperties>& link) {
  if (!link) return "<no link>";
  return "path=" + link->Path + " args=" + link->Arguments + " dir=" + link->WorkingDirectory +
         " icon=" + link->IconFile + "," + std::to_string(link->IconIndex) + " show=" + std::to_string(link->ShowCmd) +
         " description=" + link->Description;
}

std::string Expected(const std::string& path, const std::string& arguments, const std::string& dir,
                     const std::string& icon, int index, int show, const std::string& description) {
  LinkProperties link{path, arguments, dir, icon, description, index, show};
  return Describe(link);
}

// On the newer shell the Uninstall key is written, so the uninstall icon comes only when the
// setup always wants it. The group folder is recorded with every icon, also when it existed.
TEST_F(ProgramIcons, LinksWithTheirPropertiesUninstallIconAndRecords) {
  const struct {
    const char* version;
    bool uninstallIconAlways;
    const char* uninstallIconTitle;
    bool groupExisted;
    const char* uninstallLink;  // empty: none expected
  } cases[] = {{"", false, "", false, ""},
               {"win95", true, "", true, "Deinstalliere Testprogramm"},
               {"", true, "Entfernen", false, "Entfernen"}};
  IconRecord& program = AddIcon("{group}\\Programm", "{app}\\programm.exe", icStartMinimized);
  program.Arguments = "/modus \"a b\"";
  program.StartIn = "{app}";
  program.IconFile = "{app}\\programm.exe";
  program.IconIndex = 2;
  AddIcon("{group}\\Fehlt", "{app}\\fehlt.exe", icOnlyIfTargetExists);
  AddIcon("{group}\\Liesmich", "{app}\\liesmich.txt", icOnlyIfTargetExists);
  AddIcon("{group}\\Behalten\\Notizen", "{app}\\liesmich.txt", icKeepOnUninstall);
  WriteSlices();

  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("version \"") + c.version + "\", uninstall icon " + c.uninstallLink);
    ASSERT_TRUE(RemoveTreeAndWait(AppDir()));
    for (const std::string& programs : ProgramsFolders()) ASSERT_TRUE(RemoveTreeAndWait(programs + "\\" + group_));
    Data().Header.Flags2 = c.uninstallIconAlways ? hf2UninstallIconAlways : 0;
    Data().Header.UninstallIconTitle = c.uninstallIconTitle;
    // Setup, an administrator here, makes the group in the all-users Programs folder.
    if (c.groupExisted) {
      ASSERT_TRUE(CreateDirectoryA((ProgramsFolders().back() + "\\" + group_).c_str(), nullptr));
    }
    ASSERT_NO_FATAL_FAILURE(StartInstallation(c.version));
    ASSERT_TRUE(FinishesInstallation());
    ASSERT_NO_FATAL_FAILURE(CloseFinishedWizard());

    const std::string folder = GroupFolder();
    ASSERT_FALSE(folder.empty()) << "no group folder";
    const std::string app = AppDir();
    EXPECT_EQ(Expected(app + "\\programm.exe", "/modus \"a b\"", app, app + "\\programm.exe", 2, SW_SHOWMINNOACTIVE,
                       "Programm"),
              Describe(ReadShellLink(folder + "\\Programm.lnk")));
    EXPECT_EQ(Expected(app + "\\liesmich.txt", "", "", "", 0, SW_SHOWNORMAL, "Liesmich"),
              Describe(ReadShellLink(folder + "\\Liesmich.lnk")));
    EXPECT_EQ(Expected(app + "\\liesmich.txt", "", "", "", 0, SW_SHOWNORMAL, "Notizen"),
              Describe(ReadShellLink(folder + "\\Behalten\\Notizen.lnk")));
    std::vector<std::string> links = {"Behalten", "Liesmich.lnk", "Programm.lnk"};
    if (*c.uninstallLink) {
      links.push_back(c.uninstallLink + std::string(".lnk"));
      EXPECT_EQ(Expected(app + "\\unins000.exe", "", "", "", 0, SW_SHOWNORMAL, c.uninstallLink),
                Describe(ReadShellLink(folder + "\\" + c.uninstallLink + ".lnk")));
    }
    std::sort(links.begin(), links.end());
    EXPECT_EQ(links, Entries(folder));

    // The icon kept at uninstallation records neither its link nor its folder.
    std::vector<std::string> records;
    for (const std::string name : {"Programm", "Liesmich", c.uninstallLink}) {
      if (name.empty()) continue;
      records.push_back("1 18 [" + folder + "]");
      records.push_back("2 32 [" + folder + "\\" + name + ".lnk] []");
      records.push_back("2 32 [" + folder + "\\" + name + ".pif] []");
    }
    EXPECT_EQ(records, IconRecords(folder));
  }
}

// The third icon's folder is a file: its error is shown with the gauge at the one icon made before
// it (the one left out for its missing target adds nothing); the fourth is not made, the
// uninstall icon is, and the installation completes.
TEST_F(ProgramIcons, AFailingIconEndsTheListButNotThePhaseOrTheInstallation) {
  Data().Header.Flags2 = hf2UninstallIconAlways;
  AddIcon("{group}\\Erstes", "{app}\\programm.exe");
  AddIcon("{group}\\Fehlt", "{app}\\fehlt.exe", icOnlyIfTargetExists);
  AddIcon("{app}\\programm.exe\\Zweites", "{app}\\programm.exe");
  AddIcon("{group}\\Drittes", "{app}\\programm.exe");
  WriteSlices();
  ASSERT_NO_FATAL_FAILURE(StartInstallation());

  HWND box = nullptr;
  const MessageBoxContent error = NextBox(box);
  ASSERT_TRUE(box);
  EXPECT_EQ("Setup konnte das Verzeichnis \"" + AppDir() + "\\programm.exe\" nicht erstellen.", error.Text);
  EXPECT_EQ("Fehler", error.Caption);
  EXPECT_EQ(BoxIcon::Stop, error.Icon);
  const HWND progress = ProgressWindow();
  ASSERT_TRUE(progress);
  EXPECT_EQ("Erzeuge Programmsymbole...", ControlText(FindControl(progress, "StatusLabel")));
  EXPECT_EQ(PackedSizes() + 4 * 1000, SendMessageA(FindControl(progress, "ProgressGauge"), PBM_GETRANGE, FALSE, 0));
  EXPECT_EQ(PackedSizes() + 1000, GaugePosition());
  Shot("iconerror");
  ASSERT_TRUE(Answer(box, IDOK));
  ASSERT_TRUE(FinishesInstallation());
  ASSERT_NO_FATAL_FAILURE(CloseFinishedWizard());

  const std::string folder = GroupFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ((std::vector<std::string>{"Deinstalliere Testprogramm.lnk", "Erstes.lnk"}), Entries(folder));
  EXPECT_EQ(AppDir() + "\\unins000.exe",
            ReadShellLink(folder + "\\Deinstalliere Testprogramm.lnk").value_or(LinkProperties{}).Path);
  EXPECT_EQ((std::vector<std::string>{"1 18 [" + folder + "]", "2 32 [" + folder + "\\Erstes.lnk] []",
                                      "2 32 [" + folder + "\\Erstes.pif] []", "1 18 [" + folder + "]",
                                      "2 32 [" + folder + "\\Deinstalliere Testprogramm.lnk] []",
                                      "2 32 [" + folder + "\\Deinstalliere Testprogramm.pif] []"}),
            IconRecords(folder));
}

// The uninstall icon's name makes a link file name longer than the system's paths: its error is
// shown as well, and the installation completes with the icons made before.
TEST_F(ProgramIcons, AFailingUninstallIconIsShownAndTheInstallationCompletes) {
  Data().Header.Flags2 = hf2UninstallIconAlways;
  std::string title = "Entfernen";
  while (title.size() < 240) title += " Entfernen";
  Data().Header.UninstallIconTitle = title;
  AddIcon("{group}\\Programm", "{app}\\programm.exe");
  WriteSlices();
  ASSERT_NO_FATAL_FAILURE(StartInstallation());

  HWND box = nullptr;
  const MessageBoxContent error = NextBox(box);
  ASSERT_TRUE(box);
  const std::string folder = GroupFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ("Der Name der Verknüpfung \"" + folder + "\\" + title + ".lnk\" ist zu lang.", error.Text);
  Shot("namelong");
  ASSERT_TRUE(Answer(box, IDOK));
  ASSERT_TRUE(FinishesInstallation());
  EXPECT_EQ((std::vector<std::string>{"Programm.lnk"}), Entries(folder));
  EXPECT_EQ((std::vector<std::string>{"1 18 [" + folder + "]", "2 32 [" + folder + "\\Programm.lnk] []",
                                      "2 32 [" + folder + "\\Programm.pif] []", "1 18 [" + folder + "]"}),
            IconRecords(folder));
  ASSERT_NO_FATAL_FAILURE(CloseFinishedWizard());
}

// An INI entry after the icons cannot be written and the user aborts: the rollback takes the
// links and the group folder away again.
TEST_F(ProgramIcons, AnAbortAfterTheIconsTakesThemAway) {
  AddIcon("{group}\\Programm", "{app}\\programm.exe");
  AddIcon("{group}\\Liesmich", "{app}\\liesmich.txt");
  Data().Entries.IniEntries = {IniEntry("{app}\\fehlt\\x.ini", "Abschnitt", "Wert", "1", inWriteKey)};
  WriteSlices();
  ASSERT_NO_FATAL_FAILURE(StartInstallation());

  HWND box = nullptr;
  const MessageBoxContent question = NextBox(box);
  ASSERT_TRUE(box);
  EXPECT_TRUE(question.Text.starts_with("Fehler beim Erzeugen eines INI-Eintrag")) << question.Text;
  const std::string folder = GroupFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ((std::vector<std::string>{"Liesmich.lnk", "Programm.lnk"}), Entries(folder));
  ASSERT_TRUE(Answer(box, IDABORT));
  AnswerBoxesUntilExit();
  for (const std::string& programs : ProgramsFolders()) EXPECT_FALSE(IsFolder(programs + "\\" + group_)) << programs;
  EXPECT_FALSE(IsFolder(AppDir()));
}

// The older shell: a program-manager group and its items, made through Wine's server of the
// program manager, which keeps them as links in the user's Programs folder. The group is
// recorded first with an empty item, then each item not kept at uninstallation. The Uninstall
// key is never written here, so the uninstall icon always comes. Wine's server refuses an
// AddItem whose command line carries arguments (it takes the whole field for a file name) and
// leaves the minimized field out of its links, so those parts of the commands are proven against
// a DDE server of the tests' own in-process; a ReplaceItem for an item that does not exist yet is
// refused too, which Setup tolerates.
TEST_F(ProgramIcons, ProgramManagerGroupAndItemsOnTheOlderShell) {
  IconRecord& program = AddIcon("{group}\\Programm", "{app}\\programm.exe");
  program.StartIn = "{app}";
  program.IconFile = "{app}\\programm.exe";
  program.IconIndex = 2;
  AddIcon("{group}\\Fehlt", "{app}\\fehlt.exe", icOnlyIfTargetExists);
  AddIcon("{group}\\Liesmich", "{app}\\liesmich.txt", icKeepOnUninstall);
  WriteSlices();
  groupWindowsMayShow_ = true;
  ASSERT_NO_FATAL_FAILURE(StartInstallation("nt351"));
  ASSERT_TRUE(FinishesInstallation());
  ASSERT_NO_FATAL_FAILURE(CloseFinishedWizard());
  // The group made and shown, then made the active one again before each of the three items:
  // Wine's server opens a window each time, but on a heavily loaded machine it was seen opening
  // one fewer, so only the group's being shown is required here (the commands themselves are
  // proven against the tests' own server).
  const int groupWindows = CloseGroupWindows(5);
  EXPECT_GE(groupWindows, 1);
  EXPECT_LE(groupWindows, 5);
  groupWindowsMayShow_ = false;

  const std::string folder = GroupFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ((std::vector<std::string>{"Deinstalliere Testprogramm.lnk", "Liesmich.lnk", "Programm.lnk"}),
            Entries(folder));
  const std::string app = AppDir();
  EXPECT_EQ(Expected(app + "\\programm.exe", "", app, app + "\\programm.exe", 2, SW_SHOWNORMAL, "Programm"),
            Describe(ReadShellLink(folder + "\\Programm.lnk")));
  EXPECT_EQ(app + "\\liesmich.txt", ReadShellLink(folder + "\\Liesmich.lnk").value_or(LinkProperties{}).Path);
  EXPECT_EQ(app + "\\unins000.exe",
            ReadShellLink(folder + "\\Deinstalliere Testprogramm.lnk").value_or(LinkProperties{}).Path);
  EXPECT_EQ((std::vector<std::string>{"3 0 [" + group_ + "] []", "3 0 [" + group_ + "] [Programm]",
                                      "3 0 [" + group_ + "] [Deinstalliere Testprogramm]"}),
            IconRecords(group_));
}

}  // namespace
}  // namespace e2e
