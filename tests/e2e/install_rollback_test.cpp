// A cancelled or failed installation leaves the system as it was: a cancel in the middle of a
// large file, a failure right after each change that a rich setup records, and a full disk while
// a file is written and while the uninstall log is saved.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <set>

#include "tests/e2e/install_fixture.h"
#include "uninstlog/undolog.h"

namespace e2e {
namespace {

constexpr char ExitText[] =
    "Setup wurde nicht komplett ausgeführt. Wenn Sie nun abbrechen, wird das Programm nicht installiert.\r\n\r\n"
    "Sie können Setup später erneut ausführen, um die Installation auszuführen.\r\n\r\nSetup beenden?";
constexpr char NotCompletedText[] =
    "Setup wurde nicht korrekt beendet.\r\n\r\nBitte beheben Sie das Problem und starten Setup erneut.";
constexpr char AdviceSkipFile[] =
    "Drücken Sie Wiederholen, um es erneut zu versuchen, Ignorieren, um diese Datei zu übergehen (nicht empfohlen), "
    "oder Abbruch, um die Installation abzubrechen.";
constexpr char UninstallKeyPath[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// 1-based position of the first record of that kind whose first string is text; 0 when none.
size_t RecordPosition(const std::vector<UndoRecord>& records, uint8_t kind, const std::string& text) {
  for (size_t i = 0; i < records.size(); ++i)
    if (records[i].Kind == kind && _stricmp(records[i].String(0).c_str(), text.c_str()) == 0) return i + 1;
  return 0;
}

class InstallRollback : public InstallTest {
protected:
  // A small real program to stand for the uninstaller.
  static std::string UninstallerProgram() { return FileContents(WindowsDir() + "\\system32\\winver.exe"); }

  // The first entry under the Uninstall key for this application, in either of the two places
  // where Setup may register it.
  std::string UninstallKey() { return UninstallKeyPath + Data().Header.AppTitleVer.Text() + "_ob1"; }
  void WatchUninstallKeys() {
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) WatchRegistry(root, UninstallKey());
  }
  bool UninstallKeyExists() {
    return RegistryKeyExists(HKEY_LOCAL_MACHINE, UninstallKey()) || RegistryKeyExists(HKEY_CURRENT_USER, UninstallKey());
  }

  // Answers every box by its default (Abort when offered, else OK), keeping a screenshot of the
  // first box of each kind that the test shows; look sees each box while it is shown.
  std::vector<MessageBoxContent> AnswerAndShowBoxes(const std::string& what,
                                                    std::function<void(const MessageBoxContent&)> look = {}) {
    return AnswerBoxesUntilExit([&](const MessageBoxContent& box) {
      const std::string kind = box.Buttons.size() == 3       ? "retry-ignore-abort"
                               : box.Text == NotCompletedText ? "not-completed"
                                                              : "error";
      if (shown_.insert(kind).second) Shot(what + "-" + kind);
      if (look) look(box);
      return 0;
    });
  }
  std::string StatusText() { return ControlText(FindControl(ProgressWindow(), "StatusLabel")); }

private:
  std::set<std::string> shown_;
};

// Cancel while a large file is being written: No goes on as if nothing had happened, Yes stops
// within the file and undoes everything without a word.
TEST_F(InstallRollback, CancelDuringALargeFileAsksAndUndoesOnlyOnYes) {
  AddFile("{app}\\klein.txt", "vorher installiert");
  AddFile("{app}\\gross.bin", Noise(48 << 20, 7));
  WriteSlices();
  const int firstFile = Data().Entries.Files[0].PackedSize;

  // Presses Abbruch once the large file is under way and returns the question that follows.
  auto cancelDuringLargeFile = [&](HWND& box) {
    ASSERT_NO_FATAL_FAILURE(StartInstallation());
    ASSERT_TRUE(WaitUntil([&] { return GaugePosition() > firstFile; }, 4 * WaitMs)) << "the large file was not begun";
    ASSERT_TRUE(Click(FindControl(ProgressWindow(), "CancelButton")));
    const MessageBoxContent question = NextBox(box);
    ASSERT_TRUE(box);
    EXPECT_EQ(ExitText, question.Text);
    EXPECT_EQ("Setup beenden", question.Caption);
    // The question holds the installation in the middle of the large file.
    EXPECT_LT(GaugePosition(), Data().Entries.Files[0].PackedSize + Data().Entries.Files[1].PackedSize);
    EXPECT_EQ(1u, TemporaryFilesBelow(AppDir()).size()) << "no partly written file";
  };

  HWND box = nullptr;
  ASSERT_NO_FATAL_FAILURE(cancelDuringLargeFile(box));
  Shot("cancel-question");
  ASSERT_TRUE(Answer(box, IDNO));
  ASSERT_TRUE(FinishesInstallation());
  EXPECT_EQ(Contents(0), FileContents(AppDir() + "\\klein.txt"));
  EXPECT_TRUE(Contents(1) == FileContents(AppDir() + "\\gross.bin")) << "the large file differs from its source";
  EXPECT_TRUE(TemporaryFilesBelow(AppDir()).empty());
  ASSERT_NO_FATAL_FAILURE(CloseFinishedWizard());

  RemoveTree(AppDir());
  const Snapshot before = TakeSnapshot();
  ASSERT_NO_FATAL_FAILURE(cancelDuringLargeFile(box));
  ASSERT_TRUE(Answer(box, IDYES));
  const std::vector<MessageBoxContent> boxes = AnswerBoxesUntilExit();
  for (const MessageBoxContent& shown : boxes) ADD_FAILURE() << "a box after the cancel: " << shown.Text;
  const Snapshot after = TakeSnapshot();
  EXPECT_EQ(before, after) << Differences(before, after);
  EXPECT_TRUE(TemporaryFilesBelow(WithoutTrailingBackslash(Scratch())).empty());
  EXPECT_TRUE(FolderIsEmpty(Tmp()));
}

// One setup that changes everything an installation can change, failed on purpose right after
// each change it records in turn.
class InstallRollbackEverywhere : public InstallRollback {
protected:
  // The user's own folder, files, INI file and registry value, which the setup meets.
  std::string UserDir() const { return Scratch() + "Eigenes"; }
  std::string ReplacedFile() const { return UserDir() + "\\ersetzt.txt"; }
  std::string DeletedFile() const { return UserDir() + "\\veraltet.dat"; }
  std::string KeptDir() const { return Scratch() + "Bleibt"; }
  std::string WinIniSection() const { return "OmbrelE2E-" + TestName(); }

