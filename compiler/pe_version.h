// The file version of a Windows program or library, read from the fixed part of its version
// resource: the same two numbers the installer compares when it replaces a file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "formats/pe/pe_image.h"

struct FileVersion {
  uint32_t VersionMS = 0;
  uint32_t VersionLS = 0;
};

// The version of a PE file, or nothing when the data is not a PE file or has no version
// resource. Malformed files yield nothing; only the few structures on the way are read.
std::optional<FileVersion> ReadPeVersion(const ReadAtFunction& readAt, uint64_t size);

// The same for a file on disk; raises std::runtime_error when it cannot be read.
std::optional<FileVersion> ReadPeVersionOfFile(const std::string& path);
