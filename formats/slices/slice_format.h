// The layout of the files' compressed data, shared by its reader and its writer.
//
// Slice file SETUP.n (n = 1, 2, ...), little-endian: the 8-byte signature "odska32"+1A, the
// uint32 total size of the slice file (header included), then the data of one or more files
// back to back. One file's data is the 4-byte signature "zlb"+1A followed by its zlib stream;
// when a slice is full the stream continues right after the header of the next slice. A file's
// location (first disk, last disk, start offset) counts the offset from the start of the slice
// file, header included.
//
// In the single-file layout there are no slices and no slice headers: the data of all files lies
// in one file, and the start offsets count from the start of that data.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::string_view SliceSignature{"odska32\x1A", 8};
inline constexpr uint32_t SliceHeaderSize = 12;  // signature, total size

inline constexpr std::string_view FileDataSignature{"zlb\x1A", 4};
inline constexpr uint32_t FileDataHeaderSize = 4;  // signature; not counted in the packed size

// "SETUP.<disk>", the name of a slice file.
inline std::string SliceFileName(int32_t disk) { return "SETUP." + std::to_string(disk); }