  void BuildSetup() {
    Data().Header.Flags |= hfWithUninstall;
    AddFile("{app}\\programm.exe", Noise(30000, 1));
    // Its directories are no directory entries: the file installation makes and records them.
    AddFile("{app}\\Daten\\Unter\\liesmich.txt", "Hallo\r\n");
    AddFile("{app}\\einstell.ini", "[Allgemein]\r\nVersion=1\r\n");
    AddFile("{app}\\unins000.exe", UninstallerProgram()).FileFlags = ffIsUninstaller;
    AddFile(UserDir() + "\\behalten.txt", "vom Setup").ReplaceMode = ReplaceIfMissing;
    AddFile(ReplacedFile(), "neue Fassung").ReplaceMode = ReplaceAlways;

    EntryLists& lists = Data().Entries;
    lists.Dirs = {
        DirEntry(KeptDir(), dfKeepOnUninstall),
        DirEntry("{app}\\Leer", 0),
        // Removed when Setup ends, yet inside the directory that the rollback removes before that.
        DirEntry("{app}\\Zwischen", dfRemoveAfterInstall),
        DirEntry(UserDir(), dfRemoveEvenIfExisted),
    };
    lists.InstallDeletes = {DeleteEntry(DeletedFile(), DeleteFiles)};
    lists.UninstallDeletes = {
        DeleteEntry("{app}\\*.log", DeleteFiles),
        DeleteEntry("{app}\\Cache", DeleteFilesAndDirs),
        DeleteEntry("{app}\\Leer", DeleteDirIfEmpty),
    };
    lists.UninstallRuns = {
        RunEntry("{app}\\programm.exe", "/aufraeumen", "{app}", 0),
        RunEntry("{app}\\programm.exe", "/abmelden", "{app}", rnNoWait),
    };
    const std::string appIni = "{app}\\einstell.ini", userIni = UserDir() + "\\benutzer.ini";
    // Each entry's first record undoes all that the entry wrote. A key that also takes its section
    // along when the section is left empty would need a second record, and a failure between the
    // two would leave the key: the section's removal is an entry of its own, listed before the
    // keys so that it is undone after them.
    lists.IniEntries = {
        IniEntry(appIni, "Allgemein", "Pfad", "{app}", inWriteKey | inRemoveKeyOnUninstall),
        IniEntry(appIni, "Neu", "Wert", "1", inWriteKey | inRemoveSectionOnUninstall),
        IniEntry(userIni, "Benutzer", "Name", "Setup", inWriteKey | inOnlyIfKeyMissing),
        IniEntry(userIni, "Benutzer", "", "", inRemoveSectionIfEmptyOnUninstall),
        IniEntry(userIni, "Benutzer", "Sprache", "de", inWriteKey | inRemoveKeyOnUninstall),
        IniEntry("", WinIniSection(), "", "", inRemoveSectionIfEmptyOnUninstall),
        IniEntry("", WinIniSection(), "Pfad", "{app}", inWriteKey | inRemoveKeyOnUninstall),
    };
    const std::string values = TestKey() + "\\Werte";
    lists.Registry = {
        RegistryEntry(TestKey(), "", rvNone, "", rfRemoveRegKeyIfEmptyOnUninstall),
        RegistryEntry(values, "Text", rvString, "{app}\\programm.exe", rfRemoveRegKeyOnUninstall),
        RegistryEntry(values, "Pfad", rvExpandString, "%SystemRoot%;{app}", rfRemoveValueOnUninstall),
        RegistryEntry(values, "Zahl", rvDWord, std::string("\x78\x56\x34\x12", 4), rfClearValueOnUninstall),
        RegistryEntry(values, "Bytes", rvBinary, std::string("\x01\x00\xFF", 3), rfRemoveValueOnUninstall),
        RegistryEntry(TestKey() + "\\Leer", "", rvNone, "", rfRemoveRegKeyIfEmptyOnUninstall),
        RegistryEntry(TestKey(), "Benutzer", rvString, "Setup", rfOnlyIfValueMissing),
        RegistryEntry(TestKey(), "Zaehler", rvDWord, std::string(4, '\0'), rfRemoveValueOnUninstall),
    };
    WatchWinIniSection(WinIniSection());
    WatchUninstallKeys();
  }

