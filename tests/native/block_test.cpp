/*
 * Checks that what MakeBlock writes ReadBlock reads back, and that the inflate routines cope with
 * whole, cut and damaged streams. A block is a 16-byte header followed by its data, and the
 * header's first field is the Adler-32 of the 12 bytes behind it. The BlockTest cases pass their
 * bytes through a real file, so they can also check where the file stands after the read. The
 * InflateStream cases work on memory through the MemoryStreams callbacks. A table pairs kinds of
 * damage with the error text each must raise.
 */
#include "startup/block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "common/binfile.h"
#include "compiler/writer/block_writer.h"
#include "tests/native/format_fixtures.h"

namespace {

// The stored block of "abc", byte for byte from the block layout.
const std::string StoredAbc = Bytes({0x77, 0x04, 0x35, 0x2B,    // HeaderChecksum
                                     0xFF, 0xFF, 0xFF, 0xFF,    // StoredSize -1
                                     0x03, 0x00, 0x00, 0x00,    // PlainSize 3
                                     0x27, 0x01, 0x4D, 0x02}) + // PlainChecksum
                              "abc";
// The empty stored block: PlainSize 0, PlainChecksum 1.
const std::string StoredEmpty =
    Bytes({0xFE, 0x03, 0xE6, 0x29, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 1, 0, 0, 0});

// Members are destroyed in reverse order, so file goes before the directory that holds it; keep
// dir declared first.
class BlockTest : public ::testing::Test {
protected:
  // Writes bytes to a file and opens it for ReadBlock.
  BinaryFile& Open(const std::string& bytes) {
    // Each call replaces the same file, so a test that opens a second block closes file first.
    WriteWholeFile(dir.File("block"), bytes);
    file.Open(dir.File("block"), BinaryFile::Mode::ReadShared);
    return file;
  }
  ScratchDir dir;
  BinaryFile file;
};

TEST_F(BlockTest, StoredFixtureIsWrittenAndReadByteForByte) {
  EXPECT_EQ(MakeBlock("abc", {false, 9}), StoredAbc);
  std::string data;
  // The position must end at 16 + 3 = 19 although "next" follows. The result is the plain
  // checksum: its low half is 1 + 97 + 98 + 99 = 295 = 0x127, its high half 98 + 196 + 295 = 589 =
  // 0x24D.
  EXPECT_EQ(ReadBlock(Open(StoredAbc + "next"), data, 3), 0x024D0127u);
  EXPECT_EQ(data, "abc");
  EXPECT_EQ(file.Position(), 19u);
}

TEST_F(BlockTest, EmptyStoredBlockHasChecksumOneAndReadsOnlyItsHeader) {
  EXPECT_EQ(MakeBlock("", {false, 9}), StoredEmpty);
  // Starts non-empty to show that an empty block clears the string instead of leaving it alone.
  std::string data = "old";
  EXPECT_EQ(ReadBlock(Open(StoredEmpty + "rest"), data, 0), 1u);
  EXPECT_EQ(data, "");
  EXPECT_EQ(file.Position(), 16u);
}

TEST_F(BlockTest, CompressedBlocksOfTheWriterAndOfZlibRead) {
  // Several output buffers' worth, so the driver goes round more than once.
  std::string payload;
  // A line has at most 9 bytes, so i reaches about 34000 and i * 7919 stays near 270 million,
  // within an int.
  for (int i = 0; payload.size() < 300000; ++i) payload += "line " + std::to_string(i * 7919 % 1000) + "\n";
  for (const std::string& block : {MakeBlock(payload, {true, 6}), CompressedBlock(payload)}) {
    SCOPED_TRACE(block.size());
    std::string data;
    EXPECT_EQ(ReadBlock(Open(block + "x"), data, static_cast<int32_t>(payload.size())), Adler(payload));
    EXPECT_EQ(data, payload);
    // The extra "x" must stay unread, however much input the inflater takes at a time.
    EXPECT_EQ(file.Position(), block.size());
    file.Close();
  }
}

TEST_F(BlockTest, WriterMarksCompressedBlocksWithTheirStreamSize) {
  const std::string block = MakeBlock("hello hello hello", {true, 9});
  const std::string stream = block.substr(16);
  // Offset 4 holds the size of the stream alone, without the header; offsets 8 and 12 hold the
  // plain size (17 characters here) and the plain checksum.
  EXPECT_EQ(block.substr(4, 4), Le32(static_cast<uint32_t>(stream.size())));
  EXPECT_EQ(block.substr(8, 8), Le32(17) + Le32(Adler("hello hello hello")));
  EXPECT_EQ(stream[0], 0x78);  // a zlib header, deflate with the default window
  EXPECT_EQ(block.substr(0, 4), Le32(Adler(block.substr(4, 12))));
}

TEST_F(BlockTest, StoreIfSmallerKeepsWhicheverFormIsShorter) {
  const std::string tiny = "ab";
  const std::string repetitive(4000, 'x');
  // A zlib stream spends 6 bytes on its header and trailer alone, more than the 2 bytes of "ab",
  // so the stored form must win.
  EXPECT_EQ(MakeBlock(tiny, {true, 9, true}), MakeBlock(tiny, {false, 9}));
  EXPECT_EQ(MakeBlock(repetitive, {true, 9, true}), MakeBlock(repetitive, {true, 9}));
  EXPECT_LT(MakeBlock(repetitive, {true, 9, true}).size(), 16 + repetitive.size());
}

// Every way a block can be damaged, and what reading it must raise.
struct DamagedBlock {
  const char* name;
  std::function<std::string()> bytes;
  // The size passed to ReadBlock, which must agree with the header's PlainSize.
  int32_t expectedSize;
  const char* message;
  uint64_t positionAfter;  // 0: not checked
};

// 43 characters long, which is where the 43 and 42 in the table below come from.
std::string Payload() { return "The quick brown fox jumps over the lazy dog"; }

std::string WithByte(std::string bytes, size_t at, char value) {
  bytes[at] = value;
  return bytes;
}

// The first two cases must fail on the header alone, so the position stays at 16. Byte 12 is the
// first of PlainChecksum, so altering it breaks the header checksum. In OneByteMoreThanExpected
// the checksum fits the first 42 bytes, so only the surplus 43rd byte can give the damage away.
// StreamTruncated ends where StoredSize says, so zlib runs out of input and reports Z_BUF_ERROR,
// which is -5. The lambdas build their bytes when the test runs, not during static initialisation.
const DamagedBlock DamagedBlocks[] = {
    {"ExpectedSizeDiffers", [] { return CompressedBlock(Payload()); }, 42,
     "zlib: Compressed data is corrupted", 16},
    {"HeaderAltered", [] { return WithByte(CompressedBlock(Payload()), 12, 0x55); }, 43,
     "zlib: Compressed data is corrupted", 16},
    {"OneByteMoreThanExpected",
     [] { return RawBlock(int32_t(ZlibStream(Payload()).size()), 42, Adler(Payload().substr(0, 42)), ZlibStream(Payload())); },
     42, "zlib: Compressed data is corrupted", 0},
    {"OneByteLessThanExpected",
     [] { const std::string s = ZlibStream(Payload().substr(0, 42)); return RawBlock(int32_t(s.size()), 43, Adler(Payload().substr(0, 42)), s); },
     43, "zlib: Compressed data is corrupted", 0},
    {"PlainChecksumDiffers",
     [] { const std::string s = ZlibStream(Payload()); return RawBlock(int32_t(s.size()), 43, Adler(Payload()) + 1, s); },
     43, "zlib: Compressed data is corrupted", 0},
    {"StoredChecksumDiffers", [] { return RawBlock(-1, 3, Adler("abd"), "abc"); }, 3,
     "zlib: Compressed data is corrupted", 0},
    {"ZlibHeaderDamaged", [] { const std::string s = ZlibStream(Payload()); return RawBlock(int32_t(s.size()), 43, Adler(Payload()), WithByte(s, 0, 0x00)); },
     43, "zlib: Compressed data is corrupted", 0},
    {"ZlibTrailerDamaged", [] { std::string s = ZlibStream(Payload()); s.back() ^= 1; return RawBlock(int32_t(s.size()), 43, Adler(Payload()), s); },
     43, "zlib: Compressed data is corrupted", 0},
    {"StreamTruncated", [] { const std::string s = ZlibStream(Payload()).substr(0, 20); return RawBlock(20, 43, Adler(Payload()), s); },
     43, "zlib: Internal error. Code -5", 0},
};

class DamagedBlockTest : public BlockTest, public ::testing::WithParamInterface<DamagedBlock> {};

TEST_P(DamagedBlockTest, RaisesItsError) {
  const DamagedBlock& c = GetParam();
  std::string data;
  try {
    ReadBlock(Open(c.bytes()), data, c.expectedSize);
    // Reached only if ReadBlock returned normally. An exception of another type passes the handler
    // below and fails the test too.
    FAIL() << "no error";
  } catch (const EZlibError& e) {
    EXPECT_EQ(e.Message(), c.message);
  }
  if (c.positionAfter != 0) {
    EXPECT_EQ(file.Position(), c.positionAfter);
  }
}

INSTANTIATE_TEST_SUITE_P(Block, DamagedBlockTest, ::testing::ValuesIn(DamagedBlocks),
                         [](const auto& info) { return std::string(info.param.name); });

// Here the file ends before the header's StoredSize is reached, which is a file error; a stream
// that is short within its stated size is a zlib error instead, as in StreamTruncated.
TEST_F(BlockTest, FileEndingInsideABlockIsAnInOutError) {
  std::string data;
  const std::string stored = StoredBlock(Payload());
  EXPECT_THROW(ReadBlock(Open(stored.substr(0, stored.size() - 1)), data, 43), EInOutError);
  file.Close();
  // A header that claims far more than the file holds fails at the file's end, not at allocation.
  EXPECT_THROW(ReadBlock(Open(RawBlock(-1, INT32_MAX, 0, "short")), data, INT32_MAX), EInOutError);
  file.Close();
  const std::string compressed = CompressedBlock(Payload());
  EXPECT_THROW(ReadBlock(Open(compressed.substr(0, compressed.size() - 2)), data, 43), EInOutError);
}

// Callbacks over memory with a limit on what the writer takes and a cap on each read.
struct MemoryStreams {
  std::string input;
  size_t readPos = 0;
  uint32_t readCap = InflateBufferSize;
  std::string output;
  size_t acceptLimit = SIZE_MAX;
  int writes = 0;

