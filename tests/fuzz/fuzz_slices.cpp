// ExtractFileData over arbitrary slices and an arbitrary file record (layout in
// slices_fuzz_input.h). Every failure must be one of the reader's own errors with the gauge back
// at its mark; a success must have read no more than the packed size and written exactly the
// file's size.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "common/binfile.h"
#include "common/errors.h"
#include "formats/slices/slice_format.h"
#include "formats/slices/slice_reader.h"
#include "startup/block.h"
#include "tests/fuzz/slices_fuzz_input.h"

namespace fs = std::filesystem;

namespace {

// The process's own folder for the slices; removed when the process ends normally.
struct FuzzDir {
  fs::path path = fs::temp_directory_path() / ("ob-fuzz-slices-" + std::to_string(getpid()));
  FuzzDir() { fs::create_directories(path); }
  ~FuzzDir() {
    std::error_code error;
    fs::remove_all(path, error);
  }
};

const fs::path& Dir() {
  static const FuzzDir dir;
  return dir.path;
}

std::string PathOf(const std::string& name) { return (Dir() / name).string(); }

void WriteFile(const std::string& path, std::string_view bytes) {
  BinaryFile file(path, BinaryFile::Mode::Create);
  file.WriteExact(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// Serves SETUP.1 to SETUP.3; for any other disk the user gives up.
class FuzzHost : public FileDataHost {
public:
  std::string FindSliceFile(int32_t disk) override {
    if (disk < 1 || disk > 3) throw EAbort();
    return PathOf(SliceFileName(disk));
  }
  void DataRead(uint32_t count) override { gauge += count; }
  int64_t ProgressMark() override { return gauge; }
  void RestoreProgress(int64_t mark) override { gauge = mark; }

  int64_t gauge = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SlicesFuzzInput input;
  if (!input.Decode(data, size)) return 0;
  const bool single = input.Flags & SlicesFuzzInput::SingleFile;
  const bool writeOut = input.Flags & SlicesFuzzInput::WriteOut;
  if (single) {
    WriteFile(PathOf("single"), input.Slices[0]);
  } else {
    for (int32_t disk = 1; disk <= 3; ++disk) WriteFile(PathOf(SliceFileName(disk)), input.Slices[disk - 1]);
  }

  FileRecord file;
  file.PackedSize = input.PackedSize;
  file.FileSize = input.FileSize;
  file.DataChecksum = input.DataChecksum;
  const FileLocationRecord location{input.FirstDisk, input.LastDisk, input.StartOffset};
  FuzzHost host;
  SourceFile source;
  BinaryFile out;
  bool failed = true;
  try {
    // The installer opens the location's first slice before extracting.
    source.Open(single ? PathOf("single") : host.FindSliceFile(location.FirstDisk));
    if (writeOut) out.Open(PathOf("out"), BinaryFile::Mode::Create);
    ExtractFileData(file, location, input.FilesOffset(), source, writeOut ? &out : nullptr, host);
    failed = false;
  } catch (const ESourceCorrupted& error) {
    if (error.Message() != "Die Quelldatei ist fehlerhaft" || error.Reason().empty()) __builtin_trap();
  } catch (const EZlibInternalError&) {  // damaged data must have become ESourceCorrupted
  } catch (const EInOutError&) {
  } catch (const EOutOfMemory&) {
  } catch (const EAbort&) {
  }
  if (failed) {
    if (host.gauge != 0) __builtin_trap();
    return 0;
  }
  if (host.gauge > (input.PackedSize < 0 ? 0 : input.PackedSize)) __builtin_trap();
  if (writeOut && out.Size() != input.FileSize) __builtin_trap();
  return 0;
}
