#include "compiler/verify.h"

#include <cstring>

#include "common/binfile.h"
#include "compiler/cp1252.h"
#include "startup/block.h"
#include "startup/winversion.h"

namespace fs = std::filesystem;

namespace {

constexpr char SliceSignature[8] = {'o', 'd', 's', 'k', 'a', '3', '2', 0x1A};
constexpr char FileDataSignature[4] = {'z', 'l', 'b', 0x1A};
constexpr uint32_t SliceHeaderBytes = 12;

struct Fault : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string SliceName(int disk) { return "SETUP." + std::to_string(disk); }

// The file data as the installer reads it: one slice open at a time, the next one opened when
// a file's data runs past the end of the current one.
class DataSource {
public:
  explicit DataSource(const SetupLocation& location, uint64_t filesOffset)
      : location_(location), filesOffset_(filesOffset) {}

  void Open(int disk) {
    disk_ = disk;
    if (location_.SingleFile) {
      if (!file_.IsOpen()) file_.Open(location_.DataFile.string(), BinaryFile::Mode::ReadShared);
      return;
    }
    const fs::path path = location_.SliceDir() / SliceName(disk);
    std::error_code error;
    if (!fs::is_regular_file(path, error)) throw Fault(SliceName(disk) + " is missing");
    file_.Open(path.string(), BinaryFile::Mode::ReadShared);
    char header[SliceHeaderBytes];
    if (file_.Read(header, sizeof header) != sizeof header || std::memcmp(header, SliceSignature, 8) != 0)
      throw Fault(SliceName(disk) + ": no slice signature");
    const auto* p = reinterpret_cast<const uint8_t*>(header + 8);
    const uint32_t total = p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
    if (total != file_.Size())
      throw Fault(SliceName(disk) + ": its header gives " + std::to_string(total) + " bytes, the file has " +
                  std::to_string(file_.Size()));
    if (disk > highestDisk_) highestDisk_ = disk;
  }

  // Position of the file data at a location's offset.
  void Seek(int32_t offset) { file_.Seek(filesOffset_ + static_cast<uint64_t>(offset)); }

  uint32_t Read(uint8_t* buffer, uint32_t count, int lastDisk) {
    uint32_t done = 0;
    while (done < count) {
      const uint32_t got = file_.Read(buffer + done, count - done);
      done += got;
      if (done == count) break;
      if (location_.SingleFile) throw Fault("the data runs past the end of the file");
      if (disk_ >= lastDisk) throw Fault("the data runs past the end of " + SliceName(disk_) + ", its last slice");
      Open(disk_ + 1);
    }
    return done;
  }

  int Disk() const { return disk_; }
  uint64_t Offset() const { return file_.Position() - filesOffset_; }
  uint64_t Size() const { return file_.Size(); }
  int HighestDisk() const { return highestDisk_; }

private:
  const SetupLocation& location_;
  uint64_t filesOffset_;
  BinaryFile file_;
  int disk_ = 0;
  int highestDisk_ = 0;
};

struct Extraction {
  DataSource* Source;
  int LastDisk;
  int64_t BytesLeft;
  uint32_t ExpectedSize;
  uint64_t Written = 0;
};

uint32_t ReadPacked(void* buffer, uint32_t capacity, void* context) {
  auto& x = *static_cast<Extraction*>(context);
  const auto count = static_cast<uint32_t>(std::min<int64_t>(capacity, x.BytesLeft));
  x.Source->Read(static_cast<uint8_t*>(buffer), count, x.LastDisk);
  x.BytesLeft -= count;
  return count;
}

uint32_t WritePlain(const void*, uint32_t count, void* context) {
  auto& x = *static_cast<Extraction*>(context);
  if (x.Written + count > x.ExpectedSize) throw Fault("decompresses to more than its file_size " + std::to_string(x.ExpectedSize));
  x.Written += count;
  return count;
}

void CheckFile(DataSource& source, const FileRecord& file, const FileLocationRecord& location, bool single) {
  if (location.StartOffset < 0 || location.FirstDisk < 1 || location.LastDisk < location.FirstDisk)
    throw Fault("impossible location");
  if (single && (location.FirstDisk != 1 || location.LastDisk != 1)) throw Fault("a single file has only disk 1");
  if (source.Disk() != location.FirstDisk) source.Open(location.FirstDisk);
  source.Seek(location.StartOffset);
  uint8_t marker[4];
  if (source.Read(marker, 4, location.FirstDisk) != 4 || std::memcmp(marker, FileDataSignature, 4) != 0)
    throw Fault("no file data signature at offset " + std::to_string(location.StartOffset));
  Extraction x{&source, location.LastDisk, file.PackedSize, file.FileSize};
  uint32_t checksum = 0;
  try {
    if (!InflateStream(ReadPacked, WritePlain, &x, checksum)) throw Fault("the decompressed data was refused");
  } catch (const EZlibDataError&) {
    throw Fault("damaged compressed data");
  } catch (const EZlibInternalError& error) {
    throw Fault(error.Code() == -5 ? "the compressed data ends before its stream does" : error.Message());
  }
  if (x.Written != file.FileSize)
    throw Fault("decompresses to " + std::to_string(x.Written) + " bytes, file_size is " + std::to_string(file.FileSize));
  if (checksum != file.DataChecksum) throw Fault("Adler-32 of the data differs from data_checksum");
  if (x.BytesLeft != 0) throw Fault("the compressed stream ends " + std::to_string(x.BytesLeft) + " bytes before packed_size");
  if (source.Disk() != location.LastDisk)
    throw Fault("ends in " + SliceName(source.Disk()) + ", its location says " + SliceName(location.LastDisk));
}

std::string FileName(size_t i, const FileRecord& file) {
  return "file " + std::to_string(i + 1) + " \"" + Cp1252ToUtf8(file.DestPath.Bytes()) + "\"";
}

// The engine's loader, run for each platform the setup is meant for at its lowest version.
void CheckEngineLoads(const SetupLocation& location, const DataHeader& header, VerifyReport& report) {
  const bool savedNT = IsNT, savedWin4 = IsWin4;
  const uint16_t savedVersion = WindowsVersion;
  for (const bool nt : {false, true}) {
    const auto min = static_cast<uint16_t>(header.Versions.MinWinVersion >> (nt ? 16 : 0));
    if (min == 0) continue;
    IsNT = nt;
    WindowsVersion = min;
    IsWin4 = min >= 0x0400;
    try {
      SetupData loaded;
      LoadSetupData(location.DataFile.string(), location.DataOffset, loaded);
    } catch (const EAbort&) {
      report.Faults.push_back(std::string("the engine's loader refused the setup data on ") + (nt ? "NT " : "Windows ") +
                              FormatWinVersion(min));
    } catch (const Exception& error) {
      report.Faults.push_back("the engine's loader failed: " + error.Message());
    }
  }
  IsNT = savedNT;
  WindowsVersion = savedVersion;
  IsWin4 = savedWin4;
}

}  // namespace