  // What the user has before each run; everything else of the test's is gone.
  void PutUserState() {
    RemoveTree(WithoutTrailingBackslash(Scratch()));
    ASSERT_TRUE(CreateDirectoryA(Scratch().c_str(), nullptr));
    RegDeleteTreeA(HKEY_CURRENT_USER, TestKey().c_str());
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) RegDeleteTreeA(root, UninstallKey().c_str());
    WriteProfileStringA(WinIniSection().c_str(), nullptr, nullptr);

    ASSERT_TRUE(CreateDirectoryA(UserDir().c_str(), nullptr));
    ASSERT_TRUE(PutFileContents(UserDir() + "\\behalten.txt", "meine Notizen"));
    ASSERT_TRUE(PutFileContents(ReplacedFile(), "alte Fassung"));
    ASSERT_TRUE(PutFileContents(DeletedFile(), "überholt"));
    ASSERT_TRUE(WritePrivateProfileStringA("Benutzer", "Name", "Anna", (UserDir() + "\\benutzer.ini").c_str()));
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, TestKey().c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                             nullptr, &key, nullptr));
    RegSetValueExA(key, "Benutzer", 0, REG_SZ, reinterpret_cast<const BYTE*>("Anna"), 5);
    RegCloseKey(key);
  }
};

TEST_F(InstallRollbackEverywhere, AFailureAfterAnyChangeUndoesEveryChange) {
  BuildSetup();
  WriteSlices();

  // A complete installation tells which changes the setup records, in their order.
  ASSERT_NO_FATAL_FAILURE(PutUserState());
  ASSERT_NO_FATAL_FAILURE(StartInstallation());
  ASSERT_TRUE(FinishesInstallation());
  ASSERT_NO_FATAL_FAILURE(CloseFinishedWizard());
  TUndoChanges log;
  ASSERT_NO_THROW(log.LoadFromFile(AppDir() + "\\unins000.dat"));
  const std::vector<UndoRecord> records = log.Records();
  const size_t appDirCreated = RecordPosition(records, ukRemoveTree, AppDir());
  const size_t fileReplaced = RecordPosition(records, ukRemoveFile, ReplacedFile());
  ASSERT_NE(0u, appDirCreated);
  ASSERT_NE(0u, fileReplaced);
  std::set<uint8_t> kinds;
  for (const UndoRecord& record : records) kinds.insert(record.Kind);
  EXPECT_EQ((std::set<uint8_t>{ukLaunchProgram, ukRemoveTree, ukRemoveFile, ukRemoveIniKey, ukRemoveIniSection,
                               ukRemoveRegKey, ukBlankRegValue, ukRemoveRegKeyIfEmpty, ukRemoveRegValue}),
            kinds);

  UseProgram(OB_SETUP_FAULTS_EXE);
  size_t offered = 0;  // failures offered as Retry / Ignore / Abort
  for (size_t k = 1; k <= records.size(); ++k) {
    SCOPED_TRACE("failing after change " + std::to_string(k) + " of " + std::to_string(records.size()));
    ASSERT_NO_FATAL_FAILURE(PutUserState());
    Snapshot expected = TakeSnapshot();
    SetEnvironment("OB_FAIL_AFTER_CHANGE", std::to_string(k));
    ASSERT_NO_FATAL_FAILURE(StartInstallation());

    const std::vector<MessageBoxContent> boxes = AnswerAndShowBoxes("failure");
    const std::string fault = "Testfehler nach Änderung " + std::to_string(k);
    ASSERT_FALSE(boxes.empty());
    if (boxes[0].Buttons.size() == 3) {
      // A failure within a file's installation is offered for that file, and Abort ends it.
      ++offered;
      EXPECT_EQ(1u, boxes.size());
      EXPECT_NE(std::string::npos, boxes[0].Text.find(fault)) << boxes[0].Text;
    } else {
      ASSERT_EQ(2u, boxes.size());
      EXPECT_EQ(fault + ".", boxes[0].Text);
      EXPECT_EQ(NotCompletedText, boxes[1].Text);
    }

    Snapshot after = TakeSnapshot();
    // What a rollback does not undo by design. An install-time deletion is never recorded. A
    // file that existed keeps its new contents: the log cannot restore the old ones. A directory
    // kept at uninstallation is never recorded either, so it outlives a rollback too.
    expected.erase("file S\\Eigenes\\veraltet.dat");
    EXPECT_EQ("<missing>", FileContents(DeletedFile()));
    expected.erase("file S\\Eigenes\\ersetzt.txt");
    after.erase("file S\\Eigenes\\ersetzt.txt");
    EXPECT_EQ(k >= fileReplaced ? "neue Fassung" : "alte Fassung", FileContents(ReplacedFile()));
    if (k > appDirCreated) expected["dir S\\Bleibt"] = "";
    EXPECT_EQ(expected, after) << Differences(expected, after);

    EXPECT_TRUE(TemporaryFilesBelow(WithoutTrailingBackslash(Scratch())).empty());
    EXPECT_TRUE(FolderIsEmpty(Tmp())) << "the temporary directory was left behind";
    EXPECT_FALSE(UninstallKeyExists());
  }
  // Both ways in which a failure reaches the rollback were taken.
  EXPECT_NE(0u, offered);
  EXPECT_NE(records.size(), offered);
}

