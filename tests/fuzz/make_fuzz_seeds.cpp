// Writes small inputs for the fuzz targets into <corpus>/setupdata, <corpus>/block,
// <corpus>/slices and <corpus>/uninstlog.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "compiler/writer/block_writer.h"
#include "compiler/writer/setup_writer.h"
#include "compiler/writer/zlib_compressor.h"
#include "formats/slices/slice_writer.h"
#include "tests/fuzz/slices_fuzz_input.h"

namespace fs = std::filesystem;

namespace {

// Builds small, mostly well-formed inputs from which the fuzz targets can start, so that they get
// past the first format checks. Setup data and blocks come from the compiler's own writers. Slice
// seeds pack a file into a temporary folder, read the results back and encode them with the
// matching record as a SlicesFuzzInput. Uninstall logs are put together byte by byte. The main
// function takes the corpus directory and writes each seed under a fixed name, so a new run
// produces the same set of names.
SetupData Small(bool withEntries) {
  SetupData data;
  data.Header.AppTitle = "App";
  data.Header.DefaultAppDir = "{pf}\\App";
  data.Header.Versions = {0x04000400, 0};
  // The short form has a header but no license text and no entries.
  if (!withEntries) return data;
  // Shared by all entries below except the first run entry, which has its own range.
  const WinVersionRange any{0x04000400, 0};
  data.LicenseText = "License";
  EntryLists& e = data.Entries;
  e.Dirs.push_back({"{app}", any, 0});
  e.Files.push_back({"{app}\\a.txt", "", any, 0, 0, 0, 0, 5, 13, 0x05C801F0, 0, 0, 0, 0});
  // First disk 1, last disk 1, start offset 12.
  e.FileLocations.push_back({1, 1, 12});
  e.Icons.push_back({"{group}\\A", "{app}\\a.txt", "", "", "", any, 0, 0});
  e.IniEntries.push_back({"{win}\\a.ini", "S", "K", "V", any, 0x10});
  // The length 4 is needed: without it the string would end at the first zero byte and hold one
  // byte.
  e.Registry.push_back({"Software\\A", "V", std::string("\1\0\0\0", 4), any, 0x80000001, 3, 0});
  e.InstallDeletes.push_back({"{app}\\*.old", any, 0});
  e.UninstallDeletes.push_back({"{app}", any, 2});
  e.Runs.push_back({"{app}\\a.exe", "", "", {0x00000400, 0}, 1});  // not on NT
  e.UninstallRuns.push_back({"{app}\\a.exe", "/u", "", any, 0});
  return data;
}

// Reads in binary mode, so no byte is translated. A file that cannot be opened gives an empty
// string, not an error.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Copies what the writer recorded about a stored file; the caller still has to fill in the slices
// and, for the single-file layout, the files offset. The disk numbers must fit in a signed byte,
// which the at most three slices ensure.
SlicesFuzzInput InputFor(const StoredFileData& stored, uint8_t flags) {
  SlicesFuzzInput input;
  input.Flags = flags;
  input.FirstDisk = static_cast<int8_t>(stored.Location.FirstDisk);
  input.LastDisk = static_cast<int8_t>(stored.Location.LastDisk);
  input.StartOffset = stored.Location.StartOffset;
  input.PackedSize = stored.PackedSize;
  input.FileSize = stored.FileSize;
  input.DataChecksum = stored.DataChecksum;
  return input;
}

// One file through slices of diskSize bytes (at most three), as a fuzz_slices input; damageAt,
// when not npos, flips that byte of the slices' bytes as laid out in the input.
std::string SliceSeed(const std::string& contents, int level, uint32_t diskSize, size_t damageAt = std::string::npos) {
  const fs::path dir = fs::temp_directory_path() / "ob-fuzz-seeds-slices";
  // The folder name is fixed, so slices left by an interrupted run are cleared before new ones are
  // written.
  fs::remove_all(dir);
  fs::create_directories(dir);
  auto writer = FileDataWriter::Slices(dir.string(), diskSize);
  const StoredFileData stored = writer.AddFile(contents, level);
  writer.Finish();
  std::string slices[3];
  // Disk numbers start at 1 and the array at 0. Slices that were not written stay empty strings,
  // and a fourth would be left out.
  for (int n = 1; n <= writer.SliceCount() && n <= 3; ++n) slices[n - 1] = ReadFile(dir / SliceFileName(n));
  fs::remove_all(dir);
  SlicesFuzzInput input = InputFor(stored, SlicesFuzzInput::WriteOut);
  for (int i = 0; i < 3; ++i) input.Slices[i] = slices[i];
  std::string seed = input.Encode();
  // The record comes first in the seed, so skipping RecordSize leaves it intact and damages slice
  // bytes only. XOR with a nonzero value always changes the byte. The position must lie within the
  // seed.
  if (damageAt != std::string::npos) seed[SlicesFuzzInput::RecordSize + damageAt] ^= 0x55;
  return seed;
}

// The second of two files in the single-file layout behind a few bytes of stand-in setup data.
std::string SingleFileSeed() {
  const fs::path dir = fs::temp_directory_path() / "ob-fuzz-seeds-single";
  fs::remove_all(dir);
  fs::create_directories(dir);
  auto data = FileDataWriter::SingleFile((dir / "data").string());
  // The result is not needed; this file only puts data ahead of the second one, whose record is
  // used.
  data.AddFile("first", 9);
  const StoredFileData stored = data.AddFile("second file, second file, second file", 9);
  data.Finish();
  const SingleFileOffsets offsets = WriteSingleFile((dir / "single").string(), "MZ", "setup", (dir / "data").string());
  const std::string single = ReadFile(dir / "single");
  fs::remove_all(dir);
  SlicesFuzzInput input = InputFor(stored, SlicesFuzzInput::SingleFile);
  // The offset is kept less one in a single byte, which covers 1 to 256. The very short program
  // and setup parts keep it in that range.
  input.FilesOffsetLess1 = static_cast<uint8_t>(offsets.FilesOffset - 1);
  input.Slices[0] = single;
  return input.Encode();
}

// Text that compresses, long enough for its stream to cross two slice boundaries.
std::string Lines() {
  std::string text;
  // The changing numbers, 0 to 2093, keep the text from shrinking to almost nothing. It is 2840
  // bytes long before compression.
  for (int i = 0; i < 300; ++i) text += "line " + std::to_string(i * 7) + "\n";
  return text;
}

// An uninstall log file laid out as its format table says: magic, record count, the
// length-prefixed application name, the 0-terminated directory, the administrator byte, then
// each record's 15-byte head and its strings.
struct SeedRecord {
  uint8_t kind;
  uint32_t extra;
  std::vector<std::string> strings;
};

// Writes the lowest byte first, so 0x80000002 becomes 02 00 00 80. It overwrites in place, and out
// must already reach to at + 4.
void PutU32(std::string& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(value >> (8 * i));
}

std::string UninstallLogSeed(const std::string& name, const std::string& dir, const std::vector<SeedRecord>& records) {
  // The fixed head is 340 bytes and the first record follows directly. Zero filling supplies the
  // directory's terminator and the unused bytes.
  std::string file(340, '\0');
  file.replace(0, 8, std::string("u111-32\x1A", 8));
  PutU32(file, 8, static_cast<uint32_t>(records.size()));
  file[12] = static_cast<char>(name.size());
  // Replacing as many bytes as are put in keeps the later offsets in place. The name has room for
  // 63 bytes before the directory at 76, and the directory for 259 and its terminator before the
  // byte at 336.
  file.replace(13, name.size(), name);
  file.replace(76, dir.size(), dir);
  file[336] = 1;
  for (const SeedRecord& record : records) {
    std::string data;
    // An empty string still adds its terminator: {"", "S"} becomes three bytes, 00 53 00.
    for (const std::string& text : record.strings) data += text + '\0';
    std::string head(15, '\0');
    PutU32(head, 8, record.extra);
    head[12] = static_cast<char>(record.kind);
    // The length of the strings takes two bytes, low byte first, so a record's strings may total
    // at most 65535 bytes.
    head[13] = static_cast<char>(data.size() & 0xFF);
    head[14] = static_cast<char>(data.size() >> 8);
    file += head + data;
  }
  return file;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds <corpus directory>\n");
    return 2;
  }
  const std::string corpus = argv[1];
  const BlockOptions stored{false, 9}, packed{true, 9};
  WriteBytesToFile(corpus + "/setupdata/header-only", BuildSetupData(Small(false), {packed, true}));
  WriteBytesToFile(corpus + "/setupdata/every-kind-stored", BuildSetupData(Small(true), {stored, true}));
  WriteBytesToFile(corpus + "/setupdata/every-kind-packed", BuildSetupData(Small(true), {packed, true}));
  WriteBytesToFile(corpus + "/block/stored", MakeBlock("abc", stored));
  WriteBytesToFile(corpus + "/block/stored-empty", MakeBlock("", stored));
  WriteBytesToFile(corpus + "/block/packed", MakeBlock("hello hello hello hello", packed));
  // The second block lets the block target go round its loop again, from a packed block to a
  // stored one.
  WriteBytesToFile(corpus + "/block/two", MakeBlock("first", packed) + MakeBlock("second", stored));

