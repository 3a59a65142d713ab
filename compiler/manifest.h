// The author's manifest: a TOML file naming every field and flag of the setup data in lower
// snake case. ReadManifest checks it completely (keys, types, ranges, sources) before anything
// is built; every problem is a ManifestError naming the file, line, column and key.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "startup/setupdata.h"

struct ManifestError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One file entry: the record as far as the manifest decides it, and where its data comes from.
// Size, checksum, packed size and, unless given, time and version come from the source.
struct ManifestFile {
  FileRecord Record;
  std::filesystem::path Source;
  uint64_t SourceSize = 0;
  std::optional<uint64_t> FileTimeOverride;  // file_time
  bool VersionGiven = false;                 // version: the record's version fields are final
  std::string Place;                         // "file:line:column" of the entry, for later messages
  bool FromPattern = false;                  // found by a pattern or a folder, not named itself
};

struct Manifest {
  std::filesystem::path Path;
  DataHeader Header;  // counts and text sizes are filled in by the build
  std::string LicenseText, InfoBeforeText, InfoAfterText;
  EntryLists Entries;  // everything except the files and their locations
  std::vector<ManifestFile> Files;
  uint32_t DiskSize = 0;  // largest slice in bytes; 0: one slice of any size
  uint32_t FirstDiskReserve = 0;  // bytes of the first disk kept for setup.exe and SETUP.0
  int CompressionLevel = 9;
  std::string Version;  // [output] version of the one-file program ("1.2.0.15"); empty: none given
};

Manifest ReadManifest(const std::filesystem::path& path);

// The same from text in memory; sources are looked up relative to baseDir. For tests and fuzzing.
Manifest ParseManifest(std::string_view text, const std::string& displayName, const std::filesystem::path& baseDir);

// Smallest disk_size: the slice header plus one file's 4-byte data header and one byte of data.
inline constexpr uint32_t MinimumDiskSize = 12 + 4 + 1;
