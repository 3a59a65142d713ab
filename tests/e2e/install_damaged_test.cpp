// Damaged file data met during the installation: each kind of damage is offered as Retry / Ignore
// / Abort for the one file it hits; Ignore skips only that file, Abort undoes everything, and
// Retry reads the data again.
#include <gtest/gtest.h>

#include <iterator>

#include "tests/e2e/install_fixture.h"

namespace e2e {
namespace {

// Text that deflate codes with Huffman codes (unlike noise, which it stores), so that a changed
// byte in the middle of the stream upsets the decoder itself.
std::string Prose(size_t size) {
  static const char* const words[] = {"Setup ", "Datei ", "Diskette ", "kopiert ", "und ", "die ", "\r\n"};
  std::string text;
  uint32_t state = 7;
  while (text.size() < size) {
    state = state * 1664525u + 1013904223u;
    text += words[(state >> 24) % std::size(words)];
  }
  text.resize(size);
  return text;
}

void PutSliceSize(std::string& slice, uint32_t size) {
  for (int i = 0; i < 4; ++i) slice[8 + i] = static_cast<char>(size >> (8 * i));
}

// A kind of damage done to the slice that holds the damaged file's data alone (the file's data
// starts at location.StartOffset, with its 4-byte signature, and is packedSize bytes long).
struct Damage {
  const char* Name;
  void (*Apply)(std::string& slice, FileLocationRecord& location, int32_t packedSize);
};

const Damage Damages[] = {
    {"ChangedByteInTheCompressedStream",
     [](std::string& slice, FileLocationRecord& location, int32_t packedSize) {
       slice[location.StartOffset + 4 + packedSize / 2] ^= 0x55;
     }},
    {"SliceShorterThanItsHeaderSays", [](std::string& slice, FileLocationRecord&, int32_t) { slice.pop_back(); }},
    {"WrongSliceSignature", [](std::string& slice, FileLocationRecord&, int32_t) { slice[0] = 'O'; }},
    {"LocationPastTheEndOfTheSlice",
     [](std::string& slice, FileLocationRecord& location, int32_t) {
       location.StartOffset = static_cast<int32_t>(slice.size()) + 100;
     }},
    // Cut in the middle of the data, its header made to fit: the data would go on in SETUP.3,
    // which is missing and no slice of this file.
    {"DataRunningPastItsLastSlice",
     [](std::string& slice, FileLocationRecord& location, int32_t packedSize) {
       slice.resize(location.StartOffset + 4 + packedSize / 2);
       PutSliceSize(slice, static_cast<uint32_t>(slice.size()));
     }},
};

class DamagedData : public InstallTest {
protected:
  // eins.txt, then zwei.txt, whose data lies alone in a copy of SETUP.1 named SETUP.2 with the
  // damage done to it, then drei.txt, which exists and is replaced after a question. With
  // uninstall support, so that its files and registry entry are undone too.
  void Prepare(const Damage& damage) {
    Data().Header.Flags |= hfWithUninstall;
    const std::string uninstall = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
    WatchRegistry(HKEY_LOCAL_MACHINE, uninstall);
    WatchRegistry(HKEY_CURRENT_USER, uninstall);
    AddFile("{app}\\eins.txt", "eins");
    AddFile("{app}\\zwei.txt", Prose(100000));
    AddFile("{app}\\drei.txt", "drei neu").FileFlags = ffConfirmReplace;
    WriteSlices();
    ASSERT_TRUE(CreateDirectoryA(AppDir().c_str(), nullptr));
    ASSERT_TRUE(PutFileContents(AppDir() + "\\drei.txt", "drei alt"));

    goodSlice_ = FileContents(SetupFolder() + "SETUP.1");
    FileLocationRecord& location = Data().Entries.FileLocations[1];
    location.FirstDisk = location.LastDisk = 2;
    std::string slice = goodSlice_;
    damage.Apply(slice, location, Data().Entries.Files[1].PackedSize);
    ASSERT_TRUE(PutFileContents(SliceWithDamage(), slice));
  }

  std::string SliceWithDamage() const { return SetupFolder() + "SETUP.2"; }
  const std::string& GoodSlice() const { return goodSlice_; }
  int PackedSize(size_t i) { return Data().Entries.Files.at(i).PackedSize; }

