#include "common/binfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "common/errors.h"
#include "tests/native/format_fixtures.h"

namespace {

std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + (i >> 8));
  return bytes;
}

}  // namespace

// Reads, seeks and positions through the read-ahead buffer give what the file itself gives, for
// reads smaller than, as large as and larger than the buffer, across its refills and at the end.
TEST(BinaryFileReadAhead, BehavesAsTheFileItself) {
  ScratchDir dir;
  const std::string bytes = Pattern(5000);
  WriteWholeFile(dir.File("f"), bytes);
  constexpr uint32_t BufferSize = 64;
  const uint32_t sizes[] = {0, 1, 3, 16, BufferSize - 1, BufferSize, BufferSize + 5, 700};

  std::mt19937 random(12345);
  BinaryFile buffered(dir.File("f"), BinaryFile::Mode::ReadShared);
  BinaryFile plain(dir.File("f"), BinaryFile::Mode::ReadShared);
  buffered.ReadAhead(BufferSize);
  for (int step = 0; step < 3000; ++step) {
    SCOPED_TRACE(step);
    const unsigned action = random() % 10;
    if (action == 0) {
      // Near the position half of the time, so that many seeks land among the bytes read ahead.
      const int64_t near = static_cast<int64_t>(plain.Position()) + static_cast<int64_t>(random() % 100) - 20;
      const uint64_t to = random() % 2 ? static_cast<uint64_t>(std::max<int64_t>(near, 0)) : random() % (bytes.size() + 10);
      buffered.Seek(to);
      plain.Seek(to);
    } else if (action == 1) {
      // Switched on again midway: nothing read ahead is lost.
      buffered.ReadAhead(random() % 2 ? BufferSize : BufferSize / 2);
    } else {
      const uint32_t count = sizes[random() % std::size(sizes)];
      std::string got(count, '?'), expected(count, '?');
      ASSERT_EQ(buffered.Read(got.data(), count), plain.Read(expected.data(), count));
      ASSERT_EQ(got, expected);
    }
    ASSERT_EQ(buffered.Position(), plain.Position());
  }
}

TEST(BinaryFileReadAhead, AnExactReadPastTheEndFailsAndOffMeansDirectReads) {
  ScratchDir dir;
  WriteWholeFile(dir.File("f"), Pattern(100));
  BinaryFile file(dir.File("f"), BinaryFile::Mode::ReadShared);
  file.ReadAhead(32);
  char buffer[64];
  file.ReadExact(buffer, 40);
  EXPECT_THROW(file.ReadExact(buffer, 61), EInOutError);

  file.Seek(10);
  file.ReadExact(buffer, 5);  // fills the buffer up to byte 42
  file.ReadAhead(0);
  EXPECT_EQ(file.Position(), 15u);
  file.ReadExact(buffer, 1);
  EXPECT_EQ(buffer[0], Pattern(100)[15]);
}

// One small read fills the whole buffer: what follows comes from it, not from the file, which a
// change to the file afterwards shows.
TEST(BinaryFileReadAhead, ASmallReadFillsTheBuffer) {
  ScratchDir dir;
  const std::string before = Pattern(300);
  WriteWholeFile(dir.File("f"), before);
  BinaryFile file(dir.File("f"), BinaryFile::Mode::ReadShared);
  file.ReadAhead(128);
  char buffer[200];
  file.ReadExact(buffer, 1);
  WriteWholeFile(dir.File("f"), std::string(300, 'z'));
  file.ReadExact(buffer, 127);
  EXPECT_EQ(std::string(buffer, 127), before.substr(1, 127));
  file.ReadExact(buffer, 1);  // past the buffer: the file as it is now
  EXPECT_EQ(buffer[0], 'z');
}
