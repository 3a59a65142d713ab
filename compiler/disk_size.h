// Sizes of disks and reserves in the manifest: a number of bytes, a number with a unit, or the
// label of a floppy disk.
#pragma once

#include <cstdint>
#include <string_view>

// "1.44MB", "720KB", "360KB", "1.2MB", "2.88MB": the bytes a freshly formatted floppy of that
// label holds (1.44MB: 1,457,664). Otherwise a number, a fraction allowed, with the unit B, KB, MB
// or GB (1024, 1024^2, 1024^3; case and a space before the unit do not matter): "650 MB",
// "1.5mb". Raises ValueProblem for anything else; the result is whole bytes, rounded down.
uint64_t ParseDiskSize(std::string_view text);
