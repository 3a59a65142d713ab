/*
 * Checks the undo log in memory and on disk, where a 340-byte header precedes the records and each
 * record is a 15-byte head followed by its data. Tests without the fixture look only at records
 * held in memory. Those on UndoLogFile save to a scratch directory and compare the bytes read back
 * with a layout built here by Header and Append, so the writer is not measured against itself. The
 * last group saves a sound log first, then loads it again or loads damaged copies of its bytes.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>

#include "common/errors.h"
#include "uninstlog/undolog.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Gives each test a directory named after the test, so tests do not share a file. path_ is only a
// name at first: the file exists once a test writes it.
class UndoLogFile : public testing::Test {
protected:
  void SetUp() override {
    dir_ = fs::path(testing::TempDir()) /
           ("undolog-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an earlier run may have left if it stopped before TearDown.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "unins000.dat").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  Bytes ReadBack() const {
    std::ifstream in(path_, std::ios::binary);
    // The empty braces make an end-of-stream iterator. A file that cannot be opened gives an empty
    // result, so the comparison fails instead of throwing.
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }

  fs::path dir_;
  std::string path_;
};

// A header as the format table lays it out: magic, count, length-prefixed name at 12,
// 0-terminated directory at 76, admin byte at 336, zeros everywhere else.
Bytes Header(uint32_t count, const std::string& name, const std::string& dir, uint8_t admin) {
  Bytes header(340, 0);
  const uint8_t magic[8] = {0x75, 0x31, 0x31, 0x31, 0x2D, 0x33, 0x32, 0x1A};  // "u111-32" 0x1A
  std::memcpy(&header[0], magic, 8);
  // Little-endian, low two bytes only, so a count passed here must stay below 65536.
  header[8] = count & 0xFF;
  header[9] = (count >> 8) & 0xFF;
  // At most 63 characters: the text starts at 13 and the directory at 76. A directory may have up
  // to 259, which leaves the zero at 335 as its terminator in front of the admin byte.
  header[12] = static_cast<uint8_t>(name.size());
  std::memcpy(&header[13], name.data(), name.size());
  std::memcpy(&header[76], dir.data(), dir.size());
  header[336] = admin;
  return header;
}

void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }
void Append(Bytes& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

TEST(UndoLog, AddStoresEachStringWithItsTerminator) {
  TUndoChanges log;
  log.Add(ukRemoveRegValue, {"Software\\X", ""}, 0x80000001);
  log.Add(ukRemoveFile, {"C:\\A\\f.ttf", "", "F (TrueType)", "f.ttf"}, ffFont | ffSharedCount);

  const UndoRecord& reg = log.Records()[0];
  EXPECT_EQ(reg.Kind, ukRemoveRegValue);
  EXPECT_EQ(reg.ExtraData, 0x80000001u);
  EXPECT_EQ(reg.DataSize(), 12);  // ten characters and a 0, then a lone 0 for the empty name
  // The length is given because a plain C string would end at the first zero and lose both
  // terminators.
  EXPECT_EQ(reg.Data, std::string("Software\\X\0\0", 12));

  const UndoRecord& file = log.Records()[1];
  EXPECT_EQ(file.String(0), "C:\\A\\f.ttf");
  EXPECT_EQ(file.String(1), "");
  EXPECT_EQ(file.String(2), "F (TrueType)");
  EXPECT_EQ(file.String(3), "f.ttf");
  EXPECT_EQ(file.String(4), "");  // past the data
  // First and Last must point into the storage that Records returns, not at copies.
  EXPECT_EQ(log.First(), &log.Records().front());
  EXPECT_EQ(log.Last(), &file);
}

TEST(UndoLog, AddRecordCopiesRawDataAndClearResetsEverything) {
  TUndoChanges log;
  char data[] = {'a', 0, 'b', 0};
  log.AddRecord(12, data, sizeof data, 7);  // a kind the replay does not know is still kept
  // Changing the source buffer after the call shows that the record holds its own bytes.
  data[0] = 'z';
  EXPECT_EQ(log.Last()->Data, std::string("a\0b\0", 4));
  EXPECT_EQ(log.Last()->Kind, 12);

  log.AppName = "App";
  log.AppDir = "C:\\App";
  log.AdminInstall = true;
  log.Clear();
  EXPECT_EQ(log.First(), nullptr);
  EXPECT_EQ(log.Last(), nullptr);
  EXPECT_EQ(log.AppName, "");
  EXPECT_EQ(log.AppDir, "");
  EXPECT_FALSE(log.AdminInstall);
}

TEST(UndoLog, DataBeyondTheRecordLimitIsRefusedWholly) {
  TUndoChanges log;
  const std::string largest(MaxUndoDataSize, 'x');
  log.AddRecord(ukRemoveTree, largest.data(), largest.size(), 0);
  // The limit is 64985 bytes, terminators included.
  EXPECT_EQ(log.Last()->DataSize(), 64985);

  const std::string tooLarge(64986, 'x');
  EXPECT_THROW(log.AddRecord(ukRemoveTree, tooLarge.data(), tooLarge.size(), 0), Exception);
  // A size that would wrap to a small 16-bit value must not slip through either.
  const std::string wraps(65536 + 3, 'x');
  // 65539 cut to 16 bits is 3, so the check has to look at the full size before it is narrowed.
  EXPECT_THROW(log.AddRecord(ukRemoveTree, wraps.data(), wraps.size(), 0), Exception);
  // 64,984 characters plus their terminator fit; one more does not.
  EXPECT_NO_THROW(log.Add(ukRemoveTree, {std::string(64984, 'p')}, 0));
  // 64984 characters, their terminator and the lone zero of the empty string make 64986, one above
  // the limit.
  EXPECT_THROW(log.Add(ukRemoveTree, {std::string(64984, 'p'), ""}, 0), Exception);
  // Only the two accepted records are there; the three refused ones left nothing behind.
  EXPECT_EQ(log.Records().size(), 2u);
}

TEST_F(UndoLogFile, RecordsFollowTheHeaderOldestFirstByteForByte) {
  TUndoChanges log;
  log.AppName = "App";
  log.AppDir = "C:\\App";
  log.AdminInstall = true;
  log.Add(ukRemoveTree, {"C:\\App"}, tfRemoveDir);
  log.Add(ukRemoveRegValue, {"Software\\X", "V"}, 0x80000001);
  log.Add(ukRemoveFile, {"C:\\App\\f.ttf", "", "F (TrueType)", "f.ttf"}, 0x0D);
  log.SaveToFile(path_);

  Bytes expected = Header(3, "App", "C:\\App", 1);
  // Prev, Next (0: readers ignore them), ExtraData, Kind, DataSize, Data.
  Append(expected, Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0x02, 0, 0, 0, 0x01, 0x07, 0x00});
  Append(expected, std::string("C:\\App\0", 7));
  // ExtraData is little-endian, so 0x80000001 becomes 01 00 00 80. The size 0x0D is 13: ten
  // characters and a zero, then "V" and a zero.
  Append(expected, Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0, 0, 0x80, 0x09, 0x0D, 0x00});
  Append(expected, std::string("Software\\X\0V\0", 13));
  Append(expected, Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0x0D, 0, 0, 0, 0x02, 0x21, 0x00});
  // 33 (0x21) is 13 for the path, 1 for the empty string, 13 for the font name and 6 for the file
  // name, each with its terminator.
  Append(expected, std::string("C:\\App\\f.ttf\0\0F (TrueType)\0f.ttf\0", 33));
  EXPECT_EQ(ReadBack(), expected);
  EXPECT_EQ(log.Records().size(), 3u);  // saving keeps the records; the caller clears them
}

TEST_F(UndoLogFile, EmptyLogIsABareHeader) {
  TUndoChanges log;
  log.SaveToFile(path_);
  // Even without records the magic is written and the header keeps its full 340 bytes.
  EXPECT_EQ(ReadBack(), Header(0, "", "", 0));
}

TEST_F(UndoLogFile, HeaderStringsAreCutToTheirFields) {
  struct Case {
    size_t nameLength, dirLength;
    size_t storedName, storedDir;
  };
  // Far too long, exactly full, and one too long. The name field of 64 bytes loses one to the
  // length prefix, and the directory field of 260 loses one to the terminator.
  const Case cases[] = {{70, 300, 63, 259}, {63, 259, 63, 259}, {64, 260, 63, 259}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nameLength << "/" << c.dirLength);
    TUndoChanges log;
    std::string name, dir;
    // Cycling letters make neighbouring positions differ, so text shifted by a byte would show as
    // a mismatch.
    for (size_t i = 0; i < c.nameLength; ++i) name += static_cast<char>('A' + i % 26);
    for (size_t i = 0; i < c.dirLength; ++i) dir += static_cast<char>('a' + i % 26);
    log.AppName = name;
    log.AppDir = dir;
    log.SaveToFile(path_);
    EXPECT_EQ(ReadBack(), Header(0, name.substr(0, c.storedName), dir.substr(0, c.storedDir), 0));
  }
}

TEST_F(UndoLogFile, LargestRecordKeepsItsSizeInTwoBytes) {
  TUndoChanges log;
  log.Add(ukRemoveTree, {std::string(64984, 'p')}, 0);
  log.SaveToFile(path_);
  const Bytes file = ReadBack();
  ASSERT_EQ(file.size(), 340u + 65000u);
  // The size follows 8 link bytes, 4 of ExtraData and 1 of Kind, hence offset 13 in the head.
  // 64985 is 0xFDD9, low byte first.
  EXPECT_EQ(file[340 + 13], 0xD9);
  EXPECT_EQ(file[340 + 14], 0xFD);
  EXPECT_EQ(file.back(), 0);
}

TEST_F(UndoLogFile, SavingReplacesALongerFile) {
  // The temporary stream closes at the end of this statement, so the old contents are on disk
  // before SaveToFile opens the file.
  std::ofstream(path_, std::ios::binary) << std::string(2000, 'q');
  TUndoChanges log;
  log.Add(ukRemoveIniKey, {"", "Sec", "Key"}, 0);
  log.SaveToFile(path_);
  // The data takes 1 + 4 + 4 bytes. Without truncation the file would keep its old length of 2000.
  EXPECT_EQ(ReadBack().size(), 340u + 15u + 9u);
}

TEST_F(UndoLogFile, CreateFailureRaisesInOutError) {
  TUndoChanges log;
  EXPECT_THROW(log.SaveToFile((dir_ / "missing" / "unins000.dat").string()), EInOutError);
}

// The file system refuses to let the file grow past a limit, so a write among the records
// fails: the error reaches the caller and the file left behind has no magic.
TEST_F(UndoLogFile, FailureWhileWritingRecordsLeavesNoMagic) {
  TUndoChanges log;
  log.AppName = "App";
  // Each record takes 15 + 301 = 316 bytes. The first ends at 340 + 316 = 656, the second would
  // end at 972, so a limit of 800 strikes inside the second.
  for (int i = 0; i < 4; ++i) log.Add(ukRemoveTree, {std::string(300, 'd')}, tfRemoveDir);

  struct sigaction ignore {}, previous {};
  // By default SIGXFSZ ends the process. When it is ignored, the write past the limit fails with
  // an error that the program can report.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  rlimit saved {};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // Only the soft limit is lowered: an unprivileged process can raise it again up to the hard
  // limit, but could not undo a lowered hard limit.
  small.rlim_cur = 800;
  setrlimit(RLIMIT_FSIZE, &small);
  bool raised = false;
  try {
    log.SaveToFile(path_);
  } catch (const EInOutError&) {
    raised = true;
  }
  // Limit and signal handling are put back before anything is asserted, so that the test's own
  // output and later tests are not held to 800 bytes.
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &previous, nullptr);

  EXPECT_TRUE(raised);
  const Bytes file = ReadBack();
  ASSERT_GE(file.size(), 340u);
  EXPECT_LT(file.size(), 340u + 4 * (15u + 301u));
  // With zeros in place of the magic, a half-written file cannot pass for a complete log: loading
  // refuses a foreign magic, as the damage table below checks.
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 340), Bytes(340, 0));
}

}  // namespace

namespace {

// ---- Reading the file back ----

TEST_F(UndoLogFile, ReadingBackGivesWhatWasSaved) {
  TUndoChanges log;
  log.AppName = "App";
  log.AppDir = "C:\\Programme\\App";
  log.AdminInstall = true;
  log.Add(ukRemoveTree, {"C:\\Programme\\App"}, tfRemoveDir);
  log.Add(ukRemoveFile, {"C:\\Programme\\App\\f.ttf", "", "F (TrueType)", "f.ttf"}, ffFont);
  log.Add(ukLaunchProgram, {"C:\\x.exe", "", ""}, rfNoWait);
  // Size 0 gives a record that consists of its head alone.
  log.AddRecord(42, "", 0, 7);  // a kind the replay does not know is carried along
  log.SaveToFile(path_);

  TUndoChanges read;
  read.LoadFromFile(path_);
  EXPECT_EQ(read.AppName, "App");
  EXPECT_EQ(read.AppDir, "C:\\Programme\\App");
  EXPECT_TRUE(read.AdminInstall);
  ASSERT_EQ(read.Records().size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(read.Records()[i].Kind, log.Records()[i].Kind);
    EXPECT_EQ(read.Records()[i].ExtraData, log.Records()[i].ExtraData);
    EXPECT_EQ(read.Records()[i].Data, log.Records()[i].Data);
  }
}

// A load must check everything before it replaces the log's contents. Each case changes one thing
// in a sound file of 390 bytes.
TEST_F(UndoLogFile, DamagedFilesAreRefusedWithoutTouchingTheLog) {
  TUndoChanges sound;
  sound.AppName = "App";
  sound.Add(ukRemoveTree, {"C:\\App"}, tfRemoveDir);
  sound.Add(ukRemoveRegValue, {"Software\\X", "V"}, 0x80000001);
  sound.SaveToFile(path_);
  const Bytes good = ReadBack();
  const size_t second = 340 + 15 + 7;  // where the second record's head starts

  struct Case {
    const char* name;
    Bytes bytes;
  };
  const auto with = [&](size_t at, uint8_t value) {
    Bytes b = good;
    b[at] = value;
    return b;
  };
  Bytes extra = good;
  extra.push_back(0);
  Bytes noTerminator = good;
  // Overwrites the final zero, so the last string runs to the end of the data while all sizes
  // still agree.
  noTerminator.back() = 'V';
  // The true count is 2, in the low byte at offset 8; 0x7F at offset 11 turns it into 0x7F000002.
  // The last row changes the kind byte of the second record to ukLaunchProgram, though its data
  // holds two strings and that kind is stored with three above.
  const Case cases[] = {
      {"shorter than the header", Bytes(good.begin(), good.begin() + 200)},
      {"foreign magic", with(0, 'x')},
      {"a record count above the records", with(8, 3)},
      {"a record count below them", with(8, 1)},
      {"a huge record count", with(11, 0x7F)},
      {"cut inside the last record", Bytes(good.begin(), good.end() - 3)},
      {"cut inside a head", Bytes(good.begin(), good.begin() + second + 5)},
      {"bytes after the last record", extra},
      {"name longer than its field", with(12, 64)},
      {"data without its last terminator", noTerminator},
      {"a value record with one string", with(second + 12, ukLaunchProgram)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(path_, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
    // The log starts with contents of its own, so a load that cleared or partly filled it before
    // failing would be noticed.
    TUndoChanges log;
    log.AppName = "unchanged";
    log.Add(ukRemoveTree, {"C:\\Keep"}, 0);
    try {
      log.LoadFromFile(path_);
      ADD_FAILURE() << "accepted";
    } catch (const EUninstallLogDamaged& error) {
      // The message has to name the file concerned.
      EXPECT_NE(error.Message().find(path_), std::string::npos) << error.Message();
    }
    EXPECT_EQ(log.AppName, "unchanged");
    ASSERT_EQ(log.Records().size(), 1u);
  }
}

TEST_F(UndoLogFile, AMissingFileIsAnInputOutputError) {
  TUndoChanges log;
  EXPECT_THROW(log.LoadFromFile((dir_ / "missing.dat").string()), EInOutError);
}

}  // namespace
