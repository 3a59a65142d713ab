// The headers of a Windows program file (PE) as our tools need them: the sections, the data
// directories (resources, the Authenticode certificate table), the checksum field, and the
// version resource. The bytes may come from anywhere: every read is bounded by the file's size,
// and a file that does not hold together is not a PE file.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "common/callback.h"

// Reads size bytes at offset into buffer; false when the source ends before.
using ReadAtFunction = Callback<bool(uint64_t offset, void* buffer, uint32_t size)>;

// Reads out of bytes in memory, which must outlive the function.
ReadAtFunction ReaderOf(std::string_view bytes);

// Offsets of fields in the optional header, the same for 32-bit and 64-bit images.
inline constexpr uint32_t PeSizeOfInitializedDataField = 8;
inline constexpr uint32_t PeSizeOfImageField = 56;
inline constexpr uint32_t PeChecksumField = 64;
inline constexpr uint32_t PeSectionHeaderSize = 40;
// Data directory indexes.
inline constexpr uint32_t PeResourceDirectory = 2;
inline constexpr uint32_t PeSecurityDirectory = 4;

struct PeSection {
  uint32_t VirtualSize = 0, VirtualAddress = 0, RawSize = 0, RawOffset = 0;
};

struct PeDataDirectory {
  uint32_t Address = 0, Size = 0;  // for the security directory, Address is a file offset
};

struct PeHeaders {
  uint64_t CoffOffset = 0;      // the COFF file header, right after "PE\0\0"
  uint64_t OptionalOffset = 0;  // the optional header
  bool Is64 = false;
  uint32_t SectionAlignment = 0, FileAlignment = 0, SizeOfImage = 0, SizeOfHeaders = 0, Checksum = 0;
  uint64_t SectionTableOffset = 0;
  std::vector<PeSection> Sections;
  uint32_t DirectoryCount = 0;  // data directories present in the optional header

  // The headers of the file; nothing when it is not a PE file.
  static std::optional<PeHeaders> Read(const ReadAtFunction& readAt, uint64_t fileSize);

  uint64_t DirectoryEntryOffset(uint32_t index) const { return OptionalOffset + (Is64 ? 112 : 96) + 8ull * index; }
  // File offset of a relative virtual address, when a section's raw data holds it.
  std::optional<uint64_t> FileOffset(uint32_t rva) const;
};

// The entry of a data directory; zero when the header has none.
PeDataDirectory ReadDataDirectory(const ReadAtFunction& readAt, uint64_t fileSize, const PeHeaders& headers,
                                  uint32_t index);

// Where the content that an Authenticode signature covers ends: at the certificate table that the
// security directory names, or at the end of the file when there is none (or it lies outside).
uint64_t SignedContentEnd(const ReadAtFunction& readAt, uint64_t fileSize, const PeHeaders& headers);

// A resource's data entry and its data.
struct PeResourceData {
  uint64_t EntryOffset = 0;  // file offset of the 16-byte data entry: data RVA, size, code page
  uint32_t Rva = 0, Size = 0;
  uint64_t DataOffset = 0;   // file offset of the data
};
std::optional<PeResourceData> FindVersionResource(const ReadAtFunction& readAt, uint64_t fileSize,
                                                  const PeHeaders& headers);
// The application manifest that Windows reads when it creates the process: resource 1 of type 24,
// its first language.
std::optional<PeResourceData> FindManifestResource(const ReadAtFunction& readAt, uint64_t fileSize,
                                                   const PeHeaders& headers);
