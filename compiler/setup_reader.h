// Reads a built setup back for listing and checking: every entry of every list, whatever
// Windows version it is meant for, through the engine's own block and record reader.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "startup/setupdata.h"

struct SetupReadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Where a setup's data lies: SETUP.0 with slices beside it, or one file with both parts.
struct SetupLocation {
  std::filesystem::path DataFile;
  bool SingleFile = false;
  uint32_t DataOffset = 0;
  std::optional<uint32_t> FilesOffset;  // single file; nothing: right after the setup data
  std::optional<uint64_t> FilesEnd;     // single file; nothing: the end of the file
  std::filesystem::path SliceDir() const { return DataFile.parent_path(); }
};

// PATH may be a directory holding SETUP.0, SETUP.0 itself, or any other file, which is taken for
// a single file whose setup data starts at dataOffset. A one-file program given without
// filesOffset is read where its locator says; a damaged locator raises SetupReadError.
SetupLocation LocateSetup(const std::filesystem::path& path, uint32_t dataOffset, std::optional<uint32_t> filesOffset);

// For a folder whose SETUP.0 is missing: what to read instead, naming the files of the folder that
// hold a whole setup (SETUP.DAT of --single-file, a one-file program). Empty when SETUP.0 exists
// or a file was named.
std::string MissingSetupHint(const SetupLocation& location);

// What the file at path is when it is plainly no built setup: a manifest, or (unless offsets are
// given) a program that carries none, such as the plain setup.exe. Empty otherwise.
std::string NoSetupHint(const std::filesystem::path& path, bool offsetsGiven);

struct ReadBackSetup {
  SetupData Data;         // unfiltered: Entries hold every record in file order
  uint64_t DataEnd = 0;   // file position just after the last block
  uint64_t FileSize = 0;  // size of the data file
};

// Raises SetupReadError naming the damage.
ReadBackSetup ReadSetupUnfiltered(const SetupLocation& location);
