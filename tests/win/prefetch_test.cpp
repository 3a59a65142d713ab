// Decompressing ahead on a thread of its own: the data taken is the data stored, entry by entry,
// whatever is passed over, taken twice, damaged or stopped, with the gauge counts of a direct read.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/errors.h"
#include "formats/slices/slice_writer.h"
#include "install/prefetch.h"
#include "tests/win/win_testutil.h"

namespace {

// Bytes that do not compress, so that a file's compressed data spans several ring slots.
std::string Noise(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  for (char& byte : bytes) {
    seed = seed * 1664525u + 1013904223u;
    byte = static_cast<char>(seed >> 24);
  }
  return bytes;
}

class CountingHost : public FileDataHost {
public:
  std::string FindSliceFile(int32_t) override { throw EAbort(); }
  void DataRead(uint32_t count) override {
    read += count;
    if (cancelAfter >= 0 && read > cancelAfter) throw EAbort();
  }
  int64_t ProgressMark() override { return read; }
  void RestoreProgress(int64_t mark) override { read = mark; }
  int64_t read = 0;
  int64_t cancelAfter = -1;
};

class DataPrefetch : public ::testing::Test {
protected:
  // Empty, small, several slots, more than the whole ring, small again.
  void SetUp() override {
    contents_ = {"", "a small file", Noise(200000, 1), Noise(1500000, 2), "the last one"};
    auto writer = FileDataWriter::SingleFile(dir_ / "data.part");
    for (const std::string& contents : contents_) {
      const StoredFileData stored = writer.AddFile(contents, 6);
      FileRecord record;
      record.FileSize = stored.FileSize;
      record.PackedSize = stored.PackedSize;
      record.DataChecksum = stored.DataChecksum;
      entries_.Files.push_back(record);
      entries_.FileLocations.push_back(stored.Location);
    }
    writer.Finish();
    offset_ = static_cast<int32_t>(WriteSingleFile(single_, "MZ", "setup data", dir_ / "data.part").FilesOffset);
  }

  // What TakeFileData wrote for the entry, and what it returned.
  TPrefetchResult Take(TDataPrefetch& prefetch, size_t index, std::string& written, CountingHost& host) {
    const std::string path = dir_ / ("out" + std::to_string(index) + ".bin");
    TPrefetchResult result;
    {
      BinaryFile out(path, BinaryFile::Mode::Create);
      result = prefetch.TakeFileData(index, out, host);
    }
    written = ReadTextFile(path);
    return result;
  }

  // Flips a byte in the middle of the entry's compressed data.
  void Damage(size_t index) {
    std::string bytes = ReadTextFile(single_);
    const size_t at = offset_ + entries_.FileLocations[index].StartOffset + 4 + entries_.Files[index].PackedSize / 2;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x55);
    WriteTextFile(single_, bytes);
  }

  TScratchDir dir_;
  const std::string single_ = dir_ / "single.exe";
  std::vector<std::string> contents_;
  EntryLists entries_;
  int32_t offset_ = 0;
};

TEST_F(DataPrefetch, EveryEntryArrivesWhole) {
  TDataPrefetch prefetch(single_, offset_, entries_);
  for (size_t index = 0; index < contents_.size(); ++index) {
    CountingHost host;
    std::string written;
    ASSERT_EQ(Take(prefetch, index, written, host), TPrefetchResult::Taken) << "entry " << index;
    EXPECT_EQ(written, contents_[index]) << "entry " << index;
    EXPECT_EQ(host.read, entries_.Files[index].PackedSize) << "entry " << index;
  }
}

TEST_F(DataPrefetch, PassedOverAndRepeatedEntries) {
  TDataPrefetch prefetch(single_, offset_, entries_);
  CountingHost host;
  std::string written;
  // The entries before are dropped, the big one among them.
  ASSERT_EQ(Take(prefetch, 4, written, host), TPrefetchResult::Taken);
  EXPECT_EQ(written, contents_[4]);
  EXPECT_EQ(Take(prefetch, 4, written, host), TPrefetchResult::NotAvailable);
  EXPECT_EQ(written, "");
  EXPECT_EQ(Take(prefetch, 1, written, host), TPrefetchResult::NotAvailable);
}

TEST_F(DataPrefetch, DamagedDataIsLeftToTheDirectRead) {
  Damage(3);  // noticed after some of it went out: Failed
  Damage(1);  // noticed before anything went out: NotAvailable
  TDataPrefetch prefetch(single_, offset_, entries_);
  CountingHost host;
  std::string written;
  EXPECT_EQ(Take(prefetch, 1, written, host), TPrefetchResult::NotAvailable);
  EXPECT_EQ(written, "");
  ASSERT_EQ(Take(prefetch, 2, written, host), TPrefetchResult::Taken);
  EXPECT_EQ(written, contents_[2]);
  EXPECT_EQ(Take(prefetch, 3, written, host), TPrefetchResult::Failed);
  ASSERT_EQ(Take(prefetch, 4, written, host), TPrefetchResult::Taken);
  EXPECT_EQ(written, contents_[4]);
}

TEST_F(DataPrefetch, ACancelInTheMiddleEndsOnlyThatEntry) {
  TDataPrefetch prefetch(single_, offset_, entries_);
  CountingHost cancelling;
  cancelling.cancelAfter = 100000;
  std::string written;
  EXPECT_THROW(Take(prefetch, 3, written, cancelling), EAbort);
  EXPECT_EQ(Take(prefetch, 3, written, cancelling), TPrefetchResult::NotAvailable);
  CountingHost host;
  ASSERT_EQ(Take(prefetch, 4, written, host), TPrefetchResult::Taken);
  EXPECT_EQ(written, contents_[4]);
}

// Stopped while the thread waits for room: it ends, lets go of the single file, and nothing more
// is taken.
TEST_F(DataPrefetch, StopEndsTheThreadAndReleasesTheFile) {
  TDataPrefetch prefetch(single_, offset_, entries_);
  Sleep(200);  // the thread fills the ring and waits
  prefetch.Stop();
  EXPECT_TRUE(DeleteFileA(single_.c_str())) << GetLastError();
  CountingHost host;
  std::string written;
  EXPECT_EQ(Take(prefetch, 0, written, host), TPrefetchResult::NotAvailable);
}

TEST_F(DataPrefetch, AMissingSingleFileLeavesEverythingToTheDirectRead) {
  ASSERT_TRUE(DeleteFileA(single_.c_str()));
  TDataPrefetch prefetch(single_, offset_, entries_);
  CountingHost host;
  std::string written;
  EXPECT_EQ(Take(prefetch, 0, written, host), TPrefetchResult::NotAvailable);
  EXPECT_EQ(Take(prefetch, 4, written, host), TPrefetchResult::NotAvailable);
}

}  // namespace
