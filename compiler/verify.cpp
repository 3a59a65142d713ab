#include "compiler/verify.h"

#include <algorithm>

#include "common/binfile.h"
#include "compiler/cp1252.h"
#include "compiler/engine_messages.h"
#include "formats/slices/slice_format.h"
#include "formats/slices/slice_reader.h"
#include "startup/block.h"
#include "startup/winversion.h"

namespace fs = std::filesystem;

namespace {

struct Fault : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct MissingSlice : Fault {
  using Fault::Fault;
};

constexpr char CopyAgainHint[] =
    "the data was changed or comes from another build: copy the build's output folder anew, or build again";
constexpr char MissingSliceHint[] = "copy every slice the build wrote (SETUP.1 to the last) into the folder of SETUP.0";

// The installer's side of reading file data, for checking: the slices lie beside the setup data,
// a missing one is a fault, nothing is shown, and the compressed bytes read are counted.
class VerifyHost : public FileDataHost {
public:
  explicit VerifyHost(fs::path sliceDir) : sliceDir_(std::move(sliceDir)) {}

  std::string FindSliceFile(int32_t disk) override {
    const fs::path path = sliceDir_ / SliceFileName(disk);
    std::error_code error;
    if (!fs::is_regular_file(path, error)) throw MissingSlice(SliceFileName(disk) + " is missing");
    disk_ = disk;
    highestDisk_ = std::max(highestDisk_, disk);
    return path.string();
  }
  void DataRead(uint32_t count) override { bytesRead_ += count; }
  int64_t ProgressMark() override { return 0; }
  void RestoreProgress(int64_t) override {}

  int32_t Disk() const { return disk_; }  // the slice found last: the one being read
  int32_t HighestDisk() const { return highestDisk_; }
  int64_t BytesRead() const { return bytesRead_; }

private:
  fs::path sliceDir_;
  int32_t disk_ = 0;
  int32_t highestDisk_ = 0;
  int64_t bytesRead_ = 0;
};

// Where the data read so far ends; Offset counts as a location's StartOffset does.
struct DataEnd {
  int32_t Disk = 1;
  uint64_t Offset = 0;
  uint64_t FileSize = 0;  // of the slice (or single file) it ends in
};

// The file data as the installer reads it: the source is opened afresh for each file.
struct DataReader {
  const SetupLocation& Location;
  int32_t FilesOffset;  // single file: where its file data starts; 0 for slices
  VerifyHost Host;
  SourceFile Source;

  void Open(int32_t disk) {
    Source.Open(Location.SingleFile ? Location.DataFile.string() : Host.FindSliceFile(disk));
  }
  DataEnd End() const {
    return {Location.SingleFile ? 1 : Host.Disk(), Source.File.Position() - static_cast<uint32_t>(FilesOffset),
            Source.File.Size()};
  }
};

// A fault in the words of a tool: the reader's reason, not the installer's message.
std::string Describe(const std::exception& error) { return EngineErrorText(error); }

// Whether data at this location starts where the previous data ends: right after it, or at the
// start of the next slice when the previous one had no room left for a data header.
bool Follows(const FileLocationRecord& l, const DataEnd& end, bool single) {
  if (l.FirstDisk == end.Disk && l.StartOffset >= 0 && static_cast<uint64_t>(l.StartOffset) == end.Offset) return true;
  return !single && l.FirstDisk == end.Disk + 1 && l.StartOffset == static_cast<int32_t>(SliceHeaderSize) &&
         end.Offset + FileDataHeaderSize > end.FileSize;
}

// Extracts one file as the installer does, without writing it, and checks what the installer
// takes on trust: a possible location, the whole packed size used, the data ending in the slice
// its location names. Returns where the data ends.
DataEnd CheckFile(DataReader& reader, const FileRecord& file, const FileLocationRecord& location) {
  if (location.StartOffset < 0 || location.FirstDisk < 1 || location.LastDisk < location.FirstDisk)
    throw Fault("impossible location");
  if (reader.Location.SingleFile && (location.FirstDisk != 1 || location.LastDisk != 1))
    throw Fault("a single file has only disk 1");
  reader.Open(location.FirstDisk);
  const int64_t readBefore = reader.Host.BytesRead();
  ExtractFileData(file, location, reader.FilesOffset, reader.Source, nullptr, reader.Host);
  const int64_t left = file.PackedSize - (reader.Host.BytesRead() - readBefore);
  if (left != 0) throw Fault("the compressed stream ends " + std::to_string(left) + " bytes before packed_size");
  const DataEnd end = reader.End();
  if (end.Disk != location.LastDisk)
    throw Fault("ends in " + SliceFileName(end.Disk) + ", its location says " + SliceFileName(location.LastDisk));
  return end;
}

// What to do about a file's fault.
std::string HintFor(const std::exception& error) {
  if (dynamic_cast<const MissingSlice*>(&error)) return MissingSliceHint;
  if (dynamic_cast<const EInOutError*>(&error)) return "check that the setup's files can be read";
  return CopyAgainHint;
}

// Files failing for one reason give one fault: the first file named, the others counted.
class FileFaults {
public:
  void Add(const std::string& file, const std::exception& error) {
    const std::string reason = Describe(error);
    for (auto& group : groups_) {
      if (group.Reason != reason) continue;
      ++group.More;
      group.Last = file;
      return;
    }
    groups_.push_back({reason, HintFor(error), file, file, 0});
  }
  void Report(std::vector<VerifyFault>& faults) const {
    for (const auto& group : groups_) {
      std::string message = group.First + ": " + group.Reason;
      if (group.More)
        message += " (and " + std::to_string(group.More) + " more file" + (group.More > 1 ? "s" : "") +
                   " for the same reason, up to " + group.Last + ")";
      faults.push_back({message, group.Hint});
    }
  }

private:
  struct Group {
    std::string Reason, Hint, First, Last;
    size_t More;
  };
  std::vector<Group> groups_;
};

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
      report.Faults.push_back({std::string("the engine's loader refused the setup data on ") + (nt ? "NT " : "Windows ") +
                                   FormatWinVersion(min),
                               "the installer would stop there with its message: check the manifest's minimum "
                               "Windows versions"});
    } catch (const Exception& error) {
      report.Faults.push_back({"the engine's loader failed: " + EngineErrorText(error),
                               "the setup data is damaged or was written by another version of ombrel: build again"});
    }
  }
  IsNT = savedNT;
  WindowsVersion = savedVersion;
  IsWin4 = savedWin4;
}