// The disk of the application directory fills up: a small file system of its own, mapped to a
// drive letter and filled so that a few pages of what the installation needs are missing.
class InstallOnFullDisk : public InstallRollback {
protected:
  static constexpr uint64_t PageSize = 4096;  // the small file system allocates whole pages

  void SetUp() override {
    InstallRollback::SetUp();
    const char* unixPath = std::getenv("OB_SMALL_DISK");
    ASSERT_TRUE(unixPath && *unixPath)
        << "OB_SMALL_DISK names no small file system: run the end-to-end tests through scripts/test.sh, which "
           "mounts one for them";
    drive_ = std::make_unique<WineDrive>('S', unixPath);
    ASSERT_TRUE(drive_->Valid()) << "Wine refused drive S: for " << unixPath;
    RemoveTree("S:");
    Data().Header.DefaultAppDir = "S:\\App";
    Data().Header.Flags |= hfWithUninstall;
    WatchUninstallKeys();
  }
  void TearDown() override {
    InstallRollback::TearDown();
    if (drive_ && drive_->Valid()) RemoveTree("S:");
    drive_.reset();
  }

  static uint64_t Pages(uint64_t bytes) { return (bytes + PageSize - 1) / PageSize; }

  // Fills the drive so that exactly freePages pages stay free.
  void LeaveFree(uint64_t freePages) {
    ULARGE_INTEGER available{};
    ASSERT_TRUE(GetDiskFreeSpaceExA("S:\\", &available, nullptr, nullptr));
    ASSERT_GE(available.QuadPart, (freePages + 1) * PageSize) << "the small disk is too small for the test";
    ASSERT_TRUE(PutFileContents("S:\\fueller.bin", std::string(available.QuadPart - freePages * PageSize, '\0')));
    ASSERT_TRUE(GetDiskFreeSpaceExA("S:\\", &available, nullptr, nullptr));
    ASSERT_EQ(freePages * PageSize, available.QuadPart) << "the small disk does not count in pages of 4 KiB";
  }

