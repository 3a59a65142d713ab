/*
 * Packs file contents with the compiler's writer and reads them back by hand or with the startup
 * code, so both sides must agree on the format. A slice opens with 12 bytes, the magic and its own
 * size; each file's data is a 4-byte marker and a zlib stream, which may run on into later slices.
 * AddFile returns where the data lies, and Finish has to come before the output is read.
 * Single-file mode uses the same data without slice headers, placed behind the setup data.
 */
#include <gtest/gtest.h>

#include "compiler/writer/setup_writer.h"
#include "compiler/writer/zlib_compressor.h"
#include "formats/slices/slice_writer.h"
#include "startup/block.h"
#include "startup/setupdata.h"
#include "startup/winversion.h"
#include "tests/native/format_fixtures.h"

namespace {

const std::string SliceMagic = Bytes({'o', 'd', 's', 'k', 'a', '3', '2', 0x1A});
const std::string DataMarker = Bytes({'z', 'l', 'b', 0x1A});

// The size must be the plain size known beforehand, since the buffer is allocated from it. A
// failed inflate is recorded but does not stop the calling test.
std::string Inflate(const std::string& stream, size_t size) {
  std::string out(size, '\0');
  uint32_t checksum = 0;
  EXPECT_TRUE(InflateData(const_cast<char*>(stream.data()), static_cast<int32_t>(stream.size()), false,
                          out.data(), static_cast<int32_t>(size), false, checksum));
  return out;
}

TEST(SliceWriter, OneFileInOneSliceByteForByte) {
  ScratchDir dir;
  // With a disk size of 0 all the data here goes into one slice.
  auto writer = FileDataWriter::Slices(dir.Path(), 0);
  const StoredFileData stored = writer.AddFile("hello", 9);
  writer.Finish();

  const std::string slice = ReadWholeFile(dir.File("SETUP.1"));
  const std::string stream = ZlibStream("hello");  // the same level gives the same stream
  EXPECT_EQ(slice, SliceMagic + Le32(static_cast<uint32_t>(16 + stream.size())) + DataMarker + stream);
  // First disk, last disk and start offset. The offset counts from the start of the slice, so the
  // first file begins at 12, behind the header.
  EXPECT_EQ(stored.Location, (FileLocationRecord{1, 1, 12}));
  // PackedSize is the stream alone, without the 4-byte marker.
  EXPECT_EQ(stored.PackedSize, static_cast<int32_t>(stream.size()));
  EXPECT_EQ(stored.FileSize, 5u);
  EXPECT_EQ(stored.DataChecksum, Adler("hello"));
  EXPECT_EQ(writer.SliceCount(), 1);
}

// Three files through slices of 200 bytes: every slice is complete and at most the disk size,
// and each file's data, read from its location across the slices, inflates to its contents.
TEST(SliceWriter, DataContinuesAfterTheHeaderOfTheNextSlice) {
  ScratchDir dir;
  const uint32_t diskSize = 200;
  // Incompressible data keeps its size when packed, so it really spreads over several slices. The
  // empty file between the others checks that it gets a usable location too.
  const std::string contents[] = {Incompressible(150, 1), "", Incompressible(500, 2)};
  auto writer = FileDataWriter::Slices(dir.Path(), diskSize);
  std::vector<StoredFileData> stored;
  for (const std::string& c : contents) stored.push_back(writer.AddFile(c, 0));
  writer.Finish();

  std::vector<std::string> slices;
  for (int n = 1; n <= writer.SliceCount(); ++n) {
    const std::string slice = ReadWholeFile(dir.File("SETUP." + std::to_string(n)));
    EXPECT_EQ(slice.substr(0, 8), SliceMagic);
    EXPECT_EQ(slice.substr(8, 4), Le32(static_cast<uint32_t>(slice.size())));
    EXPECT_LE(slice.size(), diskSize);
    if (n < writer.SliceCount()) {
      EXPECT_EQ(slice.size(), diskSize) << n;
    }
    slices.push_back(slice);
  }
  for (size_t i = 0; i < stored.size(); ++i) {
    SCOPED_TRACE(i);
    const FileLocationRecord& at = stored[i].Location;
    // StartOffset already includes the header of the first slice; in later slices the header has
    // to be skipped.
    std::string data = slices[at.FirstDisk - 1].substr(at.StartOffset);
    for (int n = at.FirstDisk + 1; n <= at.LastDisk; ++n) data += slices[n - 1].substr(SliceHeaderSize);
    // There may be more than the file needs, because the data of the next file can follow in the
    // same slice.
    ASSERT_GE(data.size(), 4u + stored[i].PackedSize);
    EXPECT_EQ(data.substr(0, 4), DataMarker);
    EXPECT_EQ(Inflate(data.substr(4, stored[i].PackedSize), contents[i].size()), contents[i]);
    // The last disk is the one holding the last byte: nothing of the file lies beyond it.
    const size_t beforeLast = (at.LastDisk == at.FirstDisk) ? 0 : data.size() - (slices[at.LastDisk - 1].size() - SliceHeaderSize);
    EXPECT_GT(4u + stored[i].PackedSize, beforeLast);
  }
  EXPECT_EQ(stored[2].Location.LastDisk, writer.SliceCount());
}

// With fewer than 4 bytes left in a slice the next file starts in a new slice; with 4 or more
// its data header stays in the current one.
TEST(SliceWriter, DataHeaderIsNeverSplit) {
  const std::string first = Incompressible(60, 3);
  const size_t firstEnd = 12 + 4 + ZlibStream(first).size();  // level 9 stream size
  for (size_t room : {0, 1, 3, 4, 5}) {
    SCOPED_TRACE(room);
    ScratchDir dir;
    // The limit leaves exactly room bytes behind the first file.
    auto writer = FileDataWriter::Slices(dir.Path(), static_cast<uint32_t>(firstEnd + room));
    EXPECT_EQ(writer.AddFile(first, 9).Location, (FileLocationRecord{1, 1, 12}));
    const FileLocationRecord second = writer.AddFile("second", 9).Location;
    writer.Finish();
    if (room < 4) {
      EXPECT_EQ(second, (FileLocationRecord{2, 2, 12}));
      // The unused bytes are not padded: the slice ends where its data ends, below the limit.
      EXPECT_EQ(ReadWholeFile(dir.File("SETUP.1")).size(), firstEnd);
    } else {
      EXPECT_EQ(second.FirstDisk, 1);
      EXPECT_EQ(second.StartOffset, static_cast<int32_t>(firstEnd));
      // With room 4 the marker just fits and the whole stream lies in slice 2; with room 5 one
      // byte of the stream precedes it.
      EXPECT_EQ(second.LastDisk, 2);
    }
  }
}

// A further slice may be opened only when more data arrives. Opening it as soon as the current one
// is full would leave a disk without data.
TEST(SliceWriter, DataEndingAtTheSliceEndOpensNoFurtherSlice) {
  ScratchDir dir;
  const std::string contents = Incompressible(40, 4);
  const uint32_t exact = static_cast<uint32_t>(16 + ZlibStream(contents).size());
  auto writer = FileDataWriter::Slices(dir.Path(), exact);
  EXPECT_EQ(writer.AddFile(contents, 9).Location, (FileLocationRecord{1, 1, 12}));
  writer.Finish();
  EXPECT_EQ(writer.SliceCount(), 1);
  EXPECT_FALSE(std::filesystem::exists(dir.File("SETUP.2")));
}

TEST(SingleFileLayout, SetupDataThenFileDataWithOffsetsFromTheFilesOffset) {
  ScratchDir dir;
  auto data = FileDataWriter::SingleFile(dir.File("data.part"));
  const StoredFileData a = data.AddFile("first file", 9);
  const StoredFileData b = data.AddFile(Incompressible(70000, 5), 1);
  data.Finish();
  // Offsets start at 0 because the part file has no slice header.
  EXPECT_EQ(a.Location, (FileLocationRecord{1, 1, 0}));
  EXPECT_EQ(b.Location.StartOffset, 4 + a.PackedSize);

  SetupData setup;
  setup.Header.Versions = {0x04000400, 0};
  for (const StoredFileData* f : {&a, &b}) {
    FileRecord file;
    file.Versions = {0x04000400, 0};
    file.FileSize = f->FileSize;
    file.PackedSize = f->PackedSize;
    file.DataChecksum = f->DataChecksum;
    setup.Entries.Files.push_back(file);
    // Files and FileLocations run in parallel: the location at an index belongs to the file at
    // that index.
    setup.Entries.FileLocations.push_back(f->Location);
  }
  const std::string setupBytes = BuildSetupData(setup);
  const SingleFileOffsets offsets = WriteSingleFile(dir.File("single.exe"), "MZ stub", setupBytes, dir.File("data.part"));
  EXPECT_EQ(offsets.DataOffset, 7u);
  // The file data begins directly behind the stub's 7 bytes and the setup data.
  EXPECT_EQ(offsets.FilesOffset, 7u + setupBytes.size());

  const bool nt = IsNT;
  const uint16_t version = WindowsVersion;
  // Fixed values keep the load independent of the host system. Both are put back right after it,
  // before an assertion can leave the test.
  IsNT = true, WindowsVersion = 0x0400;
  SetupData loaded;
  LoadSetupData(dir.File("single.exe"), offsets.DataOffset, loaded);
  IsNT = nt, WindowsVersion = version;
  ASSERT_EQ(loaded.Entries.FileLocations.size(), 2u);

  const std::string single = ReadWholeFile(dir.File("single.exe"));
  const FileLocationRecord& at = loaded.Entries.FileLocations[1];
  // Stored offsets are relative to the file data, so FilesOffset must be added to find a position
  // in the finished program.
  const std::string fileData = single.substr(offsets.FilesOffset + at.StartOffset);
  EXPECT_EQ(fileData.substr(0, 4), DataMarker);
  EXPECT_EQ(Inflate(fileData.substr(4, b.PackedSize), b.FileSize), Incompressible(70000, 5));
}

TEST(ZlibCompressor, StreamsInChunksWithTheChecksumOfItsInput) {
  std::string plain;
  for (int i = 0; plain.size() < 250000; ++i) plain += std::to_string(i);
  std::string packed;
  size_t largestChunk = 0;
  ZlibCompressor compressor(6, [&](const void* data, size_t size) {
    packed.append(static_cast<const char*>(data), size);
    largestChunk = std::max(largestChunk, size);
  });
  // Pieces of 777 bytes make the input boundaries unrelated to the output chunks; min shortens the
  // last piece to what is left.
  for (size_t at = 0; at < plain.size(); at += 777) compressor.Write(plain.data() + at, std::min<size_t>(777, plain.size() - at));
  // Compressed data may still be held back until Finish, so the stream and its sizes are compared
  // only afterwards.
  compressor.Finish();
  EXPECT_EQ(Inflate(packed, plain.size()), plain);
  EXPECT_EQ(compressor.PlainChecksum(), Adler(plain));
  EXPECT_EQ(compressor.PlainSize(), plain.size());
  EXPECT_EQ(compressor.PackedSize(), packed.size());
  EXPECT_LE(largestChunk, 65536u);
  // zlib's levels end at 9.
  EXPECT_THROW(ZlibCompressor(10, [](const void*, size_t) {}), std::invalid_argument);
}

TEST(SetupWriter, RefusesFilesWithoutTheirLocations) {
  SetupData data;
  data.Entries.Files.resize(2);
  data.Entries.FileLocations.resize(1);
  // Two files with one location would leave a file without a place, so nothing may be built from
  // them.
  EXPECT_THROW(BuildSetupData(data), std::invalid_argument);
}

}  // namespace