  // Waits for the box about zwei.txt and checks its text, and that the gauge shows eins.txt alone
  // (whatever was read of zwei.txt is taken back).
  HWND ExpectDamageBox() {
    HWND box = nullptr;
    const MessageBoxContent content = NextBox(box);
    EXPECT_EQ(AppDir() + "\\zwei.txt\r\n\r\nEin Fehler trat beim Kopieren einer Datei auf.\r\n\r\n"
                         "Die Quelldatei ist fehlerhaft\r\n\r\n"
                         "Drücken Sie Wiederholen, um es erneut zu versuchen, Ignorieren, um diese Datei zu übergehen "
                         "(nicht empfohlen), oder Abbruch, um die Installation abzubrechen.",
              content.Text);
    EXPECT_EQ(PackedSize(0), GaugePosition());
    return box;
  }

  // Answers the question about drei.txt with Yes, once the gauge shows the files before it.
  void ReplaceDreiAfterTheQuestion() {
    HWND box = nullptr;
    const MessageBoxContent question = NextBox(box);
    ASSERT_TRUE(box);
    ASSERT_EQ(AppDir() + "\\drei.txt\r\n\r\nDie Datei ist bereits vorhanden.\r\n\r\nSoll sie überschrieben werden?",
              question.Text);
    EXPECT_EQ(PackedSize(0) + PackedSize(1), GaugePosition());
    ASSERT_TRUE(Answer(box, IDYES));
  }

private:
  std::string goodSlice_;
};

class EachDamage : public DamagedData, public testing::WithParamInterface<Damage> {};

TEST_P(EachDamage, IgnoreSkipsOnlyTheDamagedFile) {
  ASSERT_NO_FATAL_FAILURE(Prepare(GetParam()));
  ASSERT_NO_FATAL_FAILURE(StartInstallation());

  const HWND box = ExpectDamageBox();
  ASSERT_TRUE(box);
  ASSERT_TRUE(Answer(box, IDIGNORE));
  ASSERT_NO_FATAL_FAILURE(ReplaceDreiAfterTheQuestion());
  ASSERT_TRUE(FinishesInstallation());

  EXPECT_EQ("eins", FileContents(AppDir() + "\\eins.txt"));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((AppDir() + "\\zwei.txt").c_str()));
  EXPECT_EQ("drei neu", FileContents(AppDir() + "\\drei.txt"));
  EXPECT_EQ(std::vector<std::string>{}, TemporaryFilesBelow(Scratch()));
}

TEST_P(EachDamage, AbortLeavesTheSystemAsItWas) {
  ASSERT_NO_FATAL_FAILURE(Prepare(GetParam()));
  const Snapshot before = TakeSnapshot();
  ASSERT_NO_FATAL_FAILURE(StartInstallation());

  const HWND box = ExpectDamageBox();
  ASSERT_TRUE(box);
  ASSERT_TRUE(Answer(box, IDABORT));
  for (const MessageBoxContent& other : AnswerBoxesUntilExit()) ADD_FAILURE() << "Setup shows: " << other.Text;
  EXPECT_EQ(before, TakeSnapshot()) << Differences(before, TakeSnapshot());
}

INSTANTIATE_TEST_SUITE_P(DamagedData, EachDamage, testing::ValuesIn(Damages),
                         [](const testing::TestParamInfo<Damage>& info) { return std::string(info.param.Name); });

// Retry reads the slice again: put right while the box is open, the file is installed after all.
TEST_F(DamagedData, RetryReadsTheSliceAgain) {
  const Damage& wrongSignature = Damages[2];
  ASSERT_NO_FATAL_FAILURE(Prepare(wrongSignature));
  const std::string goodSlice = SliceWithDamage() + ".gut";
  ASSERT_TRUE(PutFileContents(goodSlice, GoodSlice()));
  ASSERT_NO_FATAL_FAILURE(StartInstallation());

  const HWND box = ExpectDamageBox();
  ASSERT_TRUE(box);
  Shot("damaged-data");
  ASSERT_TRUE(MoveFileExA(goodSlice.c_str(), SliceWithDamage().c_str(), MOVEFILE_REPLACE_EXISTING));
  ASSERT_TRUE(Answer(box, IDRETRY));
  ASSERT_NO_FATAL_FAILURE(ReplaceDreiAfterTheQuestion());
  ASSERT_TRUE(FinishesInstallation());

  EXPECT_TRUE(Contents(1) == FileContents(AppDir() + "\\zwei.txt")) << "zwei.txt differs";
  EXPECT_EQ("drei neu", FileContents(AppDir() + "\\drei.txt"));
  EXPECT_EQ(std::vector<std::string>{}, TemporaryFilesBelow(Scratch()));
}

}  // namespace
}  // namespace e2e
