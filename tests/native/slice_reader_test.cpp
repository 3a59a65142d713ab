// The slice reader against data from the format writer, and against slices written by hand from
// the format table, with a host that records what the reader asks of the installer's side.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <numeric>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "compiler/writer/zlib_compressor.h"
#include "formats/slices/slice_reader.h"
#include "formats/slices/slice_writer.h"
#include "startup/block.h"
#include "tests/native/format_fixtures.h"

namespace {

// The gauge starts away from zero, so a reader that reset it to 0 instead of putting back the mark
// would fail the checks.
constexpr int64_t GaugeStart = 5000;
const std::string SourceCorruptedText = "Die Quelldatei ist fehlerhaft";

// Serves the slices of one directory and records every call.
class RecordingHost : public FileDataHost {
public:
  // Only a reference to the directory is kept, so the ScratchDir must outlive the host.
  explicit RecordingHost(const ScratchDir& dir) : dir_(dir) {}

  // The number is recorded before the abort, so a refused request still shows in asked. The first
  // slice of a location never comes through here when Extract is used, because Extract opens that
  // one itself.
  std::string FindSliceFile(int32_t disk) override {
    asked.push_back(disk);
    if (abortInFind) throw EAbort();
    return dir_.File(SliceFileName(disk));
  }
  // The gauge moves before the abort is thrown. A cancel therefore leaves it changed, and only a
  // call of RestoreProgress by the reader can bring it back to GaugeStart.
  void DataRead(uint32_t count) override {
    reads.push_back(count);
    gauge += count;
    if (abortInDataRead) throw EAbort();
  }
  int64_t ProgressMark() override { return gauge; }
  void RestoreProgress(int64_t mark) override {
    restoredTo.push_back(mark);
    gauge = mark;
  }

  // The 64-bit start value makes the sum 64-bit as well; a plain 0 would add up in int.
  int64_t ReadTotal() const { return std::accumulate(reads.begin(), reads.end(), int64_t{0}); }

  std::vector<int32_t> asked;
  std::vector<uint32_t> reads;
  // Keeps the marks in order of the calls, so the tests can tell one restore from none or from
  // several. The gauge value alone would not show a second, needless restore.
  std::vector<int64_t> restoredTo;
  int64_t gauge = GaugeStart;
  bool abortInFind = false;
  bool abortInDataRead = false;

private:
  const ScratchDir& dir_;
};

// Takes over sizes and checksum only. The location stays apart, since ExtractFileData gets it as
// an argument of its own and the damage cases alter the two independently.
FileRecord RecordOf(const StoredFileData& stored) {
  FileRecord file;
  file.FileSize = stored.FileSize;
  file.PackedSize = stored.PackedSize;
  file.DataChecksum = stored.DataChecksum;
  return file;
}

// Extracts as the installer does: the source opened at the location's first slice (or the
// single file named), the contents written to a file whose bytes are returned.
std::string Extract(const ScratchDir& dir, const FileRecord& file, const FileLocationRecord& at, RecordingHost& host,
                    int32_t filesOffset = 0, const std::string& singleFile = "") {
  SourceFile source;
  // A filesOffset of 0 means slices, and singleFile is then ignored; any other value opens the
  // named file instead.
  source.Open(dir.File(filesOffset != 0 ? singleFile : SliceFileName(at.FirstDisk)));
  {
    // The inner block ends the life of dest before the same path is read back below. If
    // ExtractFileData throws, the exception leaves from here and no contents are returned.
    BinaryFile dest(dir.File("out"), BinaryFile::Mode::Create);
    ExtractFileData(file, at, filesOffset, source, &dest, host);
  }
  return ReadWholeFile(dir.File("out"));
}

// Overwrites in place and keeps the length as long as the patch ends within the file; a longer
// patch would make the file grow. A start beyond the end throws std::out_of_range.
void PatchFile(const std::string& path, size_t at, std::string_view bytes) {
  std::string contents = ReadWholeFile(path);
  contents.replace(at, bytes.size(), bytes);
  WriteWholeFile(path, contents);
}

// XOR with FF inverts all eight bits, so the byte differs from before whatever it was. The at()
// call throws if the offset lies outside the file, so a wrong offset cannot pass as damage.
void FlipByte(const std::string& path, size_t at) {
  const std::string contents = ReadWholeFile(path);
  PatchFile(path, at, std::string(1, static_cast<char>(contents.at(at) ^ 0xFF)));
}

// A size above the present one would lengthen the file with zero bytes, so callers must pass a
// smaller one.
void CutTo(const std::string& path, size_t size) { std::filesystem::resize_file(path, size); }

// One incompressible file stored through slices of 200 bytes: its data runs from SETUP.1 through
// SETUP.2 into SETUP.3.
struct SpanningSlices {
  // With 12 bytes of header a slice of 200 holds 188 bytes of data. Two slices take 376, less than
  // the 450 bytes of contents, so a third is needed.
  ScratchDir dir;
  std::string contents = Incompressible(450, 7);
  FileRecord file;
  FileLocationRecord location;

