#include "compiler/build.h"

#include <algorithm>
#include <thread>
#include <unistd.h>

#include "compiler/companion.h"
#include "compiler/cp1252.h"
#include "compiler/file_packer.h"
#include "compiler/file_time.h"
#include "compiler/onefile.h"
#include "compiler/pe_version.h"
#include "compiler/uninstaller.h"
#include "compiler/writer/setup_writer.h"
#include "formats/slices/slice_writer.h"

namespace fs = std::filesystem;

namespace {

// The build's working directory inside the output directory, removed with everything left in it.
class WorkDir {
public:
  explicit WorkDir(const fs::path& outputDir)
      : path_(outputDir / (".ombrel-build-" + std::to_string(::getpid()))) {
    std::error_code error;
    fs::remove_all(path_, error);
    if (!fs::create_directories(path_, error)) throw BuildError("cannot create " + path_.string() + ": " + error.message());
  }
  ~WorkDir() {
    std::error_code error;
    fs::remove_all(path_, error);
  }
  const fs::path& Path() const { return path_; }

private:
  fs::path path_;
};

void Rename(const fs::path& from, const fs::path& to) {
  std::error_code error;
  fs::rename(from, to, error);
  if (error) throw BuildError("cannot rename " + from.string() + " to " + to.string() + ": " + error.message());
}

// Slices of an earlier build beyond the new last one would be taken for part of this setup.
void RemoveStaleSlices(const fs::path& outputDir, int sliceCount) {
  for (int n = sliceCount + 1;; ++n) {
    std::error_code error;
    if (!fs::remove(outputDir / SliceFileName(n), error)) break;
  }
}

// The given uninstaller, or the one found from ombrel's place.
fs::path UninstallerProgram(const BuildOptions& options) {
  return CompanionProgram(options.Uninstaller, "--uninstaller", UninstallerPlaces(options.ProgramPath),
                          "the setup can be uninstalled (with_uninstall), but no uninstaller program was found",
                          "name one with --uninstaller FILE, or set with_uninstall = false");
}

// The manifest's files, after the uninstaller when the setup needs one. It comes first, so that
// the installation writes it right after it has chosen its name and created the empty uninstall
// log beside it: from then on the log and the program that reads it exist together, and a
// rollback, whichever file the installation stopped at, deletes both before it undoes the rest.
// Its entry writes no log record, so an uninstallation never meets it in the log; the uninstaller
// removes itself last. Its data opens the first slice, so reading it never needs a later disk.
std::vector<ManifestFile> FilesToBuild(const Manifest& manifest, const BuildOptions& options, BuildResult& result) {
  std::vector<ManifestFile> files;
  if (NeedsUninstaller(manifest)) {
    result.Uninstaller = UninstallerProgram(options);
    files.reserve(manifest.Files.size() + 1);
    files.push_back(UninstallerEntry(manifest, result.Uninstaller));
  }
  files.insert(files.end(), manifest.Files.begin(), manifest.Files.end());
  return files;
}

}  // namespace

void StampFileRecord(const ManifestFile& file, FileRecord& record, const std::optional<uint64_t>& sourceDateEpoch) {
  uint64_t time;
  if (file.FileTimeOverride) time = *file.FileTimeOverride;
  else if (sourceDateEpoch) time = *sourceDateEpoch;
  else time = LocalFileTime(ModificationTime(file.Source));
  record.FileTimeLow = static_cast<uint32_t>(time);
  record.FileTimeHigh = static_cast<uint32_t>(time >> 32);
  if (file.VersionGiven) return;
  if (const auto version = ReadPeVersionOfFile(file.Source.string())) {
    record.VersionMS = static_cast<int32_t>(version->VersionMS);
    record.VersionLS = static_cast<int32_t>(version->VersionLS);
    record.FileFlags2 |= ff2HasVersion;
  }
}

