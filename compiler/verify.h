// Checks a built setup the way the installer reads it: the setup data through the engine's
// loader, then every file's compressed data across the slices through the engine's slice reader
// (size and Adler-32 included), and that the data fills the slices without gaps. A setup that can
// be uninstalled must carry the uninstaller program.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "compiler/setup_reader.h"

// One cause of damage: what is wrong, and what to do about it (may be empty).
struct VerifyFault {
  std::string Message;
  std::string Hint;
  bool operator==(const VerifyFault&) const = default;
};

struct VerifyReport {
  // Empty: the setup is sound. Files that fail for the same reason (a missing slice, say) share
  // one fault, which counts them.
  std::vector<VerifyFault> Faults;
  size_t FilesChecked = 0;
  uint64_t BytesChecked = 0;  // uncompressed
  int SliceCount = 0;
  // The file entry marked is_uninstaller, counted from 1 as the listing does; 0: none.
  size_t UninstallerFile = 0;
  uint32_t UninstallerSize = 0;
};

VerifyReport VerifySetup(const SetupLocation& location);

inline std::ostream& operator<<(std::ostream& out, const VerifyFault& fault) { return out << fault.Message; }