  SpanningSlices() {
    // Level 0 stores the contents uncompressed. Finish comes before any slice is patched or read,
    // and the record and location are kept as members so that a damage case can falsify them as
    // well as the files.
    auto writer = FileDataWriter::Slices(dir.Path(), 200);
    const StoredFileData stored = writer.AddFile(contents, 0);
    writer.Finish();
    file = RecordOf(stored);
    location = stored.Location;
  }
  std::string Slice(int32_t disk) const { return dir.File(SliceFileName(disk)); }
};

// Extract opens SETUP.1, so the host is asked for slices 2 and 3 only, in that order. The start
// offset 12 is the first byte behind the slice header.
TEST(SliceReader, DataSpanningThreeSlicesIsReadWhole) {
  SpanningSlices s;
  ASSERT_EQ(s.location, (FileLocationRecord{1, 3, 12}));
  RecordingHost host(s.dir);
  EXPECT_EQ(Extract(s.dir, s.file, s.location, host), s.contents);
  EXPECT_EQ(host.asked, (std::vector<int32_t>{2, 3}));
  // One block of input, one gauge step, although it came from three slices.
  EXPECT_EQ(host.reads, (std::vector<uint32_t>{static_cast<uint32_t>(s.file.PackedSize)}));
  EXPECT_TRUE(host.restoredTo.empty());
  // Progress counts packed bytes, not the size of the contents, and leaves out the four signature
  // bytes before the stream.
  EXPECT_EQ(host.gauge, GaugeStart + s.file.PackedSize);
}

// A reader may keep a slice open for the next file in it: that file's data is read without the
// header again, but a slice opened afresh, here after the data ran on into it, has its header
// checked again.
TEST(SliceReader, TheHeaderIsCheckedOnceForEachOpeningOfASlice) {
  ScratchDir dir;
  auto writer = FileDataWriter::Slices(dir.Path(), 200);
  const StoredFileData spanning = writer.AddFile(Incompressible(450, 7), 0);
  const StoredFileData next = writer.AddFile("next", 0);
  writer.Finish();
  ASSERT_EQ(spanning.Location.LastDisk, 3);
  // The second file has to begin in the slice where the first one ends, or the open source could
  // not serve both.
  ASSERT_EQ(next.Location.FirstDisk, 3);

  RecordingHost host(dir);
  SourceFile source;
  source.Open(dir.File(SliceFileName(1)));
  // Without a destination the data is still read through to its end, which leaves source on
  // SETUP.3.
  ExtractFileData(RecordOf(spanning), spanning.Location, 0, source, nullptr, host);
  ASSERT_TRUE(source.HeaderChecked);  // SETUP.3, opened by the reader
  // Spoils the first signature byte while the slice is open. The next extraction succeeds only if
  // the reader relies on HeaderChecked and does not read the header a second time.
  PatchFile(dir.File(SliceFileName(3)), 0, "X");
  BinaryFile dest(dir.File("out"), BinaryFile::Mode::Create);
  ExtractFileData(RecordOf(next), next.Location, 0, source, &dest, host);
  dest.Close();
  EXPECT_EQ(ReadWholeFile(dir.File("out")), "next");

  // Opening clears HeaderChecked even for the same path, so the spoiled signature is now found.
  source.Open(dir.File(SliceFileName(3)));
  EXPECT_FALSE(source.HeaderChecked);
  EXPECT_THROW(ExtractFileData(RecordOf(next), next.Location, 0, source, nullptr, host), ESourceCorrupted);
}

// The slice size is computed to fit the header, the data signature and the compressed stream to
// the byte. A reader that moved on as soon as a slice was used up, without looking whether data is
// left, would ask for SETUP.2 here.
TEST(SliceReader, DataEndingAtTheEndOfASliceDoesNotAskForTheNext) {
  ScratchDir dir;
  const std::string first = Incompressible(40, 4);
  const auto exact = static_cast<uint32_t>(SliceHeaderSize + FileDataHeaderSize + ZlibCompress(first, 9).size());
  auto writer = FileDataWriter::Slices(dir.Path(), exact);
  const StoredFileData stored = writer.AddFile(first, 9);
  ASSERT_EQ(writer.AddFile("second", 9).Location.FirstDisk, 2);  // so a SETUP.2 is there to be asked for
  writer.Finish();
  ASSERT_EQ(stored.Location, (FileLocationRecord{1, 1, 12}));

  RecordingHost host(dir);
  EXPECT_EQ(Extract(dir, RecordOf(stored), stored.Location, host), first);
  EXPECT_TRUE(host.asked.empty());
  EXPECT_EQ(host.ReadTotal(), stored.PackedSize);
}

// A zlib stream has a header and a checksum even when its contents are empty, so the bytes read
// are compared with PackedSize and not with zero.
TEST(SliceReader, EmptyFileGivesAnEmptyDestination) {
  ScratchDir dir;
  auto writer = FileDataWriter::Slices(dir.Path(), 0);
  const StoredFileData stored = writer.AddFile("", 9);
  writer.Finish();
  RecordingHost host(dir);
  EXPECT_EQ(Extract(dir, RecordOf(stored), stored.Location, host), "");
  EXPECT_EQ(host.ReadTotal(), stored.PackedSize);
  EXPECT_TRUE(host.restoredTo.empty());
}

// Several blocks of input out of the single file, at offsets counted from its file data; running
// past its end is damage, with no slice to continue in.
TEST(SliceReader, SingleFileWithFilesOffset) {
  ScratchDir dir;
  const std::string big = Incompressible(150000, 5);
  auto data = FileDataWriter::SingleFile(dir.File("data.part"));
  // A file in front gives the second one a start offset above zero within the file data, so the
  // test also shows that filesOffset and StartOffset are added.
  data.AddFile("first file", 9);
  const StoredFileData stored = data.AddFile(big, 1);
  data.Finish();
  const SingleFileOffsets offsets = WriteSingleFile(dir.File("single.exe"), "MZ stub", "setup data", dir.File("data.part"));
  const auto filesOffset = static_cast<int32_t>(offsets.FilesOffset);

  RecordingHost host(dir);
  EXPECT_EQ(Extract(dir, RecordOf(stored), stored.Location, host, filesOffset, "single.exe"), big);
  EXPECT_TRUE(host.asked.empty());
  EXPECT_EQ(host.ReadTotal(), stored.PackedSize);
  // Division rounded up: a stream of two and a half buffers takes three reads, the last one partly
  // filled.
  EXPECT_EQ(host.reads.size(), (static_cast<size_t>(stored.PackedSize) + InflateBufferSize - 1) / InflateBufferSize);

  // The big file's data was added last and runs to the end, so one missing byte is enough to cut
  // it.
  CutTo(dir.File("single.exe"), std::filesystem::file_size(dir.File("single.exe")) - 1);
  RecordingHost cut(dir);
  try {
    Extract(dir, RecordOf(stored), stored.Location, cut, filesOffset, "single.exe");
    ADD_FAILURE() << "a cut single file was read";
  } catch (const ESourceCorrupted& error) {
    EXPECT_EQ(error.Message(), SourceCorruptedText);
  }
  EXPECT_TRUE(cut.asked.empty());
  // Earlier blocks had already moved the gauge when the end was met, so this value proves a
  // restore.
  EXPECT_EQ(cut.gauge, GaugeStart);
}

TEST(SliceReader, DamageIsReportedAsCorruptSourceWithTheGaugeBackAtItsMark) {
  // A slice starts with 8 signature bytes and a 4-byte size at offset 8, so 201 there contradicts
  // the real 200. The data signature fills offsets 12 to 15, and flipping 15 spoils its last byte.
  // Wrong checksums and sizes show only after the whole stream is read, hence {2, 3}; a bad record
  // or location fails before another slice is asked for.
  struct Case {
    const char* name;
    std::function<void(SpanningSlices&)> damage;
    std::vector<int32_t> asked;  // the slices the host is asked for before the damage shows
  } cases[] = {
      {"SETUP.1's header gives one byte more than the file has",
       [](SpanningSlices& s) { PatchFile(s.Slice(1), 8, Le32(201)); }, {}},
      {"data signature wrong", [](SpanningSlices& s) { FlipByte(s.Slice(1), 15); }, {}},
      {"a byte of the stream flipped in SETUP.2", [](SpanningSlices& s) { FlipByte(s.Slice(2), 100); }, {2, 3}},
      {"Adler-32 differs from the record", [](SpanningSlices& s) { s.file.DataChecksum ^= 1; }, {2, 3}},
      {"the record's size is one byte more", [](SpanningSlices& s) { s.file.FileSize += 1; }, {2, 3}},
      {"the record's size is one byte less", [](SpanningSlices& s) { s.file.FileSize -= 1; }, {2, 3}},
      {"the record's size is 2 GiB or more", [](SpanningSlices& s) { s.file.FileSize = 0x80000000u + 450; }, {2, 3}},
      {"LastDisk 1 while the data runs on", [](SpanningSlices& s) { s.location.LastDisk = 1; }, {}},
      {"LastDisk before FirstDisk", [](SpanningSlices& s) { s.location.LastDisk = 0; }, {}},
      {"SETUP.2 one byte shorter than its header says",
       [](SpanningSlices& s) { CutTo(s.Slice(2), 199); }, {2}},
      {"SETUP.3 without its signature", [](SpanningSlices& s) { FlipByte(s.Slice(3), 0); }, {2, 3}},
      {"the last slice ends before the data",
       [](SpanningSlices& s) {
         // The header is patched to the new length so that its check passes. The slice then has 38
         // bytes of data, fewer than are left, and LastDisk allows no further slice.
         CutTo(s.Slice(3), 50);
         PatchFile(s.Slice(3), 8, Le32(50));
       },
       {2, 3}},
      {"negative packed size", [](SpanningSlices& s) { s.file.PackedSize = -1; }, {}},
      {"start offset before the file", [](SpanningSlices& s) { s.location.StartOffset = -12; }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh slices for this case, damaged before the host and the reader see them, so one damage
    // cannot hide another.
    SpanningSlices s;
    c.damage(s);
    RecordingHost host(s.dir);
    try {
      Extract(s.dir, s.file, s.location, host);
      // ADD_FAILURE lets the loop go on; FAIL would leave the test and skip the remaining cases.
      ADD_FAILURE() << "damaged data was read";
    } catch (const ESourceCorrupted& error) {
      EXPECT_EQ(error.Message(), SourceCorruptedText);
      // The message is the same for all damage, so the reason is what tells the causes apart.
      EXPECT_FALSE(error.Reason().empty());
    }
    EXPECT_EQ(host.asked, c.asked);
    EXPECT_EQ(host.gauge, GaugeStart);
    // Damage found before the first DataRead has moved nothing, and the test leaves open whether a
    // restore is called. After a read exactly one is required.
    if (!host.reads.empty()) {
      EXPECT_EQ(host.restoredTo, std::vector<int64_t>{GaugeStart});
    }
  }
}

// The host's own errors, missing files and a stream cut short are not damage to report as such:
// they pass unchanged, and the gauge is still put back.
TEST(SliceReader, OtherErrorsPassThroughWithTheGaugeBackAtItsMark) {
  struct Case {
    const char* name;
    // Gets the host too, since some of these errors come from its side and not from the files.
    std::function<void(SpanningSlices&, RecordingHost&)> arrange;
    std::function<bool(const std::exception&)> expected;
  } cases[] = {
      {"the user gives up when asked for SETUP.2",
       [](SpanningSlices&, RecordingHost& host) { host.abortInFind = true; },
       [](const std::exception& e) { return typeid(e) == typeid(EAbort); }},
      {"cancel while reading", [](SpanningSlices&, RecordingHost& host) { host.abortInDataRead = true; },
       [](const std::exception& e) { return typeid(e) == typeid(EAbort); }},
      {"SETUP.2 cannot be opened",
       [](SpanningSlices& s, RecordingHost&) { std::filesystem::remove(s.Slice(2)); },
       [](const std::exception& e) { return typeid(e) == typeid(EInOutError); }},
      {"packed size ends before the stream", [](SpanningSlices& s, RecordingHost&) { s.file.PackedSize -= 10; },
       [](const std::exception& e) {
         // Code -5 is zlib's Z_BUF_ERROR: the input ran out before the end of the stream. The
         // typeid comparisons in the other cases demand the exact class, so an error wrapped in or
         // turned into another type fails.
         const auto* zlib = dynamic_cast<const EZlibInternalError*>(&e);
         return zlib && zlib->Code() == -5;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpanningSlices s;
    RecordingHost host(s.dir);
    c.arrange(s, host);
    try {
      Extract(s.dir, s.file, s.location, host);
      ADD_FAILURE() << "no error";
    } catch (const std::exception& error) {
      EXPECT_TRUE(c.expected(error)) << typeid(error).name() << ": " << error.what();
    }
    EXPECT_EQ(host.gauge, GaugeStart);
    // One restore is required here even if no read was reported: when the host aborts on SETUP.2,
    // the first block is not yet complete and DataRead has not been called.
    EXPECT_EQ(host.restoredTo, std::vector<int64_t>{GaugeStart});
  }
}

// A slice written from the format table alone, with zlib's own stream: the reader does not merely
// agree with the writer.
TEST(SliceFormat, ReaderTakesASliceWrittenByHand) {
  ScratchDir dir;
  const std::string plain = "hello, slices";
  const std::string data = Bytes({'z', 'l', 'b', 0x1A}) + ZlibStream(plain);
  WriteWholeFile(dir.File("SETUP.1"),
                 Bytes({'o', 'd', 's', 'k', 'a', '3', '2', 0x1A}) + Le32(static_cast<uint32_t>(12 + data.size())) + data);
  FileRecord file;
  file.FileSize = static_cast<uint32_t>(plain.size());
  // PackedSize counts the zlib stream alone, without the four signature bytes, while the size in
  // the slice header covers the whole file.
  file.PackedSize = static_cast<int32_t>(data.size() - 4);
  file.DataChecksum = Adler(plain);
  RecordingHost host(dir);
  EXPECT_EQ(Extract(dir, file, FileLocationRecord{1, 1, 12}, host), plain);
}

// The stated size must match exactly: one byte too many and one too few are both refused, and so
// is a file that ends inside the header.
TEST(SliceFormat, HeaderNeedsTheSignatureAndTheFileSize) {
  const std::string magic = Bytes({'o', 'd', 's', 'k', 'a', '3', '2', 0x1A});
  const std::string body(987, 'x');  // 12 + 987 = 999 bytes
  struct Case {
    const char* name;
    std::string bytes;
    bool valid;
  } cases[] = {
      {"999 bytes, header says 999", magic + Le32(999) + body, true},
      {"999 bytes, header says 1000", magic + Le32(1000) + body, false},
      {"999 bytes, header says 998", magic + Le32(998) + body, false},
      {"signature ends in 1B", magic.substr(0, 7) + "\x1B" + Le32(999) + body, false},
      {"signature only", magic, false},
      {"shorter than the signature", magic.substr(0, 5), false},
      {"empty", "", false},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteWholeFile(dir.File("SETUP.2"), c.bytes);
    BinaryFile file(dir.File("SETUP.2"), BinaryFile::Mode::ReadShared);
    if (c.valid) {
      EXPECT_NO_THROW(ReadSliceHeader(file, 2));
      // Eight signature bytes and four of size are consumed, which leaves the file at the first
      // byte of data.
      EXPECT_EQ(file.Position(), 12u);
    } else {
      try {
        ReadSliceHeader(file, 2);
        ADD_FAILURE() << "accepted";
      } catch (const ESourceCorrupted& error) {
        EXPECT_EQ(error.Message(), SourceCorruptedText);
        // Searching backwards from position 0 can match only at the start, so this tests a prefix.
        // The name comes from the slice number passed in, not from the path.
        EXPECT_EQ(error.Reason().rfind("SETUP.2: ", 0), 0u) << error.Reason();
      }
    }
  }
}

}  // namespace