  static uint32_t Read(void* buffer, uint32_t capacity, void* context) {
    auto& s = *static_cast<MemoryStreams*>(context);
    // readPos never passes the end of input, so the subtraction cannot wrap. A result of 0 tells
    // the inflater that the input is over.
    const size_t n = std::min<size_t>({capacity, s.readCap, s.input.size() - s.readPos});
    std::memcpy(buffer, s.input.data() + s.readPos, n);
    s.readPos += n;
    return static_cast<uint32_t>(n);
  }
  static uint32_t Write(const void* buffer, uint32_t count, void* context) {
    auto& s = *static_cast<MemoryStreams*>(context);
    ++s.writes;
    // output never grows past acceptLimit, so this cannot wrap either. Returning less than count
    // is how the writer refuses.
    const size_t n = std::min<size_t>(count, s.acceptLimit - s.output.size());
    s.output.append(static_cast<const char*>(buffer), n);
    return static_cast<uint32_t>(n);
  }
};

std::string LargePlain() {
  std::string plain;
  // One byte per round, so i ends at 199999. The square wraps from i = 65536 on, which is well
  // defined for uint32_t. The first bytes are 0 up to i = 5 (25 >> 5) and 1 at i = 6 (36 >> 5).
  for (uint32_t i = 0; plain.size() < 200000; ++i) plain.push_back(static_cast<char>((i * i) >> 5));
  return plain;
}

TEST(InflateStream, DeliversTheWholeOutputAndItsChecksum) {
  const std::string plain = LargePlain();
  // A cap of 1 hands over the stream byte by byte, so even the zlib header arrives in pieces.
  for (uint32_t readCap : {1u, 7u, InflateBufferSize}) {
    SCOPED_TRACE(readCap);
    MemoryStreams s;
    s.input = ZlibStream(plain);
    s.readCap = readCap;
    uint32_t checksum = 0;
    EXPECT_TRUE(InflateStream(MemoryStreams::Read, MemoryStreams::Write, &s, checksum));
    EXPECT_EQ(s.output, plain);
    EXPECT_EQ(checksum, Adler(plain));
  }
}

TEST(InflateStream, ReturnsFalseAtOnceWhenTheWriterRefuses) {
  MemoryStreams s;
  s.input = ZlibStream(LargePlain());
  s.acceptLimit = 1000;
  uint32_t checksum = 0;
  EXPECT_FALSE(InflateStream(MemoryStreams::Read, MemoryStreams::Write, &s, checksum));
  // The first chunk already exceeds the limit of 1000, so the short count comes from the first
  // call, and no second call may follow it.
  EXPECT_EQ(s.writes, 1);
}

TEST(InflateStream, EmptyInputIsATruncatedStream) {
  MemoryStreams s;
  uint32_t checksum = 0;
  EXPECT_THROW(InflateStream(MemoryStreams::Read, MemoryStreams::Write, &s, checksum), EZlibInternalError);
}

// A kept workspace carries nothing of one stream into the next, however the earlier one ended.
TEST(InflateStream, AKeptWorkspaceStartsEachStreamAfresh) {
  const std::string plain = LargePlain();
  const std::string other = "a second stream, short and different";
  struct Case {
    const char* name;
    std::string input;
    size_t acceptLimit;
    bool throws;
  };
  const Case cases[] = {
      {"bytes after the stream's end were read", ZlibStream(other) + std::string(50, 'x'), SIZE_MAX, false},
      {"the writer refused midway", ZlibStream(plain), 1000, false},
      {"damaged data", ZlibStream(plain).substr(0, 40) + std::string(500, '\xA5'), SIZE_MAX, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InflateWorkspace workspace;
    MemoryStreams first;
    first.input = c.input;
    first.acceptLimit = c.acceptLimit;
    uint32_t checksum = 0;
    if (c.throws)
      EXPECT_THROW(InflateStream(MemoryStreams::Read, MemoryStreams::Write, &first, checksum, workspace), EZlibDataError);
    else
      InflateStream(MemoryStreams::Read, MemoryStreams::Write, &first, checksum, workspace);
    // The same workspace serves both streams in turn, so a clean end is followed by another stream
    // as well. checksum still holds the previous value, which must not enter the new one.
    for (const std::string* next : {&plain, &other}) {
      MemoryStreams s;
      s.input = ZlibStream(*next);
      EXPECT_TRUE(InflateStream(MemoryStreams::Read, MemoryStreams::Write, &s, checksum, workspace));
      EXPECT_EQ(s.output, *next);
      EXPECT_EQ(checksum, Adler(*next));
    }
  }
}

TEST(InflateData, MovesBetweenMemoryAndFilesWithinTheLimit) {
  ScratchDir dir;
  const std::string plain = LargePlain();
  const std::string stream = ZlibStream(plain);
  WriteWholeFile(dir.File("in"), stream);
  BinaryFile in(dir.File("in"), BinaryFile::Mode::ReadShared);
  BinaryFile out(dir.File("out"), BinaryFile::Mode::Create);
  uint32_t checksum = 0;
  // The flags after each size say whether the pointer is a BinaryFile or memory. The -1 leaves the
  // output file without a limit.
  EXPECT_TRUE(InflateData(&in, static_cast<int32_t>(stream.size()), true, &out, -1, true, checksum));
  out.Close();
  EXPECT_EQ(ReadWholeFile(dir.File("out")), plain);
  EXPECT_EQ(checksum, Adler(plain));

  // One byte too small: the call must return false, yet the bytes that fit must have been
  // delivered.
  std::vector<uint8_t> memory(plain.size() - 1, 0);
  EXPECT_FALSE(InflateData(const_cast<char*>(stream.data()), static_cast<int32_t>(stream.size()), false,
                           memory.data(), static_cast<int32_t>(memory.size()), false, checksum));
  EXPECT_EQ(std::string(memory.begin(), memory.end()), plain.substr(0, memory.size()));
}

TEST(ZlibResult, OutOfMemoryBecomesTheRunTimesErrorAndOtherCodesReturn) {
  // Only Z_MEM_ERROR throws; the other codes come back unchanged, so the caller still has to judge
  // them.
  EXPECT_THROW(CheckZlibResult(Z_MEM_ERROR), EOutOfMemory);
  for (int code : {Z_OK, Z_STREAM_END, Z_DATA_ERROR, Z_BUF_ERROR, Z_STREAM_ERROR, Z_VERSION_ERROR})
    EXPECT_EQ(CheckZlibResult(code), code);
}

}  // namespace
