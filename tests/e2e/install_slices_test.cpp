// Installations whose file data lies in several disk slices: data running on from slice to slice,
// slices in sibling DISKn folders, the single file instead of slices, and the new-disk dialog
// when Setup cannot find the next slice.
#include <gtest/gtest.h>

#include "tests/e2e/install_fixture.h"

namespace e2e {
namespace {

// Small enough that noise of a few ten thousand bytes runs through several slices.
constexpr uint32_t DiskSize = 10000;

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class SliceInstall : public InstallTest {
protected:
  // Moves SETUP.<disk> from beside Setup into folder (created when missing).
  void MoveSlice(int disk, const std::string& folder) {
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string name = "\\SETUP." + std::to_string(disk);
    ASSERT_TRUE(MoveFileA((SetupFolder() + name.substr(1)).c_str(), (folder + name).c_str())) << name;
  }

  // Where Setup's folder lies, with a trailing backslash; the DISKn folders go there.
  std::string ParentOfSetupFolder() const {
    const std::string folder = SetupFolder().substr(0, SetupFolder().size() - 1);
    return folder.substr(0, folder.rfind('\\') + 1);
  }

  // The shown new-disk dialog; nullptr when Setup shows a box, ends or finishes instead.
  HWND WaitForNewDiskDialog() {
    HWND dialog = nullptr;
    WaitUntil(
        [&] {
          dialog = FindNamedWindow(Process().Id(), "NewDiskForm");
          return (dialog && IsShown(dialog)) || WaitForMessageBox(Process().Id(), 0) || Process().Wait(0) ||
                 Title() == "Setup fertig";
        },
        4 * WaitMs);
    return dialog && IsShown(dialog) ? dialog : nullptr;
  }

  // As FinishesInstallation, failing at once when Setup asks for a disk on the way.
  testing::AssertionResult FinishesWithoutAskingForADisk() {
    if (const HWND dialog = WaitForNewDiskDialog())
      return testing::AssertionFailure() << "Setup asks: " << ControlText(FindControl(dialog, "SelectDiskLabel"));
    return FinishesInstallation();
  }

  // An existing file, replaced after the question, as the last entry: while the question is
  // open the gauge shows what the files before it added.
  void AddFileThatAsks() {
    FileRecord& file = AddFile("{app}\\vorhanden.txt", "neu");
    file.FileFlags = ffConfirmReplace;
    ASSERT_TRUE(CreateDirectoryA(AppDir().c_str(), nullptr));
    ASSERT_TRUE(PutFileContents(AppDir() + "\\vorhanden.txt", "alt"));
  }

  int PackedSizeOfFilesBefore(size_t index) {
    int sum = 0;
    for (size_t i = 0; i < index; ++i) sum += Data().Entries.Files[i].PackedSize;
    return sum;
  }

  const FileLocationRecord& Location(size_t i) { return Data().Entries.FileLocations.at(i); }
};

// Files of every size lie back to back and run on into the following slices; each arrives byte
// for byte, and the gauge advances by the compressed bytes alone, slice headers not counted.
TEST_F(SliceInstall, FilesRunningThroughSeveralSlicesArriveByteForByte) {
  AddFile("{app}\\anfang.txt", "Anfang\r\n");
  AddFile("{app}\\gross.bin", Noise(24000, 1));
  AddFile("{app}\\Daten\\mitte.bin", Noise(9000, 2));
  AddFile("{app}\\ende.txt", "Ende\r\n");
  ASSERT_NO_FATAL_FAILURE(AddFileThatAsks());
  WriteSlices(DiskSize);
  ASSERT_EQ(1, Location(1).FirstDisk);
  ASSERT_EQ(3, Location(1).LastDisk);
  ASSERT_EQ(3, Location(2).FirstDisk);
  ASSERT_EQ(4, Location(2).LastDisk);
  ASSERT_EQ(4, Location(3).FirstDisk);
  ASSERT_NO_FATAL_FAILURE(StartInstallation());

  HWND box = nullptr;
  const MessageBoxContent question = NextBox(box);
  ASSERT_TRUE(box);
  EXPECT_NE(std::string::npos, question.Text.find("Soll sie überschrieben werden?")) << question.Text;
  EXPECT_EQ(PackedSizeOfFilesBefore(4), GaugePosition());
  ASSERT_TRUE(Answer(box, IDYES));
  ASSERT_TRUE(FinishesWithoutAskingForADisk());

  EXPECT_EQ(Contents(0), FileContents(AppDir() + "\\anfang.txt"));
  EXPECT_TRUE(Contents(1) == FileContents(AppDir() + "\\gross.bin")) << "gross.bin differs";
  EXPECT_TRUE(Contents(2) == FileContents(AppDir() + "\\Daten\\mitte.bin")) << "mitte.bin differs";
  EXPECT_EQ(Contents(3), FileContents(AppDir() + "\\ende.txt"));
  EXPECT_EQ("neu", FileContents(AppDir() + "\\vorhanden.txt"));
  EXPECT_EQ(std::vector<std::string>{}, TemporaryFilesBelow(Scratch()));
}

// Setup's folder holds SETUP.1; SETUP.2 and SETUP.3 lie in the folders DISK2 and DISK3 beside it,
// as on a CD that carries the disks as folders.
TEST_F(SliceInstall, SlicesInSiblingDiskFoldersAreFoundWithoutAsking) {
  AddFile("{app}\\klein.txt", "klein");
  AddFile("{app}\\gross.bin", Noise(24000, 3));
  WriteSlices(DiskSize);
  ASSERT_EQ(3, Location(1).LastDisk);
  const std::string disk2 = ParentOfSetupFolder() + "DISK2", disk3 = ParentOfSetupFolder() + "DISK3";
  RemoveTree(disk2);
  RemoveTree(disk3);
  RemoveAtEnd(disk2);
  RemoveAtEnd(disk3);
  ASSERT_NO_FATAL_FAILURE(MoveSlice(2, disk2));
  ASSERT_NO_FATAL_FAILURE(MoveSlice(3, disk3));
  ASSERT_NO_FATAL_FAILURE(StartInstallation());

  ASSERT_TRUE(FinishesWithoutAskingForADisk());
  EXPECT_EQ(Contents(0), FileContents(AppDir() + "\\klein.txt"));
  EXPECT_TRUE(Contents(1) == FileContents(AppDir() + "\\gross.bin")) << "gross.bin differs";
}

// One file carries the setup data and every file's data, named with its offsets on the command
// line; there is neither a SETUP.0 nor a slice beside Setup.
TEST_F(SliceInstall, SingleFileModeInstallsEveryFile) {
  AddFile("{app}\\programm.exe", Noise(150000, 4));  // read in several blocks
  AddFile("{app}\\Daten\\liesmich.txt", "Hallo Welt\r\n");
  AddFile("{app}\\leer.txt", "");
  const std::string args = WriteSingleFile();
  ASSERT_FALSE(Exists(SetupFolder() + "SETUP.1"));
  ASSERT_NO_FATAL_FAILURE(StartPrepared("", args, true));

  ASSERT_TRUE(FinishesWithoutAskingForADisk());
  EXPECT_TRUE(Contents(0) == FileContents(AppDir() + "\\programm.exe")) << "programm.exe differs";
  EXPECT_EQ(Contents(1), FileContents(AppDir() + "\\Daten\\liesmich.txt"));
  EXPECT_EQ("", FileContents(AppDir() + "\\leer.txt"));
  ASSERT_NO_FATAL_FAILURE(CloseFinishedWizard());
}

// The single file stays open from one file to the next, but not while an error about it is shown:
// put right while the box is open, it is read afresh at Retry, and the file after the damaged one
// comes from it too.
TEST_F(SliceInstall, SingleFileModeRetryReadsTheFileAgain) {
  AddFile("{app}\\eins.txt", "eins");
  AddFile("{app}\\zwei.bin", Noise(30000, 6));
  AddFile("{app}\\drei.txt", "drei");
  const std::string args = WriteSingleFile();
  const std::string single = SetupFolder() + "bundle.bin", good = single + ".gut";
  std::string bytes = FileContents(single);
  ASSERT_TRUE(PutFileContents(good, bytes));
  const size_t filesOffset = std::stoul(args.substr(args.rfind(' ') + 1));
  bytes[filesOffset + Location(1).StartOffset] ^= 0x20;  // zwei.bin's data signature
  ASSERT_TRUE(PutFileContents(single, bytes));
  ASSERT_NO_FATAL_FAILURE(StartPrepared("", args, true));

  HWND box = nullptr;
  const MessageBoxContent damage = NextBox(box);
  ASSERT_NE(damage.Text.find("Die Quelldatei ist fehlerhaft"), std::string::npos) << damage.Text;
  EXPECT_TRUE(MoveFileExA(good.c_str(), single.c_str(), MOVEFILE_REPLACE_EXISTING))
      << "the single file is still open: " << GetLastError();
  ASSERT_TRUE(Answer(box, IDRETRY));
  ASSERT_TRUE(FinishesWithoutAskingForADisk());
  EXPECT_EQ("eins", FileContents(AppDir() + "\\eins.txt"));
  EXPECT_TRUE(Contents(1) == FileContents(AppDir() + "\\zwei.bin")) << "zwei.bin differs";
  EXPECT_EQ("drei", FileContents(AppDir() + "\\drei.txt"));
  ASSERT_NO_FATAL_FAILURE(CloseFinishedWizard());
}

// SETUP.2 and SETUP.3 lie in a folder Setup does not know: it asks for disk 2, proposing its own
// folder; the folder the user names is then the first place it looks for SETUP.3, ahead of its
// own folder, where a damaged SETUP.3 lies.
TEST_F(SliceInstall, NewDiskDialogTakesTheNamedFolderAndLooksThereFirstForTheNextSlice) {
  AddFile("{app}\\klein.txt", "klein");
  AddFile("{app}\\gross.bin", Noise(24000, 5));
  AddFile("{app}\\danach.txt", "danach");
  WriteSlices(DiskSize);
  ASSERT_EQ(3, Location(1).LastDisk);
  ASSERT_EQ(3, Location(2).FirstDisk);
  const std::string elsewhere = Scratch() + "Zweite Diskette";
  ASSERT_NO_FATAL_FAILURE(MoveSlice(2, elsewhere));
  ASSERT_NO_FATAL_FAILURE(MoveSlice(3, elsewhere));
  ASSERT_TRUE(PutFileContents(SetupFolder() + "SETUP.3", "kaputt"));
  ASSERT_NO_FATAL_FAILURE(StartInstallation());

  const HWND dialog = WaitForNewDiskDialog();
  ASSERT_TRUE(dialog) << "no new-disk dialog";
  EXPECT_EQ("Setup benötigt die nächste Diskette", ControlText(dialog));
  EXPECT_EQ("Bitte legen Sie Diskette 2 ein und klicken Sie auf OK.\r\n\r\nWenn sich die Dateien in den Ordner "
            "woanders als angegeben befinden, geben Sie den korrekten Pfad ein oder klicken Sie auf Durchsuchen.",
            ControlText(FindControl(dialog, "SelectDiskLabel")));
  EXPECT_EQ(SetupFolder().substr(0, SetupFolder().size() - 1), ControlText(FindControl(dialog, "PathEdit")));
  EXPECT_EQ("OK", ControlText(FindControl(dialog, "OKButton")));
  EXPECT_EQ("Abbruch", ControlText(FindControl(dialog, "CancelButton")));
  EXPECT_EQ("&Durchsuchen...", ControlText(FindControl(dialog, "BrowseButton")));
  Shot("new-disk");

  ASSERT_TRUE(TypeText(FindControl(dialog, "PathEdit"), elsewhere));
  ASSERT_TRUE(Click(FindControl(dialog, "OKButton")));
  ASSERT_TRUE(WaitForWindowGone(dialog, WaitMs));
  ASSERT_TRUE(FinishesWithoutAskingForADisk());
  EXPECT_EQ(Contents(0), FileContents(AppDir() + "\\klein.txt"));
  EXPECT_TRUE(Contents(1) == FileContents(AppDir() + "\\gross.bin")) << "gross.bin differs";
  EXPECT_EQ(Contents(2), FileContents(AppDir() + "\\danach.txt"));
}

// Giving up in the new-disk dialog, in the middle of a file whose data runs on into the missing
// slice: the exit question, whose No keeps the dialog; Yes undoes everything, the half-written
// temporary file and the uninstall log included, without an error message.
TEST_F(SliceInstall, GivingUpInTheNewDiskDialogUndoesEverything) {
  Data().Header.Flags |= hfWithUninstall;
  const std::string uninstall = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
  WatchRegistry(HKEY_LOCAL_MACHINE, uninstall);
  WatchRegistry(HKEY_CURRENT_USER, uninstall);
  AddFile("{app}\\klein.txt", "klein");
  AddFile("{app}\\Neu\\gross.bin", Noise(12000, 6));
  WriteSlices(DiskSize);
  ASSERT_EQ(1, Location(1).FirstDisk);
  ASSERT_EQ(2, Location(1).LastDisk);
  ASSERT_NO_FATAL_FAILURE(MoveSlice(2, Scratch() + "Zweite Diskette"));
  // The application directory exists already, so that it stays, and with it what Setup left.
  ASSERT_TRUE(CreateDirectoryA(AppDir().c_str(), nullptr));
  ASSERT_TRUE(PutFileContents(AppDir() + "\\alt.txt", "alt"));
  const Snapshot before = TakeSnapshot();
  ASSERT_NO_FATAL_FAILURE(StartInstallation());

  const HWND dialog = WaitForNewDiskDialog();
  ASSERT_TRUE(dialog) << "no new-disk dialog";
  const std::string log = AppDir() + "\\unins000.dat";
  EXPECT_TRUE(Exists(log));
  EXPECT_EQ("klein", FileContents(AppDir() + "\\klein.txt"));
  EXPECT_EQ(1u, TemporaryFilesBelow(AppDir() + "\\Neu").size()) << "gross.bin is not being written";

  for (const int answer : {IDNO, IDYES}) {
    ASSERT_TRUE(Click(FindControl(dialog, "CancelButton")));
    HWND box = nullptr;
    const MessageBoxContent question = NextBox(box);
    ASSERT_TRUE(box);
    EXPECT_EQ("Setup beenden", question.Caption);
    EXPECT_EQ("Setup wurde nicht komplett ausgeführt. Wenn Sie nun abbrechen, wird das Programm nicht installiert."
              "\r\n\r\nSie können Setup später erneut ausführen, um die Installation auszuführen.\r\n\r\nSetup beenden?",
              question.Text);
    EXPECT_EQ(IDNO, question.DefaultButton);
    if (answer == IDNO) Shot("exit-question");
    ASSERT_TRUE(Answer(box, answer));
    if (answer == IDNO) {
      EXPECT_FALSE(WaitForWindowGone(dialog, 1000)) << "No closed the dialog";
    }
  }

  for (const MessageBoxContent& box : AnswerBoxesUntilExit()) ADD_FAILURE() << "Setup shows: " << box.Text;
  EXPECT_EQ(before, TakeSnapshot()) << Differences(before, TakeSnapshot());
  EXPECT_EQ(std::vector<std::string>{}, TemporaryFilesBelow(Scratch()));
  EXPECT_FALSE(Exists(log));
}

}  // namespace
}  // namespace e2e