// The entry the installation writes as unins###.exe. Without it, a setup that registers itself
// for removal would point the Uninstall key at a program that is not there.
void NoteUninstaller(const SetupData& data, VerifyReport& report) {
  const auto& files = data.Entries.Files;
  const auto it = std::find_if(files.begin(), files.end(),
                               [](const FileRecord& file) { return file.FileFlags & ffIsUninstaller; });
  if (it != files.end()) {
    report.UninstallerFile = static_cast<size_t>(it - files.begin()) + 1;
    report.UninstallerSize = it->FileSize;
  } else if (data.Header.Flags & hfWithUninstall) {
    report.Faults.push_back({"the setup can be uninstalled (with_uninstall), but no file entry is the uninstaller",
                             "build again with an uninstaller (--uninstaller FILE), or set with_uninstall = false"});
  }
}

}  // namespace

VerifyReport VerifySetup(const SetupLocation& location) {
  VerifyReport report;
  ReadBackSetup setup;
  try {
    setup = ReadSetupUnfiltered(location);
  } catch (const SetupReadError& error) {
    std::string hint = MissingSetupHint(location);
    if (hint.empty()) hint = CopyAgainHint;
    report.Faults.push_back({error.what(), hint});
    return report;
  }
  CheckEngineLoads(location, setup.Data.Header, report);
  NoteUninstaller(setup.Data, report);
  const uint64_t filesOffset = location.SingleFile ? location.FilesOffset.value_or(setup.DataEnd) : 0;
  if (!location.SingleFile && setup.DataEnd != setup.FileSize)
    report.Faults.push_back({location.DataFile.string() + ": " + std::to_string(setup.FileSize - setup.DataEnd) +
                                 " bytes after the setup data",
                             CopyAgainHint});
  // Every file's data would be read from the wrong place: one cause, one fault.
  if (location.SingleFile && filesOffset != setup.DataEnd) {
    report.Faults.push_back({"the file data offset " + std::to_string(filesOffset) +
                                 " is not where the setup data ends (" + std::to_string(setup.DataEnd) + ")",
                             "give --offsets the two numbers the build printed after /SL"});
    return report;
  }

  // The engine takes a files offset of 0 for slices and reads it as a signed 32-bit number.
  if (location.SingleFile && (filesOffset == 0 || filesOffset > INT32_MAX)) {
    report.Faults.push_back({"setup cannot read file data at offset " + std::to_string(filesOffset),
                             "give --offsets the two numbers the build printed after /SL"});
    return report;
  }

  const auto& files = setup.Data.Entries.Files;
  const auto& locations = setup.Data.Entries.FileLocations;
  DataReader reader{location, static_cast<int32_t>(filesOffset), VerifyHost(location.SliceDir()), SourceFile()};
  DataEnd end;  // where the data of the next file must begin
  try {
    reader.Open(1);
    if (!location.SingleFile) ReadSliceHeader(reader.Source.File, 1);
    end = DataEnd{1, location.SingleFile ? 0 : SliceHeaderSize, reader.Source.File.Size()};
  } catch (const std::exception& error) {
    report.Faults.push_back({Describe(error), HintFor(error)});
    return report;
  }
  bool sound = true;
  FileFaults fileFaults;
  for (size_t i = 0; i < files.size(); ++i) {
    const auto& l = locations[i];
    try {
      if (sound && !Follows(l, end, location.SingleFile))
        throw Fault("starts at " + SliceFileName(l.FirstDisk) + " offset " + std::to_string(l.StartOffset) +
                    ", the previous data ends at " + SliceFileName(end.Disk) + " offset " + std::to_string(end.Offset));
      end = CheckFile(reader, files[i], l);
      sound = true;
      ++report.FilesChecked;
      report.BytesChecked += files[i].FileSize;
    } catch (const std::exception& error) {
      fileFaults.Add(FileName(i, files[i]), error);
      sound = false;  // the next file's start cannot be predicted
    }
  }
  fileFaults.Report(report.Faults);
  // A one-file program goes on after its file data with its locator (and maybe a signature).
  const uint64_t dataLimit = location.FilesEnd.value_or(end.FileSize);
  if (sound && end.Offset + filesOffset != dataLimit)
    report.Faults.push_back(
        {(location.SingleFile ? location.DataFile.filename().string() : SliceFileName(end.Disk)) + ": " +
             std::to_string(static_cast<int64_t>(dataLimit - filesOffset - end.Offset)) + " bytes after the last file's data",
         CopyAgainHint});
  report.SliceCount = location.SingleFile ? 0 : reader.Host.HighestDisk();
  if (!location.SingleFile) {
    std::error_code error;
    const int next = report.SliceCount + 1;
    if (fs::exists(location.SliceDir() / SliceFileName(next), error))
      report.Faults.push_back({SliceFileName(next) + " exists, but no file's data reaches it",
                               "a slice left from an earlier, larger build: delete it"});
  }
  return report;
}
