// The author's manifest: a TOML file naming every field and flag of the setup data in lower
// snake case. ReadManifest checks it completely (keys, types, ranges, sources, destinations and
// cross-references) before anything is built; the problems are one ManifestError that lists
// each with the file, line, column and key. Likely mistakes are warnings in Manifest::Warnings.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/piece_deflate.h"
#include "startup/setupdata.h"

// One or more problems, each "file:line:column: key: problem"; what() is them line by line.
struct ManifestError : std::runtime_error {
  explicit ManifestError(const std::string& problem) : ManifestError(std::vector<std::string>{problem}) {}
  explicit ManifestError(std::vector<std::string> problems, std::vector<std::string> warnings = {});
  const std::vector<std::string>& Problems() const { return problems_; }
  const std::vector<std::string>& Warnings() const { return warnings_; }  // found beside the problems

private:
  ManifestError(std::vector<std::string> problems, std::vector<std::string> warnings, int);  // sorted already
  std::vector<std::string> problems_, warnings_;
};

// Messages sorted by file (in the order the files first appear), line and column, each once;
// those without a place first.
std::vector<std::string> SortedByPlace(std::vector<std::string> messages);

// Where an entry and its keys stand in the manifest, and which warnings its `allow` silences.
struct EntryPlace {
  std::string Name;                                        // "files[2]", "setup"
  std::string Table;                                       // "file:line:column" of the entry
  std::map<std::string, std::string, std::less<>> Keys;    // key -> "file:line:column"
  std::vector<std::string> Allowed;

  // "file:line:column" of the key, or of the entry when the key is not given.
  std::string PlaceOf(std::string_view key) const;
  bool Allows(std::string_view name) const;  // `allow` names it
  // "file:line:column: name.key", the start of a message about the key.
  std::string At(std::string_view key) const;
};

// The places of the entry lists, parallel to Manifest::Entries.
struct EntryPlaces {
  EntryPlace Setup;
  std::vector<EntryPlace> Dirs, Icons, IniEntries, Registry, InstallDeletes, UninstallDeletes, Runs, UninstallRuns;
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
  EntryPlace Where;                          // the same with its keys
  bool FromPattern = false;                  // found by a pattern or a folder, not named itself
};

struct Manifest {
  std::filesystem::path Path;
  DataHeader Header;  // counts and text sizes are filled in by the build
  std::string LicenseText, InfoBeforeText, InfoAfterText;
  EntryLists Entries;  // everything except the files and their locations
  std::vector<ManifestFile> Files;
  uint32_t DiskSize = 0;  // largest slice in bytes; 0: one slice of any size
  bool DiskSizeHasUnit = false;  // written as a size such as "650MB", not as bytes
  uint32_t FirstDiskReserve = 0;  // bytes of the first disk kept for setup.exe and SETUP.0
  int CompressionLevel = DefaultCompressionLevel;
  std::string Version;  // [output] version of the one-file program ("1.2.0.15"); empty: none given
  EntryPlaces Places;
  std::vector<std::string> Warnings;  // "file:line:column: warning: ..."
};

// privileges = "user": the setup and its uninstaller run with the user's own rights.
inline bool InstallsPerUser(const Manifest& manifest) { return manifest.Header.Flags2 & hf2InstallsPerUser; }

// Values given on the command line (-D name=value) for ${name} in the manifest's strings.
using ManifestDefines = std::map<std::string, std::string, std::less<>>;

Manifest ReadManifest(const std::filesystem::path& path, const ManifestDefines& defines = {});

// The same from text in memory; sources are looked up relative to baseDir. For tests and fuzzing.
Manifest ParseManifest(std::string_view text, const std::string& displayName, const std::filesystem::path& baseDir,
                       const ManifestDefines& defines = {});

// Smallest disk_size: the slice header plus one file's 4-byte data header and one byte of data.
inline constexpr uint32_t MinimumDiskSize = 12 + 4 + 1;