  Snapshot DriveAndSystem() {
    Snapshot shot = TakeSnapshot();
    AddTree(shot, "S:", "S:");
    return shot;
  }

  void ExpectRolledBack(const Snapshot& before) {
    const Snapshot after = DriveAndSystem();
    EXPECT_EQ(before, after) << Differences(before, after);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA("S:\\App\\unins000.dat"));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA("S:\\App\\unins000.exe"));
    EXPECT_TRUE(TemporaryFilesBelow("S:").empty());
    EXPECT_FALSE(UninstallKeyExists());
  }

private:
  std::unique_ptr<WineDrive> drive_;
};

TEST_F(InstallOnFullDisk, WhileAFileIsWrittenAbortUndoesEverything) {
  const std::string uninstaller = UninstallerProgram();
  AddFile("{app}\\unins000.exe", uninstaller).FileFlags = ffIsUninstaller;
  const std::string data = Noise(256 << 10, 3);
  AddFile("{app}\\daten.bin", data);
  WriteSlices();
  // The uninstaller fits; the data file misses its last page.
  ASSERT_NO_FATAL_FAILURE(LeaveFree(Pages(uninstaller.size()) + Pages(data.size()) - 1));
  const Snapshot before = DriveAndSystem();
  ASSERT_NO_FATAL_FAILURE(StartInstallation());

  const std::vector<MessageBoxContent> boxes = AnswerAndShowBoxes("disk-full");
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ(std::string("S:\\App\\daten.bin\r\n\r\nEin Fehler trat beim Kopieren einer Datei auf.\r\n\r\n") +
                "Der Datenträger ist voll (Fehler 112).\r\n\r\n" + AdviceSkipFile,
            boxes[0].Text);
  ExpectRolledBack(before);
}

TEST_F(InstallOnFullDisk, WhileTheLogIsSavedTheErrorIsShownAndEverythingUndone) {
  const std::string uninstaller = UninstallerProgram();
  AddFile("{app}\\unins000.exe", uninstaller).FileFlags = ffIsUninstaller;
  AddFile("{app}\\daten.bin", Noise(20000, 4));
  // Many uninstall-time deletions with long names make a log of several pages; they alone give
  // the least size it can have.
  uint64_t leastLogSize = UninstallLogHeaderSize;
  for (int i = 0; i < 100; ++i) {
    const std::string name = "S:\\App\\" + std::string(200, 'a' + i % 26) + std::to_string(i) + ".log";
    Data().Entries.UninstallDeletes.push_back(DeleteEntry(name, DeleteFiles));
    leastLogSize += UndoRecordHeadSize + name.size() + 1;
  }
  WriteSlices();
  // The files fit; the log misses at least its last page.
  ASSERT_NO_FATAL_FAILURE(
      LeaveFree(Pages(uninstaller.size()) + Pages(Contents(1).size()) + Pages(leastLogSize) - 1));
  const Snapshot before = DriveAndSystem();
  ASSERT_NO_FATAL_FAILURE(StartInstallation());

  std::string status;
  const std::vector<MessageBoxContent> boxes =
      AnswerAndShowBoxes("log-disk-full", [&](const MessageBoxContent&) {
        if (status.empty()) status = StatusText();
      });
  EXPECT_EQ("Speichere Uninstall-Informationen...", status);
  ASSERT_EQ(2u, boxes.size());
  EXPECT_EQ("S:\\App\\unins000.dat\r\n\r\nDer Datenträger ist voll (Fehler 112).", boxes[0].Text);
  EXPECT_EQ(NotCompletedText, boxes[1].Text);
  ExpectRolledBack(before);
}

}  // namespace
}  // namespace e2e