  fs::create_directories(corpus + "/slices");
  const std::string lines = Lines();
  // Sized so that the stream needs three slices and fits in them. With 1000 bytes of header and
  // stream, each slice carries 333 + 1 = 334 after its own header: two hold 668, three hold 1002.
  // The level must match the one given to SliceSeed.
  const auto thirdOf = static_cast<uint32_t>(SliceHeaderSize + (FileDataHeaderSize + ZlibCompress(lines, 9).size()) / 3 + 1);
  WriteBytesToFile(corpus + "/slices/spanning", SliceSeed(lines, 9, thirdOf));
  // At level 0 nothing shrinks, and 250 bytes do not fit in two slices of 110.
  WriteBytesToFile(corpus + "/slices/spanning-stored", SliceSeed(std::string(250, 'x'), 0, 110));
  // The same slices as in "spanning", with one byte changed 40 bytes beyond a full slice size.
  WriteBytesToFile(corpus + "/slices/damaged", SliceSeed(lines, 9, thirdOf, thirdOf + 40));
  WriteBytesToFile(corpus + "/slices/empty-file", SliceSeed("", 9, 0));
  WriteBytesToFile(corpus + "/slices/single-file", SingleFileSeed());

  fs::create_directories(corpus + "/uninstlog");
  // Without records the file is just the 340-byte head with a count of 0.
  WriteBytesToFile(corpus + "/uninstlog/empty", UninstallLogSeed("App", "", {}));
  // Twelve records cover the kinds 0 to 9, with 1 and 2 appearing twice under different extra
  // values. Some strings are empty, so that adjoining terminators occur too.
  WriteBytesToFile(corpus + "/uninstlog/every-kind",
                   UninstallLogSeed("App", "C:\\App",
                                    {{1, 0x0D, {"C:\\App\\Cache"}},
                                     {1, 0x02, {"C:\\App"}},
                                     {6, 0x80000002, {"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\App_ob1"}},
                                     {2, 0x04, {"C:\\App\\f.ttf", "", "F (TrueType)", "f.ttf"}},
                                     {2, 0x19, {"C:\\App\\s.dll", "C:\\App\\ob-00001.tmp", "", ""}},
                                     {3, 0, {"App", "App"}},
                                     {4, 0, {"C:\\App\\a.ini", "S", "K"}},
                                     {5, 1, {"", "S"}},
                                     {7, 0x80000001, {"Software\\App", "V"}},
                                     {8, 0x80000001, {"Software\\App"}},
                                     {9, 0x80000001, {"Software\\App", "W"}},
                                     {0, 1, {"C:\\App\\a.exe", "/u", ""}}}));
  return 0;
}
