#include "compiler/build.h"

#include <algorithm>
#include <set>
#include <thread>
#include <unistd.h>

#include "compiler/companion.h"
#include "compiler/cp1252.h"
#include "compiler/file_packer.h"
#include "compiler/file_time.h"
#include "compiler/interruption.h"
#include "compiler/onefile.h"
#include "compiler/pe_version.h"
#include "compiler/program_rights.h"
#include "compiler/uninstaller.h"
#include "compiler/writer/setup_writer.h"
#include "formats/slices/slice_writer.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view WorkDirPrefix = ".ombrel-build-";

// Working folders that builds killed outright (SIGKILL, a power cut) left behind: each carries
// the id of its process, and one whose process no longer runs would ship with the folder.
void RemoveStaleWorkDirs(const fs::path& outputDir) {
  std::error_code error;
  for (fs::directory_iterator it(outputDir, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(WorkDirPrefix)) continue;
    const std::string id = name.substr(WorkDirPrefix.size());
    if (id.empty() || id.size() > 9 || id.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code ignored;
    if (!ProcessRunning(std::stol(id))) fs::remove_all(it->path(), ignored);
  }
}

void ThrowIfInterrupted() {
  if (const int signal = InterruptionSignal()) throw BuildInterrupted(signal);
}

// The build's working directory inside the output directory, removed with everything left in it.
class WorkDir {
public:
  explicit WorkDir(const fs::path& outputDir)
      : path_(outputDir / (std::string(WorkDirPrefix) + std::to_string(::getpid()))) {
    RemoveStaleWorkDirs(outputDir);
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
std::vector<ManifestFile> WithoutBuildOutput(const Manifest& manifest, const fs::path& outputDir);

std::vector<ManifestFile> FilesToBuild(const Manifest& manifest, const BuildOptions& options, BuildResult& result) {
  std::vector<ManifestFile> files;
  if (NeedsUninstaller(manifest)) {
    result.Uninstaller = UninstallerProgram(options);
    files.reserve(manifest.Files.size() + 1);
    files.push_back(UninstallerEntry(manifest, result.Uninstaller));
  }
  const std::vector<ManifestFile> sources = WithoutBuildOutput(manifest, options.OutputDir);
  files.insert(files.end(), sources.begin(), sources.end());
  return files;
}

// Whether path lies in folder, links resolved as far as they exist.
bool Inside(const fs::path& path, const fs::path& folder) {
  std::error_code error;
  const fs::path file = fs::weakly_canonical(path, error);
  const fs::path dir = fs::weakly_canonical(folder, error);
  if (error || dir.empty()) return false;
  auto f = file.begin();
  for (auto d = dir.begin(); d != dir.end(); ++d, ++f) {
    if (d->empty() && std::next(d) == dir.end()) break;  // a trailing separator
    if (f == file.end() || *f != *d) return false;
  }
  return true;
}

// The manifest's files without what a pattern found in the output folder (an earlier build's
// SETUP.0 and slices, which would grow the setup with every build) and without the manifest. A
// file named itself in the output folder is refused: the build is about to replace it.
std::vector<ManifestFile> WithoutBuildOutput(const Manifest& manifest, const fs::path& outputDir) {
  std::vector<ManifestFile> kept;
  std::set<std::string> emptied, found;
  for (const auto& file : manifest.Files) {
    const bool output = Inside(file.Source, outputDir);
    std::error_code error;
    const bool itself = !manifest.Path.empty() && fs::equivalent(file.Source, manifest.Path, error);
    if (output && !file.FromPattern)
      throw BuildError(file.Place + ": " + file.Source.string() + " lies in the output folder " + outputDir.string() +
                       ", which the build writes; move it, or write the output elsewhere with -o");
    if (file.FromPattern && (output || itself)) {
      emptied.insert(file.Place);
      continue;
    }
    found.insert(file.Place);
    kept.push_back(file);
  }
  for (const auto& place : emptied)
    if (!found.contains(place))
      throw BuildError(place + ": the source finds nothing but the output folder " + outputDir.string() +
                       " and the manifest, which are never packaged");
  return kept;
}

// The setup.exe that ships beside SETUP.0 or the single file: the one given (--setup-exe), else
// the one found from ombrel's place; when there is none, the build goes on with a warning.
fs::path ShippedSetupProgram(const BuildOptions& options, std::vector<std::string>& warnings) {
  if (!options.SetupProgram.empty())
    return CompanionProgram(options.SetupProgram, "--setup-exe", {}, "", "");
  const auto places = SetupProgramPlaces(options.ProgramPath);
  if (const auto found = FirstFileOf(places)) return *found;
  std::string looked;
  for (const auto& place : places) looked += " " + place.string();
  warnings.push_back("setup.exe was not found (looked for" + (looked.empty() ? std::string(" it beside ombrel") : looked) +
                     "), so the output folder lacks it; name it with --setup-exe FILE");
  return {};
}

// Copies setup.exe (or writes its changed image) into the output folder through the working
// folder, so that it never lies there half written.
void ShipSetupProgram(BuildResult& result, const std::optional<std::string>& changed, const fs::path& workDir,
                      const fs::path& outputDir) {
  if (result.SetupProgram.empty()) return;
  const fs::path temp = workDir / SetupProgramName;
  if (changed) {
    WriteChangedProgram(temp, *changed, result.SetupProgram);
  } else {
    std::error_code error;
    fs::copy_file(result.SetupProgram, temp, fs::copy_options::overwrite_existing, error);
    if (error) throw BuildError("cannot copy " + result.SetupProgram.string() + ": " + error.message());
  }
  Rename(temp, outputDir / SetupProgramName);
}

// The uninstaller programs among the files (the one the build adds, or the author's) whose
// images must change for the setup's privileges, by index; checked before anything is written.
std::vector<std::pair<size_t, std::string>> ChangedUninstallers(const std::vector<ManifestFile>& files,
                                                                const Manifest& manifest) {
  std::vector<std::pair<size_t, std::string>> changed;
  for (size_t i = 0; i < files.size(); ++i) {
    if (!(files[i].Record.FileFlags & ffIsUninstaller)) continue;
    if (auto image = ProgramWithSetupRights(files[i].Source, manifest)) changed.emplace_back(i, std::move(*image));
  }
  return changed;
}

// More slices than anyone ships on disks: most likely disk_size was meant in KB or MB.
constexpr int ManySlices = 256;

// Likely mistakes of disk_size: the first disk cannot hold setup.exe, SETUP.0 and SETUP.1
// together, SETUP.0 alone is larger than a disk, or the slices are absurdly many.
void DiskWarnings(const Manifest& manifest, const fs::path& setupProgram, uint64_t setupDataSize,
                  const fs::path& workDir, int sliceCount, std::vector<std::string>& warnings) {
  if (manifest.DiskSize == 0) return;
  const std::string diskSize = "disk_size (" + std::to_string(manifest.DiskSize) + " bytes)";
  if (setupDataSize > manifest.DiskSize)
    warnings.push_back("SETUP.0 (" + std::to_string(setupDataSize) + " bytes) is larger than " + diskSize +
                       ": it fits on no disk");
  std::error_code error;
  const uint64_t program = setupProgram.empty() ? 0 : fs::file_size(setupProgram, error);
  const uint64_t firstSlice = fs::file_size(workDir / SliceFileName(1), error);
  const uint64_t firstDisk = program + setupDataSize + (error ? 0 : firstSlice);
  if (firstDisk > manifest.DiskSize) {
    // Rounded up to the next KB beyond what is needed now: SETUP.0 changes a little with its slices.
    const uint64_t reserve = (program + setupDataSize) / 1024 * 1024 + 2048;
    warnings.push_back("the first disk needs " + std::to_string(firstDisk) + " bytes for setup.exe (" +
                       std::to_string(program) + "), SETUP.0 (" + std::to_string(setupDataSize) + ") and SETUP.1 (" +
                       std::to_string(firstSlice) + "), more than " + diskSize +
                       "; keep room with [output] first_disk_reserve = " + std::to_string(reserve));
  }
  if (sliceCount > ManySlices)
    warnings.push_back(std::to_string(sliceCount) + " slices of " + diskSize + " each; " +
                       (manifest.DiskSizeHasUnit ? "was a larger size meant, such as \"650MB\"?"
                                                 : "disk_size counts bytes, a size with a unit is written \"1.44MB\" or \"650MB\""));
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
  std::vector<ManifestFile> files = FilesToBuild(manifest, options, result);
  result.FileCount = files.size();
  const auto changedUninstallers = ChangedUninstallers(files, manifest);
  std::optional<std::string> changedSetupProgram;
  const bool exe = !options.ExeName.empty();
  std::string programImage;
  if (exe) {
    result.SetupProgram = CompanionProgram(options.SetupProgram, "--setup-exe", SetupProgramPlaces(options.ProgramPath),
                                           "--exe needs setup.exe, but none was found", "name one with --setup-exe FILE");
    programImage = OneFileProgramImage(result.SetupProgram, manifest, options.ExeName);
    if (options.Signing.Sign) CheckSigningOptions(options.Signing);
  } else {
    result.SetupProgram = ShippedSetupProgram(options, result.Warnings);
    if (!result.SetupProgram.empty()) changedSetupProgram = ProgramWithSetupRights(result.SetupProgram, manifest);
  }
  if (manifest.DiskSize && (exe || !options.SingleFileName.empty()))
    result.Warnings.push_back(std::string("[output] disk_size has no effect: ") + (exe ? "--exe" : "--single-file") +
                              " writes one file that holds everything");
  std::error_code error;
  fs::create_directories(options.OutputDir, error);
  if (error) throw BuildError("cannot create " + options.OutputDir.string() + ": " + error.message());
  WorkDir work(options.OutputDir);
  const bool single = !options.SingleFileName.empty() || exe;
  const fs::path dataPath = work.Path() / "filedata";
  for (const auto& [index, image] : changedUninstallers) {
    const fs::path copy = work.Path() / ("uninstaller-" + std::to_string(index) + ".exe");
    WriteChangedProgram(copy, image, files[index].Source);
    files[index].Source = copy;
  }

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
                                   : FileDataWriter::Slices(work.Path().string(), manifest.DiskSize,
                                                            manifest.FirstDiskReserve);
    const unsigned threads = options.Threads ? options.Threads : std::max(1u, std::thread::hardware_concurrency());
    FilePacker packer(files, manifest.CompressionLevel, threads, epoch, options.SourceRead);
    const auto tick = [&] {
      progress.BytesRead = packer.BytesRead();
      if (options.Progress) options.Progress(progress);
      ThrowIfInterrupted();
    };
    for (size_t i = 0; i < files.size(); ++i) {
      ThrowIfInterrupted();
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
    ShipSetupProgram(result, changedSetupProgram, work.Path(), options.OutputDir);
    Rename(temp, options.OutputDir / options.SingleFileName);
    result.Outputs.push_back(options.OutputDir / options.SingleFileName);
    if (!result.SetupProgram.empty()) result.Outputs.push_back(options.OutputDir / SetupProgramName);
    return result;
  }
  try {
    WriteBytesToFile((work.Path() / "SETUP.0").string(), setupData);
  } catch (const std::exception& failure) {
    throw BuildError(failure.what());
  }
  DiskWarnings(manifest, result.SetupProgram, setupData.size(), work.Path(), sliceCount, result.Warnings);
  ThrowIfInterrupted();
  // The slices first: a complete SETUP.0 under its name means that its slices are in place.
  ShipSetupProgram(result, changedSetupProgram, work.Path(), options.OutputDir);
  RemoveStaleSlices(options.OutputDir, sliceCount);
  for (int n = 1; n <= sliceCount; ++n) {
    const std::string name = SliceFileName(n);
    Rename(work.Path() / name, options.OutputDir / name);
  }
  Rename(work.Path() / "SETUP.0", options.OutputDir / "SETUP.0");
  result.Outputs.push_back(options.OutputDir / "SETUP.0");
  for (int n = 1; n <= sliceCount; ++n) result.Outputs.push_back(options.OutputDir / SliceFileName(n));
  if (!result.SetupProgram.empty()) result.Outputs.push_back(options.OutputDir / SetupProgramName);
  result.SliceCount = sliceCount;
  return result;
}
