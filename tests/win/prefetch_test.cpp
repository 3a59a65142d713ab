// Decompressing ahead on a thread of its own, out of the single file and out of slices: the data
// taken is the data stored, entry by entry, whatever is passed over, taken twice, damaged, missing
// or stopped, with the gauge counts of a direct read.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/errors.h"
#include "formats/slices/slice_format.h"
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

enum class Layout { SingleFile, Slices };

// Slices this small spread the data over four of them; the large entry runs through all four.
constexpr uint32_t SliceSize = 500000;

class DataPrefetch : public ::testing::TestWithParam<Layout> {
protected:
  // Empty, small, several slots, more than the whole ring, small again.
  void SetUp() override {
    contents_ = {"", "a small file", Noise(200000, 1), Noise(1500000, 2), "the last one"};
    auto writer =
        slices() ? FileDataWriter::Slices(dir_.Path(), SliceSize) : FileDataWriter::SingleFile(dir_ / "data.part");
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
    sliceCount_ = writer.SliceCount();
    if (!slices())
      offset_ = static_cast<int32_t>(WriteSingleFile(single_, "MZ", "setup data", dir_ / "data.part").FilesOffset);
  }

  bool slices() const { return GetParam() == Layout::Slices; }
  std::string Slice(int32_t disk) const { return dir_ / SliceFileName(disk); }

