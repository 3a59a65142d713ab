// The layout of a program that carries its setup, shared by its reader and its writer.
//
// The program is setup.exe followed by the single-file layout (slice_format.h): the setup data,
// then the file data. After the file data come zero bytes up to a multiple of 8 and then the
// locator, which ends the program's content, so that its length is a multiple of 8:
//
//   offset  size  field
//        0     8  signature "ob1file" + 1A
//        8     4  DataOffset:  where the setup data starts (the end of setup.exe)
//       12     4  FilesOffset: where the file data starts; its locations count from here
//       16     4  FilesEnd:    where the file data ends
//       20     4  CRC-32 of bytes 0 to 19
//
// little-endian, with 0 < FilesOffset, DataOffset < FilesOffset <= FilesEnd, FilesOffset at most
// 7FFFFFFF hex (setup reads offsets as signed 32-bit numbers), and the locator at FilesEnd rounded
// up to a multiple of 8. An Authenticode signature may follow the content: the certificate table
// that the security directory of the PE header names, after up to 7 zero bytes of alignment.
#pragma once

#include <cstdint>
#include <string_view>

inline constexpr std::string_view LocatorSignature{"ob1file\x1A", 8};
inline constexpr uint32_t LocatorSize = 24;
inline constexpr uint32_t LocatorAlignment = 8;

struct OneFileLocator {
  uint32_t DataOffset = 0;
  uint32_t FilesOffset = 0;
  uint32_t FilesEnd = 0;
};
