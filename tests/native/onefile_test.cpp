// The locator at the end of a program that carries its setup: written and found again, also
// behind a signature; damage never leads to offsets that do not fit; setup.exe's startup takes
// its own file for single-file mode only when it carries a setup.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/errors.h"
#include "common/exitcodes.h"
#include "compiler/writer/le_bytes.h"
#include "formats/onefile/onefile_reader.h"
#include "formats/onefile/onefile_writer.h"
#include "startup/embedded.h"
#include "tests/support/fatal_recorder.h"

namespace fs = std::filesystem;

namespace {

const std::string Program64 = std::string(OB_SOURCE_DIR) + "/compiler/testdata/hello64.exe";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The hello program followed by stand-ins for the setup data (30 bytes) and the file data (45
// bytes, ending off the 8-byte grid), then the trailer.
struct OneFile {
  std::string Bytes;
  OneFileLocator Locator;
};

OneFile MakeOneFile() {
  OneFile one;
  one.Bytes = ReadFile(Program64);
  one.Locator.DataOffset = static_cast<uint32_t>(one.Bytes.size());
  one.Bytes += std::string(30, 'S');
  one.Locator.FilesOffset = static_cast<uint32_t>(one.Bytes.size());
  one.Bytes += std::string(45, 'F');
  one.Locator.FilesEnd = static_cast<uint32_t>(one.Bytes.size());
  one.Bytes += LocatorTrailer(one.Locator);
  return one;
}

// A certificate table after the content, named by the security directory as a signing tool
// writes it; the blob is no real signature, the reader only needs its place.
std::string WithSignature(std::string program, size_t zeroBytesBefore) {
  const auto headers = PeHeaders::Read(ReaderOf(program), program.size());
  EXPECT_TRUE(headers);
  program.append(zeroBytesBefore, '\0');
  const auto at = static_cast<uint32_t>(program.size());
  ByteWriter table;
  table.U32(24);
  table.Bytes(std::string("\x00\x02\x02\x00", 4));  // revision 2.0, PKCS#7
  table.Bytes("signature.......");
  program += table.Data();
  PutU32(program, headers->DirectoryEntryOffset(PeSecurityDirectory), at);
  PutU32(program, headers->DirectoryEntryOffset(PeSecurityDirectory) + 4, 24);
  return program;
}

LocatorSearch Search(const std::string& bytes) { return FindLocator(ReaderOf(bytes), bytes.size()); }

void ExpectFound(const LocatorSearch& search, const OneFileLocator& expected) {
  ASSERT_EQ(search.State, LocatorState::Found);
  EXPECT_EQ(search.Locator.DataOffset, expected.DataOffset);
  EXPECT_EQ(search.Locator.FilesOffset, expected.FilesOffset);
  EXPECT_EQ(search.Locator.FilesEnd, expected.FilesEnd);
}

TEST(OneFileLocator, WrittenAsTheLayoutSays) {
  // Written out from the layout: zeros up to a multiple of 8, then signature, the three offsets
  // and the CRC-32 of the twenty bytes before it.
  const std::string expected("\0\0\0"
                             "ob1file\x1A"
                             "\x00\x10\x00\x00"
                             "\x20\x10\x00\x00"
                             "\x35\x10\x00\x00",
                             3 + 20);
  const std::string trailer = LocatorTrailer({0x1000, 0x1020, 0x1035});
  ASSERT_EQ(trailer.size(), expected.size() + 4);
  EXPECT_EQ(trailer.substr(0, expected.size()), expected);
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(expected.data()) + 3, 20);
  EXPECT_EQ(trailer.substr(expected.size()), std::string({static_cast<char>(crc), static_cast<char>(crc >> 8),
                                                          static_cast<char>(crc >> 16), static_cast<char>(crc >> 24)}));
  EXPECT_EQ(LocatorTrailer({0x1000, 0x1020, 0x1038}).size(), LocatorSize);  // already on the grid
}

TEST(OneFileLocator, FoundAtTheEndAndBeforeASignature) {
  const OneFile one = MakeOneFile();
  EXPECT_EQ(one.Bytes.size() % 8, 0u);
  ExpectFound(Search(one.Bytes), one.Locator);
  ExpectFound(Search(WithSignature(one.Bytes, 0)), one.Locator);
  // Alignment that a signing tool adds before its table.
  ExpectFound(Search(WithSignature(one.Bytes + std::string(3, '\0'), 0)), one.Locator);
  ExpectFound(Search(one.Bytes + std::string(7, '\0')), one.Locator);

  // A plain program, signed or not, and data that is no program carry nothing.
  EXPECT_EQ(Search(ReadFile(Program64)).State, LocatorState::None);
  EXPECT_EQ(Search(WithSignature(ReadFile(Program64), 0)).State, LocatorState::None);
  EXPECT_EQ(Search("").State, LocatorState::None);
  EXPECT_EQ(Search(one.Bytes.substr(one.Bytes.size() - LocatorSize + 1)).State, LocatorState::None);
  // Only the content's end counts: not a locator after the certificate table, nor one that more
  // than alignment follows.
  EXPECT_EQ(Search(WithSignature(ReadFile(Program64), 0) + one.Bytes.substr(one.Bytes.size() - LocatorSize)).State,
            LocatorState::None);
  EXPECT_EQ(Search(one.Bytes + std::string(8, '\0')).State, LocatorState::None);
}

// Each fault in a locator that carries the signature makes it damaged; a fault that leaves no
// signature in its place makes it none. Offsets come from a locator with a valid CRC, so only the
// checks of their order and place can refuse them.
TEST(OneFileLocator, DamageIsNeverTakenForALocator) {
  const OneFile one = MakeOneFile();
  const size_t at = one.Bytes.size() - LocatorSize;
  // The locator in its place with other offsets and a CRC that fits them.
  const auto rewritten = [&](OneFileLocator l) {
    const std::string trailer = LocatorTrailer(l);
    return one.Bytes.substr(0, at) + trailer.substr(trailer.size() - LocatorSize);
  };
  const OneFileLocator& l = one.Locator;
  const struct {
    const char* what;
    std::string bytes;
    LocatorState state;
  } cases[] = {
      {"changed CRC", std::string(one.Bytes).replace(at + 23, 1, "\x5A"), LocatorState::Damaged},
      {"changed offset", std::string(one.Bytes).replace(at + 9, 1, "\x7F"), LocatorState::Damaged},
      {"setup data after the file data", rewritten({l.FilesOffset, l.DataOffset, l.FilesEnd}), LocatorState::Damaged},
      {"file data ending before it starts", rewritten({l.DataOffset, l.FilesEnd, l.FilesOffset}), LocatorState::Damaged},
      {"file data ending elsewhere", rewritten({l.DataOffset, l.FilesOffset, l.FilesEnd - 8}), LocatorState::Damaged},
      {"changed signature", std::string(one.Bytes).replace(at, 1, "O"), LocatorState::None},
      {"not zero after it", one.Bytes + std::string("\0\x01", 2), LocatorState::None},
  };
  for (const auto& c : cases) EXPECT_EQ(Search(c.bytes).State, c.state) << c.what;
}

// Setup reads the offsets as signed 32-bit numbers: a sound locator of a file beyond 2 GB (zeros
// but for the locator, read through a function) is damaged all the same.
TEST(OneFileLocator, FileDataPast2GBIsDamaged) {
  const OneFileLocator beyond{0x7FFFFFF0, 0x80000000, 0x80000010};
  const std::string trailer = LocatorTrailer(beyond);
  const uint64_t size = beyond.FilesEnd + trailer.size();
  const ReadAtFunction readAt = [&](uint64_t offset, void* buffer, uint32_t count) {
    if (offset > size || count > size - offset) return false;
    for (uint32_t i = 0; i < count; ++i) {
      const uint64_t at = offset + i;
      static_cast<char*>(buffer)[i] = at >= beyond.FilesEnd ? trailer[at - beyond.FilesEnd] : '\0';
    }
    return true;
  };
  EXPECT_EQ(FindLocator(readAt, size).State, LocatorState::Damaged);
}

class OneFileStartup : public testing::Test {
protected:
  void SetUp() override {
    dir_ = fs::path(testing::TempDir()) / ("ob-onefile-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::create_directories(dir_);
    ClearFatalText();
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& bytes) const {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  fs::path dir_;
};

TEST_F(OneFileStartup, AProgramThatCarriesItsSetupRunsInSingleFileModeOnItself) {
  const OneFile one = MakeOneFile();
  const std::string program = Write("setup.exe", one.Bytes);
  StartupParams params = ScanStartupParams({program, "/DIR=C:\\X"});
  const std::string sourceDir = params.SourceDir;
  UseEmbeddedSetup(params, program);
  EXPECT_TRUE(params.SLMode);
  EXPECT_EQ(params.SLFile, program);
  EXPECT_EQ(params.SLDataOffset, static_cast<int32_t>(one.Locator.DataOffset));
  EXPECT_EQ(params.SLFilesOffset, static_cast<int32_t>(one.Locator.FilesOffset));
  EXPECT_EQ(params.SourceDir, sourceDir);
  EXPECT_EQ(params.DirParam, "C:\\X");

  // "/SL" on the command line wins.
  StartupParams given = ScanStartupParams({program, "/SL", "other.bin", "8", "16"});
  UseEmbeddedSetup(given, program);
  EXPECT_EQ(given.SLFile, "other.bin");
  EXPECT_EQ(given.SLDataOffset, 8);
}

TEST_F(OneFileStartup, APlainProgramOrNoneKeepsNormalMode) {
  for (const std::string& program : {Write("plain.exe", ReadFile(Program64)), (dir_ / "missing.exe").string()}) {
    StartupParams params = ScanStartupParams({program});
    UseEmbeddedSetup(params, program);
    EXPECT_FALSE(params.SLMode) << program;
    EXPECT_EQ(params.SLFilesOffset, 0) << program;
  }
}

TEST_F(OneFileStartup, ADamagedLocatorEndsTheStartupAsDamagedData) {
  std::string bytes = MakeOneFile().Bytes;
  bytes[bytes.size() - 1] ^= 0x01;
  const std::string program = Write("setup.exe", bytes);
  StartupParams params = ScanStartupParams({program});
  RunExitCode = ecUnset;
  EXPECT_THROW(UseEmbeddedSetup(params, program), EAbort);
  EXPECT_EQ(LastFatalText(), "Die Setup-Dateien sind fehlerhaft. Bitte erwerben Sie eine neue Kopie des Programms.");
  EXPECT_EQ(RunExitCode, ecBadSetupData);
  RunExitCode = ecUnset;
}

}  // namespace