VerifyReport VerifySetup(const SetupLocation& location) {
  VerifyReport report;
  ReadBackSetup setup;
  try {
    setup = ReadSetupUnfiltered(location);
  } catch (const SetupReadError& error) {
    report.Faults.push_back(error.what());
    return report;
  }
  CheckEngineLoads(location, setup.Data.Header, report);
  const uint64_t filesOffset = location.SingleFile ? location.FilesOffset.value_or(setup.DataEnd) : 0;
  if (!location.SingleFile && setup.DataEnd != setup.FileSize)
    report.Faults.push_back(location.DataFile.string() + ": " + std::to_string(setup.FileSize - setup.DataEnd) +
                            " bytes after the setup data");
  if (location.SingleFile && filesOffset != setup.DataEnd)
    report.Faults.push_back("the file data offset " + std::to_string(filesOffset) + " is not where the setup data ends (" +
                            std::to_string(setup.DataEnd) + ")");

  const auto& files = setup.Data.Entries.Files;
  const auto& locations = setup.Data.Entries.FileLocations;
  DataSource source(location, filesOffset);
  // Where the data of the next file must begin: right after the previous one.
  int expectedDisk = 1;
  uint64_t expectedOffset = location.SingleFile ? 0 : SliceHeaderBytes;
  bool sound = true;
  try {
    source.Open(1);
  } catch (const std::exception& error) {
    report.Faults.push_back(error.what());
    return report;
  }
  for (size_t i = 0; i < files.size(); ++i) {
    const auto& l = locations[i];
    try {
      const bool continues = l.FirstDisk == expectedDisk && static_cast<uint64_t>(l.StartOffset) == expectedOffset;
      const bool nextSlice = !location.SingleFile && l.FirstDisk == expectedDisk + 1 && l.StartOffset == SliceHeaderBytes &&
                             expectedOffset + 4 > source.Size() && source.Disk() == expectedDisk;
      if (sound && !continues && !nextSlice)
        throw Fault("starts at " + SliceName(l.FirstDisk) + " offset " + std::to_string(l.StartOffset) +
                    ", the previous data ends at " + SliceName(expectedDisk) + " offset " + std::to_string(expectedOffset));
      CheckFile(source, files[i], l, location.SingleFile);
      expectedDisk = source.Disk();
      expectedOffset = source.Offset();
      sound = true;
      ++report.FilesChecked;
      report.BytesChecked += files[i].FileSize;
    } catch (const std::exception& error) {
      report.Faults.push_back(FileName(i, files[i]) + ": " + error.what());
      sound = false;  // the next file's start cannot be predicted
    }
  }
  if (sound) {
    try {
      if (source.Disk() != expectedDisk) source.Open(expectedDisk);
      if (expectedOffset + filesOffset != source.Size())
        report.Faults.push_back((location.SingleFile ? location.DataFile.filename().string() : SliceName(expectedDisk)) +
                                ": " + std::to_string(source.Size() - filesOffset - expectedOffset) +
                                " bytes after the last file's data");
    } catch (const std::exception& error) {
      report.Faults.push_back(error.what());
    }
  }
  report.SliceCount = location.SingleFile ? 0 : source.HighestDisk();
  if (!location.SingleFile) {
    std::error_code error;
    const int next = source.HighestDisk() + 1;
    if (fs::exists(location.SliceDir() / SliceName(next), error))
      report.Faults.push_back(SliceName(next) + " exists, but no file's data reaches it");
  }
  return report;
}