  // The prefetch as the installation starts it for the layout.
  std::unique_ptr<TDataPrefetch> Start() {
    return std::make_unique<TDataPrefetch>(slices() ? dir_.Path() : single_, offset_, entries_);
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

  // Flips a byte in the middle of the entry's compressed data, in whichever slice it lies.
  void Damage(size_t index) {
    const FileLocationRecord& location = entries_.FileLocations[index];
    std::string file = slices() ? Slice(location.FirstDisk) : single_;
    size_t at = (slices() ? 0 : offset_) + location.StartOffset + 4 + entries_.Files[index].PackedSize / 2;
    for (int32_t disk = location.FirstDisk; slices() && at >= ReadTextFile(file).size();) {
      at -= ReadTextFile(file).size() - SliceHeaderSize;  // the data goes on after the next slice's header
      file = Slice(++disk);
    }
    std::string bytes = ReadTextFile(file);
    bytes[at] = static_cast<char>(bytes[at] ^ 0x55);
    WriteTextFile(file, bytes);
  }

  // Every file the thread may hold open.
  std::vector<std::string> SourceFiles() const {
    if (!slices()) return {single_};
    std::vector<std::string> files;
    for (int32_t disk = 1; disk <= sliceCount_; ++disk) files.push_back(Slice(disk));
    return files;
  }

  TScratchDir dir_;
  const std::string single_ = dir_ / "single.exe";
  std::vector<std::string> contents_;
  EntryLists entries_;
  int32_t offset_ = 0;
  int sliceCount_ = 0;
};

TEST_P(DataPrefetch, EveryEntryArrivesWhole) {
  const auto started = Start();
  TDataPrefetch& prefetch = *started;
  for (size_t index = 0; index < contents_.size(); ++index) {
    CountingHost host;
    std::string written;
    ASSERT_EQ(Take(prefetch, index, written, host), TPrefetchResult::Taken) << "entry " << index;
    EXPECT_EQ(written, contents_[index]) << "entry " << index;
    EXPECT_EQ(host.read, entries_.Files[index].PackedSize) << "entry " << index;
  }
}

TEST_P(DataPrefetch, PassedOverAndRepeatedEntries) {
  const auto started = Start();
  TDataPrefetch& prefetch = *started;
  CountingHost host;
  std::string written;
  // The entries before are dropped, the big one among them.
  ASSERT_EQ(Take(prefetch, 4, written, host), TPrefetchResult::Taken);
  EXPECT_EQ(written, contents_[4]);
  EXPECT_EQ(Take(prefetch, 4, written, host), TPrefetchResult::NotAvailable);
  EXPECT_EQ(written, "");
  EXPECT_EQ(Take(prefetch, 1, written, host), TPrefetchResult::NotAvailable);
}

TEST_P(DataPrefetch, DamagedDataIsLeftToTheDirectRead) {
  Damage(3);  // noticed after some of it went out: Failed
  Damage(1);  // noticed before anything went out: NotAvailable
  const auto started = Start();
  TDataPrefetch& prefetch = *started;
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

TEST_P(DataPrefetch, ACancelInTheMiddleEndsOnlyThatEntry) {
  const auto started = Start();
  TDataPrefetch& prefetch = *started;
  CountingHost cancelling;
  cancelling.cancelAfter = 100000;
  std::string written;
  EXPECT_THROW(Take(prefetch, 3, written, cancelling), EAbort);
  EXPECT_EQ(Take(prefetch, 3, written, cancelling), TPrefetchResult::NotAvailable);
  CountingHost host;
  ASSERT_EQ(Take(prefetch, 4, written, host), TPrefetchResult::Taken);
  EXPECT_EQ(written, contents_[4]);
}

// Stopped while the thread waits for room: it ends, lets go of the single file or slice, and
// nothing more is taken.
TEST_P(DataPrefetch, StopEndsTheThreadAndReleasesTheFile) {
  const auto started = Start();
  TDataPrefetch& prefetch = *started;
  Sleep(200);  // the thread fills the ring and waits
  prefetch.Stop();
  for (const std::string& file : SourceFiles())
    EXPECT_TRUE(DeleteFileA(file.c_str())) << file << ": " << GetLastError();
  CountingHost host;
  std::string written;
  EXPECT_EQ(Take(prefetch, 0, written, host), TPrefetchResult::NotAvailable);
}

TEST_P(DataPrefetch, AMissingSourceLeavesEverythingToTheDirectRead) {
  ASSERT_TRUE(DeleteFileA(SourceFiles()[0].c_str()));
  const auto started = Start();
  TDataPrefetch& prefetch = *started;
  CountingHost host;
  std::string written;
  EXPECT_EQ(Take(prefetch, 0, written, host), TPrefetchResult::NotAvailable);
  EXPECT_EQ(Take(prefetch, 4, written, host), TPrefetchResult::NotAvailable);
}

INSTANTIATE_TEST_SUITE_P(Layouts, DataPrefetch, testing::Values(Layout::SingleFile, Layout::Slices),
                         [](const testing::TestParamInfo<Layout>& info) {
                           return info.param == Layout::Slices ? "Slices" : "SingleFile";
                         });

// Out of slices only: what the thread does where a slice is not there or not a slice.
class SlicePrefetch : public DataPrefetch {};

// The layout the cases below rely on: the entries before the large one lie in SETUP.1, the large
// one runs from there through SETUP.4, where the last one follows it.
void ExpectSpread(const EntryLists& entries) {
  ASSERT_EQ(entries.FileLocations[2].LastDisk, 1);
  ASSERT_EQ(entries.FileLocations[3].FirstDisk, 1);
  ASSERT_EQ(entries.FileLocations[3].LastDisk, 4);
  ASSERT_EQ(entries.FileLocations[4].FirstDisk, 4);
}

// SETUP.2 is not in the folder (the installation will ask for the disk): the thread neither asks
// nor waits; it delivers what lies before, gives up the entry running into the missing slice,
// and leaves every later entry to the direct read, even those in slices that are there.
TEST_P(SlicePrefetch, AMissingSliceEndsTheDeliveryThere) {
  ASSERT_NO_FATAL_FAILURE(ExpectSpread(entries_));
  ASSERT_TRUE(DeleteFileA(Slice(2).c_str()));
  const auto prefetch = Start();
  CountingHost host;
  std::string written;
  for (size_t index = 0; index < 3; ++index) {
    ASSERT_EQ(Take(*prefetch, index, written, host), TPrefetchResult::Taken) << "entry " << index;
    EXPECT_EQ(written, contents_[index]) << "entry " << index;
  }
  const int64_t before = host.read;
  EXPECT_EQ(Take(*prefetch, 3, written, host), TPrefetchResult::Failed);
  EXPECT_EQ(Take(*prefetch, 4, written, host), TPrefetchResult::NotAvailable);
  EXPECT_EQ(written, "");
  // The gauge counted the part delivered of the entry given up; the caller puts it back.
  EXPECT_GT(host.read, before);
  EXPECT_LT(host.read, before + entries_.Files[3].PackedSize);
}

// A slice whose signature is damaged is checked as the direct read checks it: the entry running
// through it is left to the direct read, where the fault is reported; the slices after it serve.
TEST_P(SlicePrefetch, ADamagedSliceHeaderIsLeftToTheDirectRead) {
  ASSERT_NO_FATAL_FAILURE(ExpectSpread(entries_));
  std::string bytes = ReadTextFile(Slice(3));
  bytes[0] = 'X';
  WriteTextFile(Slice(3), bytes);
  const auto prefetch = Start();
  CountingHost host;
  std::string written;
  ASSERT_EQ(Take(*prefetch, 2, written, host), TPrefetchResult::Taken);
  EXPECT_EQ(Take(*prefetch, 3, written, host), TPrefetchResult::Failed);
  ASSERT_EQ(Take(*prefetch, 4, written, host), TPrefetchResult::Taken);
  EXPECT_EQ(written, contents_[4]);
}

// Also the size the header gives must be the slice's: nothing is read from a slice cut short,
// neither the data running on into it nor the data starting in it.
TEST_P(SlicePrefetch, ASliceCutShortIsLeftToTheDirectRead) {
  ASSERT_NO_FATAL_FAILURE(ExpectSpread(entries_));
  const std::string bytes = ReadTextFile(Slice(4));
  WriteTextFile(Slice(4), bytes.substr(0, bytes.size() - 1));
  const auto prefetch = Start();
  CountingHost host;
  std::string written;
  EXPECT_EQ(Take(*prefetch, 3, written, host), TPrefetchResult::Failed);
  EXPECT_EQ(Take(*prefetch, 4, written, host), TPrefetchResult::NotAvailable);
  EXPECT_EQ(written, "");
}

INSTANTIATE_TEST_SUITE_P(Layouts, SlicePrefetch, testing::Values(Layout::Slices),
                         [](const testing::TestParamInfo<Layout>&) { return std::string("Slices"); });

}  // namespace
