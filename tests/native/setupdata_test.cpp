/*
 * Tests the loader of the setup data file against the writer and against files built by hand. A
 * file is a signature followed by blocks: first the header, whose counts and sizes tell the loader
 * what to read next, then texts and entries. LoaderTest writes such bytes into a scratch directory
 * and loads them as NT 4.0. The tests cover the exact bytes, round trips, entries left out for
 * their Windows version, and each kind of failure with the exception it ends in. The running
 * Windows version is global, so whatever changes it has to put it back.
 */
#include "startup/setupdata.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "common/binfile.h"
#include "compiler/writer/record_writer.h"
#include "compiler/writer/setup_writer.h"
#include "startup/block.h"
#include "startup/winversion.h"
#include "tests/native/format_fixtures.h"
#include "tests/support/fatal_recorder.h"

namespace {

const char* const IncompatibleText =
    "Die Setup-Dateien sind fehlerhaft oder nicht kompatibel zu dieser Version von Setup. Bitte "
    "beheben Sie das Problem oder erwerben Sie eine neue Kopie des Programms.";
const char* const CorruptText = "Die Setup-Dateien sind fehlerhaft. Bitte erwerben Sie eine neue Kopie des Programms.";

// Eight bytes. The failure cases that damage a file count their offsets from here, so the first
// block starts at index 8.
const std::string Signature = Bytes({'o', '1', '1', '1', '-', '3', '2', 0x1A});

// Sets the running Windows version for one test and restores it afterwards.
class RunningWindows {
public:
  // The members take the old values before the body changes the globals. IsWin4 need not be saved,
  // as Set works it out again from the version.
  RunningWindows(bool nt, uint16_t version) : nt_(IsNT), version_(WindowsVersion) { Set(nt, version); }
  ~RunningWindows() { Set(nt_, version_); }
  // Static, so that a test can switch to another version midway while the object of its fixture
  // still restores the first one.
  static void Set(bool nt, uint16_t version) {
    IsNT = nt;
    WindowsVersion = version;
    IsWin4 = version >= 0x0400;
  }

private:
  bool nt_;
  uint16_t version_;
};

size_t OpenFileCount() {
  // Listing the directory opens a descriptor too, but it does so in each call, so two counts can
  // be compared.
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

class LoaderTest : public ::testing::Test {
protected:
  // Each call overwrites the same file and fills a new SetupData, so nothing is carried over from
  // an earlier load. Exceptions of LoadSetupData pass through to the test.
  SetupData Load(const std::string& bytes, uint32_t offset = 0) {
    WriteWholeFile(dir.File("SETUP.0"), bytes);
    SetupData data;
    LoadSetupData(dir.File("SETUP.0"), offset, data);
    return data;
  }
  ScratchDir dir;
  // Set before each test and restored after it. The Versions in these tests are chosen for it:
  // 04000400h applies on NT 4.0.
  RunningWindows windows{true, 0x0400};  // NT 4.0
};

// The header of "App" with one directory, and that directory, byte for byte from the tables.
const std::string HeaderPayload =
    Str("App") + Str("App 1.0") + Str("") + Str("{pf}\\App") + Str("App") + Str("") +
    Bytes({1, 0, 0, 0}) + std::string(44, '\0') +  // DirCount 1, the other counts and sizes 0
    Bytes({0x00, 0x04, 0x00, 0x04,                  // MinWinVersion: 4.0 on both platforms
           0x00, 0x00, 0x00, 0x00,                  // BelowWinVersion
           0x00, 0x80, 0xFF, 0x00,                  // BackgroundColor 00FF8000
           0x06, 0x01});                            // Flags, Flags2
// A text is its length in four bytes and then its characters. The fixed part follows: minimum
// version, upper version and a flags byte, nine bytes in all.
const std::string DirPayload = Str("{app}\\data") + Bytes({0x00, 0x04, 0x00, 0x04, 0, 0, 0, 0, 0x01});

// The same content as HeaderPayload and DirPayload, as a structure. A change to one side needs the
// same change to the other, or the byte comparison fails.
SetupData HeaderWithOneDir() {
  SetupData data;
  DataHeader& h = data.Header;
  h.AppTitle = "App";
  h.AppTitleVer = "App 1.0";
  h.DefaultAppDir = "{pf}\\App";
  h.DefaultGroup = "App";
  h.DirCount = 1;
  h.Versions = {0x04000400, 0};
  h.BackgroundColor = 0x00FF8000;
  h.Flags = hfWithUninstall | hfUsesAppDir;
  h.Flags2 = hf2SolidBackground;
  data.Entries.Dirs.push_back(DirRecord{"{app}\\data", {0x04000400, 0}, dfKeepOnUninstall});
  return data;
}

// Without compression the file can be compared byte for byte and damaged at a known offset.
const SetupWriteOptions StoredBlocks{{false, 9}, true};

TEST_F(LoaderTest, HandBuiltFileWithHeaderAndOneEntry) {
  const std::string fixture = Signature + StoredBlock(HeaderPayload) + StoredBlock(DirPayload);
  // Writer and loader are each held against the same bytes. A round trip alone would also pass if
  // both had the same mistake.
  EXPECT_EQ(BuildSetupData(HeaderWithOneDir(), StoredBlocks), fixture);
  EXPECT_EQ(Load(fixture), HeaderWithOneDir());
}

TEST_F(LoaderTest, ReadsFromTheStartOffset) {
  // The prefix is 9 bytes long, so the signature starts at offset 9. Loading has to count from
  // there and not from the start of the file.
  const std::string bytes = "MZ-prefix" + BuildSetupData(HeaderWithOneDir());
  EXPECT_EQ(Load(bytes, 9), HeaderWithOneDir());
}

TEST(RecordPayload, RegistryEntryByteForByte) {
  RegistryRecord record{"Software\\X", "", std::string("\x01\x00\x00\x02", 4), {0x04000400, 0x05000000},
                        0x80000001, rvDWord, rfRemoveValueOnUninstall | rfRemoveRegKeyIfEmptyOnUninstall};
  const std::string payload = Str("Software\\X") + Str("") + Str(std::string("\x01\x00\x00\x02", 4)) +
                              Bytes({0x00, 0x04, 0x00, 0x04, 0x00, 0x00, 0x00, 0x05,  // versions
                                     0x01, 0x00, 0x00, 0x80,                          // RootKey
                                     0x03, 0x12});                                    // kind, flags
  // The texts come first, then the fixed part. Numbers are little-endian, so RootKey 80000001h
  // ends as 01 00 00 80.
  EXPECT_EQ(EncodeRecord(record), payload);

  ScratchDir dir;
  WriteWholeFile(dir.File("record"), StoredBlock(payload));
  BinaryFile file(dir.File("record"), BinaryFile::Mode::ReadShared);
  RegistryRecord read;
  ReadRecord(file, read);
  EXPECT_EQ(read, record);
  EXPECT_EQ(read.ValueData.Length(), 4u);  // the zero bytes are kept
  // "Software\X" has 10 characters, so index 10 is the closing zero that CStr adds; it is not part
  // of the payload.
  EXPECT_EQ(read.SubKey.CStr()[10], '\0');
}

// One entry of every kind with every field set, two texts, compressed blocks.
SetupData EveryKind() {
  SetupData data;
  data.Header.AppTitle = "Täst";
  data.Header.UninstallIconTitle = "Weg";
  data.Header.Versions = {0x03330400, 0x05000000};
  data.Header.BackgroundColor = static_cast<int32_t>(0x80000001);
  data.Header.Flags = 0xFE;
  data.Header.Flags2 = 0x07;
  data.LicenseText = "Lizenz\r\nZeile 2";
  // Long and uniform, so it compresses to a small fraction of its size and the two sizes in its
  // block differ widely.
  data.InfoAfterText = std::string(100000, 'x');
  EntryLists& e = data.Entries;
  e.Dirs.push_back({"{app}", {0x04000400, 0}, 0x07});
  e.Files.push_back({"{app}\\a.exe", "Font", {0x04000400, 0}, 0x11223344, 0x01C00000, -2, 7, 123, 45,
                     0xDEADBEEF, 0x21, ReplaceUnlessNewer, 0xFF, 0x05});
  e.FileLocations.push_back({2, 3, 0x12345678});
  e.Icons.push_back({"{group}\\A", "{app}\\a.exe", "/x", "{app}", "", {0x04000400, 0}, -1, 0x07});
  e.IniEntries.push_back({"", "Sec", "Key", "Val", {0x04000400, 0}, 0x1F});
  e.Registry.push_back({"Software\\A", "V", "", {0x04000400, 0}, 0x80000002, rvBinary, 0x1F});
  e.InstallDeletes.push_back({"{app}\\*.tmp", {0x04000400, 0}, DeleteFilesAndDirs});
  e.UninstallDeletes.push_back({"{app}", {0x04000400, 0}, DeleteDirIfEmpty});
  e.Runs.push_back({"{app}\\a.exe", "", "", {0x04000400, 0}, rnNoWait});
  e.UninstallRuns.push_back({"x.exe", "/u", "{sys}", {0x04000400, 0}, 0});
  DataHeader& h = data.Header;
  // The counts are set by hand because the loaded header is compared as well. FileLocations gets
  // none: there is one location for each file, read according to FileCount.
  h.DirCount = h.FileCount = h.IconCount = h.IniCount = h.RegistryCount = 1;
  h.InstallDeleteCount = h.UninstallDeleteCount = h.RunCount = h.UninstallRunCount = 1;
  h.LicenseTextSize = static_cast<int32_t>(data.LicenseText.size());
  h.InfoAfterTextSize = static_cast<int32_t>(data.InfoAfterText.size());
  return data;
}

TEST_F(LoaderTest, EveryRecordKindAndTextRoundTrips) {
  // Once with the default options and once stored, so both ways of reading a block meet every kind
  // of record.
  EXPECT_EQ(Load(BuildSetupData(EveryKind())), EveryKind());
  EXPECT_EQ(Load(BuildSetupData(EveryKind(), StoredBlocks)), EveryKind());
}

TEST_F(LoaderTest, CountsOfZeroOrLessReadNothingAfterTheHeader) {
  // Any attempt to read a further block would run into this text and fail, so a successful load
  // proves that reading stopped after the header.
  const std::string garbage = "not a block at all";
  SetupData zero;
  zero.Header.Versions = {0x04000400, 0};
  EXPECT_EQ(Load(BuildSetupData(zero) + garbage), zero);

  SetupData negative;
  DataHeader& h = negative.Header;
  h.Versions = {0x04000400, 0};
  h.DirCount = h.FileCount = h.IconCount = h.IniCount = h.RegistryCount = -1;
  h.InstallDeleteCount = h.UninstallDeleteCount = h.RunCount = h.UninstallRunCount = INT32_MIN;
  // The last option is false so that the negative counts reach the file as they are. Only the
  // entries are compared.
  EXPECT_EQ(Load(BuildSetupData(negative, {{true, 9}, false}) + garbage).Entries, EntryLists{});
}

// Three entries in every list; the middle one does not apply on NT, and is left out.
TEST_F(LoaderTest, EntriesFailingTheirVersionTestAreLeftOutInPlace) {
  SetupData data;
  data.Header.Versions = {0x04000400, 0};
  EntryLists& e = data.Entries;
  for (int i = 0; i < 3; ++i) {
    // The high word is for NT, the low word for the other Windows. 00000400h has 0 for NT, which
    // means not on NT, so entry 1 is dropped.
    const WinVersionRange versions{i == 1 ? 0x00000400u : 0x04000400u, 0};
    const std::string name = "entry " + std::to_string(i);
    e.Dirs.push_back({name, versions, 0});
    e.Files.push_back({name, "", versions, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // A location has no versions of its own. It has to go or stay with the file at the same index,
    // although it lies in a different list.
    e.FileLocations.push_back({i, i, i * 100});
    e.Icons.push_back({name, "", "", "", "", versions, 0, 0});
    e.IniEntries.push_back({name, "", "", "", versions, 0});
    e.Registry.push_back({name, "", "", versions, 0, 0, 0});
    e.InstallDeletes.push_back({name, versions, 0});
    e.UninstallDeletes.push_back({name, versions, 0});
    e.Runs.push_back({name, "", "", versions, 0});
    e.UninstallRuns.push_back({name, "", "", versions, 0});
  }
  const EntryLists loaded = Load(BuildSetupData(data)).Entries;

  EntryLists expected = e;
  auto dropMiddle = [](auto& list) { list.erase(list.begin() + 1); };
  dropMiddle(expected.Dirs), dropMiddle(expected.Files), dropMiddle(expected.FileLocations);
  dropMiddle(expected.Icons), dropMiddle(expected.IniEntries), dropMiddle(expected.Registry);
  dropMiddle(expected.InstallDeletes), dropMiddle(expected.UninstallDeletes);
  dropMiddle(expected.Runs), dropMiddle(expected.UninstallRuns);
  EXPECT_EQ(loaded, expected);
  ASSERT_EQ(loaded.FileLocations.size(), 2u);
  // 200 is the offset written for index 2. If locations were not dropped together with their file,
  // 100 would be here and the third file would get the data of the second.
  EXPECT_EQ(loaded.FileLocations[1].StartOffset, 200);  // the third file keeps the third location
}

// Every failure of loading, and what becomes of it.
enum class Outcome { Fatal, InOutError, ZlibInternal };
struct LoadFailure {
  const char* name;
  // A function, so the file is built when its test runs and not while the table is being
  // initialised.
  std::function<std::string()> bytes;
  Outcome outcome;
  // Null unless the outcome is Fatal, as only then is a text shown.
  const char* fatalText;
};

std::string Valid() { return BuildSetupData(HeaderWithOneDir(), StoredBlocks); }

std::string WithHeader(std::function<void(SetupData&)> change) {
  SetupData data = HeaderWithOneDir();
  change(data);
  // Stored, and with false as the last option, so that a count or size set wrongly on purpose,
  // such as DirCount 2 with one directory, is written as it is.
  return BuildSetupData(data, {{false, 9}, false});
}

// Offsets count past the 8 bytes of the signature and 16 bytes in front of the block's data: 8 +
// 12 hits those 16 bytes, 8 + 16 + 5 the second letter of "App". In LocationBlockTooLong the six
// texts of the header take 45 bytes, so the 8 bytes put in there set DirCount to 0 and FileCount
// to 1; its location block has 13 bytes where a record takes 12. Damaged content ends in a fatal
// text, a file that ends too early in EInOutError.
const LoadFailure LoadFailures[] = {
    {"SignatureDiffers", [] { std::string b = Valid(); b[6] = '3'; return b; }, Outcome::Fatal, IncompatibleText},
    {"SignatureOnlyAndGarbage", [] { return Signature.substr(0, 7) + std::string(100, 'x'); }, Outcome::Fatal, IncompatibleText},
    {"HeaderBlockDamaged", [] { std::string b = Valid(); b[8 + 12] ^= 1; return b; }, Outcome::Fatal, CorruptText},
    {"HeaderDataDamaged", [] { std::string b = Valid(); b[8 + 16 + 5] ^= 1; return b; }, Outcome::Fatal, CorruptText},
    {"StringPastPayload", [] { return Signature + StoredBlock(Le32(1000) + HeaderPayload.substr(4)); }, Outcome::Fatal, CorruptText},
    {"FixedPartTooLong", [] { return Signature + StoredBlock(HeaderPayload) + StoredBlock(DirPayload + "x"); }, Outcome::Fatal, CorruptText},
    {"FixedPartTooShort", [] { return Signature + StoredBlock(HeaderPayload.substr(1)); }, Outcome::Fatal, CorruptText},
    {"TextSizeDiffersFromBlock", [] { return WithHeader([](SetupData& d) { d.LicenseText = "abcd"; d.Header.LicenseTextSize = 5; }); }, Outcome::Fatal, CorruptText},
    {"NegativeTextSize", [] { return WithHeader([](SetupData& d) { d.Header.InfoBeforeTextSize = -1; }); }, Outcome::Fatal, CorruptText},
    {"LocationBlockTooLong", [] { return Signature + StoredBlock(HeaderPayload.substr(0, 45) + Bytes({0, 0, 0, 0, 1, 0, 0, 0}) + HeaderPayload.substr(53)) +
                                        StoredBlock(EncodeRecord(FileRecord{})) + StoredBlock(std::string(13, '\0')); }, Outcome::Fatal, CorruptText},
    {"FileShorterThanSignature", [] { return std::string("o111"); }, Outcome::InOutError, nullptr},
    {"MoreEntriesThanTheFileHolds", [] { return WithHeader([](SetupData& d) { d.Header.DirCount = 2; }); }, Outcome::InOutError, nullptr},
    {"HugeTextSizeBeyondTheFile", [] { return WithHeader([](SetupData& d) { d.Entries.Dirs.clear(); d.Header.DirCount = 0; d.Header.LicenseTextSize = INT32_MAX; }) + RawBlock(-1, INT32_MAX, 0, "abc"); }, Outcome::InOutError, nullptr},
    {"EntryStreamTruncated", [] {
       // The block states 8 compressed bytes and the file has them, so reading succeeds and it is
       // zlib that runs out of input. That gives -5, Z_BUF_ERROR, instead of a fatal text.
       const std::string stream = ZlibStream(DirPayload);
       return Signature + StoredBlock(HeaderPayload) + RawBlock(8, int32_t(DirPayload.size()), Adler(DirPayload), stream.substr(0, 8)) + "more";
     }, Outcome::ZlibInternal, nullptr},
};

class LoadFailureTest : public LoaderTest, public ::testing::WithParamInterface<LoadFailure> {};

TEST_P(LoadFailureTest, EndsAsItShouldAndClosesTheFile) {
  const LoadFailure& c = GetParam();
  // Otherwise the text of an earlier test could pass for this one's.
  ClearFatalText();
  const size_t filesBefore = OpenFileCount();
  SetupData untouched;
  // A mark to show that a failed load leaves the caller's data alone, even if the header had
  // already been read.
  untouched.LicenseText = "unchanged";
  try {
    WriteWholeFile(dir.File("SETUP.0"), c.bytes());
    LoadSetupData(dir.File("SETUP.0"), 0, untouched);
    // FAIL returns from the test, so a load that succeeds does not reach the checks below.
    FAIL() << "loaded";
  } catch (const EAbort&) {
    // Has to stop the test when it fails, since fatalText is null for the other outcomes and
    // cannot be compared.
    ASSERT_EQ(c.outcome, Outcome::Fatal);
    EXPECT_EQ(LastFatalText(), c.fatalText);
  } catch (const EInOutError&) {
    EXPECT_EQ(c.outcome, Outcome::InOutError);
  } catch (const EZlibInternalError& e) {
    EXPECT_EQ(c.outcome, Outcome::ZlibInternal);
    EXPECT_EQ(e.Message(), "zlib: Internal error. Code -5");
  }
  // By now the exception has unwound the loader, so a higher number would mean that it left the
  // file open.
  EXPECT_EQ(OpenFileCount(), filesBefore);
  EXPECT_EQ(untouched.LicenseText, "unchanged");
}

// The names become part of the test names, so they have to be unique and consist of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Loader, LoadFailureTest, ::testing::ValuesIn(LoadFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoaderTest, MissingFileIsAnInOutError) {
  SetupData data;
  EXPECT_THROW(LoadSetupData(dir.File("absent"), 0, data), EInOutError);
}

// The header's own version test, on both platforms.
struct HeaderVersionCase {
  bool nt;
  uint16_t running;
  // Both pairs have NT in the high word and the other Windows in the low word. For example
  // 0400040Ah asks for NT 4.0 or Windows 4.1, and 0 in below sets no upper limit.
  uint32_t min, below;
  const char* text;
};

const HeaderVersionCase HeaderVersionCases[] = {
    {true, 0x0400, 0x00000400, 0, "Dieses Programm läuft nicht unter Windows NT."},
    {false, 0x0400, 0x04000000, 0, "Dieses Programm läuft nur unter Windows NT."},
    {true, 0x0400, 0x05000400, 0, "Dieses Programm benötigt Windows NT Version 5.0 oder höher."},
    {false, 0x0400, 0x0400040A, 0, "Dieses Programm benötigt Windows Version 4.1 oder höher."},
    {true, 0x0400, 0x03330400, 0x04000000,
     "Dieses Programm kann nicht auf WindowsNT Version 4.0 oder höher installiert werden."},
    {false, 0x0400, 0x03330300, 0x00000333,
     "Dieses Programm kann nicht auf Windows Version 3.51 oder höher installiert werden."},
};

class HeaderVersionTest : public LoaderTest, public ::testing::WithParamInterface<HeaderVersionCase> {};

TEST_P(HeaderVersionTest, StopsWithItsText) {
  const HeaderVersionCase& c = GetParam();
  // Takes effect after the fixture has chosen NT 4.0; its member restores the values from before
  // the test.
  RunningWindows::Set(c.nt, c.running);
  ClearFatalText();
  const std::string bytes = WithHeader([&](SetupData& d) { d.Header.Versions = {c.min, c.below}; });
  EXPECT_THROW(Load(bytes), EAbort);
  EXPECT_EQ(LastFatalText(), c.text);
}

INSTANTIATE_TEST_SUITE_P(Loader, HeaderVersionTest, ::testing::ValuesIn(HeaderVersionCases));

struct VersionTestCase {
  bool nt;
  uint16_t running;
  uint32_t min, below;
  // 0 applies, 1 not for this platform, 2 the running version is too low, 3 it has reached the
  // upper limit.
  int result;
};

TEST(TestWinVersion, ComparesThePlatformsWord) {
  const VersionTestCase cases[] = {
      {true, 0x0400, 0x04000000, 0, 0},           // min equal to the running version applies
      {true, 0x0400, 0x04010000, 0, 2},
      {true, 0x0400, 0x03330000, 0x04000000, 3},  // below equal to it does not
      {true, 0x0400, 0x03330000, 0x04010000, 0},
      {true, 0x0400, 0x00000400, 0, 1},
      {false, 0x040A, 0x0000040A, 0x0000040B, 0},
      {false, 0x040A, 0x04000000, 0, 1},
      {false, 0x040A, 0x0000040B, 0, 2},
      {false, 0x040A, 0x00000400, 0x0000040A, 3},
      {false, 0x0400, 0x00008000, 0, 2},          // the words compare unsigned
  };
  // There is no fixture here to restore the globals, so they are saved by hand. The loop uses
  // EXPECT, which lets it run on to the restoring call after a failed case.
  const bool nt = IsNT;
  const uint16_t version = WindowsVersion;
  for (const auto& c : cases) {
    RunningWindows::Set(c.nt, c.running);
    EXPECT_EQ(TestWinVersion(c.min, c.below), c.result) << std::hex << c.min << " " << c.below;
  }
  RunningWindows::Set(nt, version);
}

TEST(FormatWinVersion, OneDigitForWholeTenthsElseTwo) {
  // The low byte holds hundredths in binary: 0Ah is 10 and gives "1", 33h is 51, 03h keeps its
  // leading zero as "03". Values above 99 are written out, so FFh gives "255".
  const std::pair<uint16_t, const char*> cases[] = {
      {0x0400, "4.0"}, {0x0333, "3.51"}, {0x040A, "4.1"}, {0x0403, "4.03"}, {0x0A00, "10.0"}, {0x05FF, "5.255"}};
  for (const auto& [version, text] : cases) EXPECT_EQ(FormatWinVersion(version), text) << std::hex << version;
}

}  // namespace