BuildResult BuildSetup(const Manifest& manifest, const BuildOptions& options) {
  std::optional<uint64_t> epoch;
  try {
    epoch = SourceDateEpochFileTime();
  } catch (const std::runtime_error& error) {
    throw BuildError(error.what());
  }
  BuildResult result;
  const std::vector<ManifestFile> files = FilesToBuild(manifest, options, result);
  result.FileCount = files.size();
  const bool exe = !options.ExeName.empty();
  std::string programImage;
  if (exe) {
    result.SetupProgram = CompanionProgram(options.SetupProgram, "--setup-exe", SetupProgramPlaces(options.ProgramPath),
                                           "--exe needs setup.exe, but none was found", "name one with --setup-exe FILE");
    programImage = OneFileProgramImage(result.SetupProgram, manifest, options.ExeName);
    if (options.Signing.Sign) CheckSigningOptions(options.Signing);
  }
  std::error_code error;
  fs::create_directories(options.OutputDir, error);
  if (error) throw BuildError("cannot create " + options.OutputDir.string() + ": " + error.message());
  WorkDir work(options.OutputDir);
  const bool single = !options.SingleFileName.empty() || exe;
  const fs::path dataPath = work.Path() / "filedata";

  BuildProgress progress;
  progress.FileCount = files.size();
  for (const auto& file : files) progress.BytesTotal += file.SourceSize;

  SetupData data;
  data.Header = manifest.Header;
  data.LicenseText = manifest.LicenseText;
  data.InfoBeforeText = manifest.InfoBeforeText;
  data.InfoAfterText = manifest.InfoAfterText;
  data.Entries = manifest.Entries;

  int sliceCount = 0;
  try {
    FileDataWriter writer = single ? FileDataWriter::SingleFile(dataPath.string())
                                   : FileDataWriter::Slices(work.Path().string(), manifest.DiskSize);
    const unsigned threads = options.Threads ? options.Threads : std::max(1u, std::thread::hardware_concurrency());
    FilePacker packer(files, manifest.CompressionLevel, threads, epoch);
    const auto tick = [&] {
      progress.BytesRead = packer.BytesRead();
      if (options.Progress) options.Progress(progress);
    };
    for (size_t i = 0; i < files.size(); ++i) {
      writer.BeginFile();
      const FileRecord record =
          packer.Take(i, [&](const void* bytes, size_t size) { writer.Write(bytes, size); }, tick);
      data.Entries.FileLocations.push_back(writer.EndFile());
      data.Entries.Files.push_back(record);
      result.PlainBytes += record.FileSize;
      result.PackedBytes += static_cast<uint32_t>(record.PackedSize);
      progress.FilesWritten = i + 1;
    }
    tick();
    writer.Finish();
    sliceCount = writer.SliceCount();
  } catch (const std::length_error&) {
    throw BuildError("the file data does not fit: a slice offset or size would exceed 32 bits; set a smaller "
                     "disk_size or use fewer or smaller files");
  }

  std::string setupData;
  try {
    SetupWriteOptions options;
    options.Blocks.StoreIfSmaller = true;
    setupData = BuildSetupData(data, options);
  } catch (const std::exception& failure) {
    throw BuildError(std::string("cannot encode the setup data: ") + failure.what());
  }
  if (exe) {
    fs::path program = work.Path() / options.ExeName;
    const OneFileLocator locator = WriteOneFileProgram(program, programImage, setupData, dataPath);
    result.DataOffset = locator.DataOffset;
    result.FilesOffset = locator.FilesOffset;
    if (options.Signing.Sign) {
      const fs::path signedProgram = work.Path() / ("signed-" + options.ExeName);
      SignProgram(program, signedProgram, options.Signing, Cp1252ToUtf8(manifest.Header.AppTitleVer.Text()));
      program = signedProgram;
    }
    Rename(program, options.OutputDir / options.ExeName);
    result.Outputs.push_back(options.OutputDir / options.ExeName);
    return result;
  }
  if (single) {
    const fs::path temp = work.Path() / options.SingleFileName;
    SingleFileOffsets offsets;
    try {
      offsets = WriteSingleFile(temp.string(), "", setupData, dataPath.string());
    } catch (const std::exception& failure) {
      throw BuildError(failure.what());
    }
    result.DataOffset = offsets.DataOffset;
    result.FilesOffset = offsets.FilesOffset;
    Rename(temp, options.OutputDir / options.SingleFileName);
    result.Outputs.push_back(options.OutputDir / options.SingleFileName);
    return result;
  }
  try {
    WriteBytesToFile((work.Path() / "SETUP.0").string(), setupData);
  } catch (const std::exception& failure) {
    throw BuildError(failure.what());
  }
  // The slices first: a complete SETUP.0 under its name means that its slices are in place.
  RemoveStaleSlices(options.OutputDir, sliceCount);
  for (int n = 1; n <= sliceCount; ++n) {
    const std::string name = SliceFileName(n);
    Rename(work.Path() / name, options.OutputDir / name);
  }
  Rename(work.Path() / "SETUP.0", options.OutputDir / "SETUP.0");
  result.Outputs.push_back(options.OutputDir / "SETUP.0");
  for (int n = 1; n <= sliceCount; ++n) result.Outputs.push_back(options.OutputDir / SliceFileName(n));
  result.SliceCount = sliceCount;
  return result;
}
