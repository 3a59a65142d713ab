// The input of fuzz_slices, shared with the seed writer: a 24-byte record describing one file,
// then the bytes of up to three slices (or of the single file).
//
//   0   flags: bit 0 single-file mode, bit 1 write to a temporary file (else only check)
//   1   FirstDisk (int8)      2   LastDisk (int8)
//   3   StartOffset (int32)   7   PackedSize (int32)   11  FileSize (uint32)   15  DataChecksum (uint32)
//   19  files offset - 1 in single-file mode (uint8)
//   20  size of SETUP.1 (uint16)   22  size of SETUP.2 (uint16); SETUP.3 takes the rest
// In single-file mode the rest is the single file. All integers little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct SlicesFuzzInput {
  static constexpr size_t RecordSize = 24;
  static constexpr uint8_t SingleFile = 1, WriteOut = 2;

  uint8_t Flags = 0;
  int8_t FirstDisk = 1, LastDisk = 1;
  int32_t StartOffset = 0, PackedSize = 0;
  uint32_t FileSize = 0, DataChecksum = 0;
  uint8_t FilesOffsetLess1 = 0;
  std::string_view Slices[3];  // or the single file in Slices[0]

  int32_t FilesOffset() const { return (Flags & SingleFile) ? FilesOffsetLess1 + 1 : 0; }

  // False when the input is shorter than the record.
  bool Decode(const uint8_t* data, size_t size) {
    if (size < RecordSize) return false;
    const auto u32 = [data](size_t at) {
      return data[at] | data[at + 1] << 8 | data[at + 2] << 16 | static_cast<uint32_t>(data[at + 3]) << 24;
    };
    Flags = data[0];
    FirstDisk = static_cast<int8_t>(data[1]);
    LastDisk = static_cast<int8_t>(data[2]);
    StartOffset = static_cast<int32_t>(u32(3));
    PackedSize = static_cast<int32_t>(u32(7));
    FileSize = u32(11);
    DataChecksum = u32(15);
    FilesOffsetLess1 = data[19];
    std::string_view rest(reinterpret_cast<const char*>(data) + RecordSize, size - RecordSize);
    if (Flags & SingleFile) {
      Slices[0] = rest;
      return true;
    }
    for (int i = 0; i < 2; ++i) {
      const size_t length = std::min<size_t>(data[20 + 2 * i] | data[21 + 2 * i] << 8, rest.size());
      Slices[i] = rest.substr(0, length);
      rest.remove_prefix(length);
    }
    Slices[2] = rest;
    return true;
  }

  std::string Encode() const {
    std::string out;
    const auto u8 = [&out](uint32_t v) { out.push_back(static_cast<char>(v & 0xFF)); };
    const auto u16 = [&](uint32_t v) { u8(v), u8(v >> 8); };
    const auto u32 = [&](uint32_t v) { u16(v), u16(v >> 16); };
    u8(Flags);
    u8(static_cast<uint8_t>(FirstDisk));
    u8(static_cast<uint8_t>(LastDisk));
    u32(static_cast<uint32_t>(StartOffset));
    u32(static_cast<uint32_t>(PackedSize));
    u32(FileSize);
    u32(DataChecksum);
    u8(FilesOffsetLess1);
    u16(static_cast<uint32_t>(Slices[0].size()));
    u16(static_cast<uint32_t>(Slices[1].size()));
    for (const auto& slice : Slices) out.append(slice);
    return out;
  }
};
