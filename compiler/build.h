// From a read manifest to SETUP.0 and its slices (or the single file, or the one-file program): the
// files are compressed in parallel, written in manifest order, and everything appears under its
// final name only when complete.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "compiler/manifest.h"
#include "compiler/signing.h"

struct BuildError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A signal (CatchInterruptions) stopped the build; its working folder is gone.
struct BuildInterrupted : BuildError {
  explicit BuildInterrupted(int signal) : BuildError("interrupted"), Signal(signal) {}
  int Signal;
};

struct BuildProgress {
  size_t FilesWritten = 0, FileCount = 0;
  uint64_t BytesRead = 0, BytesTotal = 0;  // uncompressed source bytes
};

struct BuildOptions {
  std::filesystem::path OutputDir;
  std::string SingleFileName;  // not empty: one file of that name instead of SETUP.0 and slices
  unsigned Threads = 0;        // 0: one per core
  // The uninstaller program a setup gets when it needs one (NeedsUninstaller): this file when it
  // is given (--uninstaller), else the first found from ProgramPath (FindUninstaller).
  std::filesystem::path Uninstaller;
  // Not empty: the one-file program of that name (setup.exe carrying the setup) instead of SETUP.0
  // and slices; setup.exe is SetupProgram when given (--setup-exe), else found from ProgramPath.
  // Without it, setup.exe is copied into the output folder beside SETUP.0 or the single file.
  std::string ExeName;
  std::filesystem::path SetupProgram;
  SigningOptions Signing;  // the one-file program is signed when Signing.Sign
  std::filesystem::path ProgramPath;  // ombrel's own file
  // Called from the calling thread while the build runs: at least four times a second, and each
  // time a piece of compressed data is done, which can be far more often; the caller throttles.
  std::function<void(const BuildProgress&)> Progress;
  // For tests: called once a source is read whole, before it is looked at again for changes.
  std::function<void(const std::filesystem::path&)> SourceRead;
};

struct BuildResult {
  std::vector<std::filesystem::path> Outputs;  // in the order written
  size_t FileCount = 0;                        // file entries, the uninstaller's included
  std::filesystem::path Uninstaller;           // the program added as the first file; empty: none
  uint64_t PlainBytes = 0, PackedBytes = 0;
  int SliceCount = 0;
  // Single file or one-file program: where the setup data and the file data start.
  uint32_t DataOffset = 0, FilesOffset = 0;
  std::filesystem::path SetupProgram;  // the setup.exe the one-file program was made of or copied; empty: none found
  std::vector<std::string> Warnings;   // likely mistakes that did not stop the build
};

// Raises BuildError naming what failed; nothing is
// written when the setup needs an uninstaller and none is found. Files that a pattern found in the
// output folder, and the manifest itself, are left out; a file named itself there is an error.
BuildResult BuildSetup(const Manifest& manifest, const BuildOptions& options);

// The file entries' records as the build fills them from a source, without the data fields:
// time (from file_time, SOURCE_DATE_EPOCH or the modification time) and version.
void StampFileRecord(const ManifestFile& file, FileRecord& record, const std::optional<uint64_t>& sourceDateEpoch);
