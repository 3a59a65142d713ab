#include "formats/pe/pe_image.h"

#include <cstring>

#include "common/lebytes.h"

namespace {

constexpr uint32_t VersionResourceType = 16;
constexpr uint32_t ManifestResourceType = 24;
constexpr uint32_t Subdirectory = 0x80000000;
// More sections than the format allows (96) means damage; the limit keeps reading bounded.
constexpr uint16_t MaxSections = 96;

// Reads only what lies inside the file.
class Bounded {
public:
  Bounded(const ReadAtFunction& readAt, uint64_t size) : readAt_(readAt), size_(size) {}
  bool Read(uint64_t offset, void* buffer, uint32_t count) const {
    // Comparing count with what remains avoids overflow in offset + count: with size 100, offset
    // 90 and count 20, 20 <= 10 fails and readAt_ is not called.
    return offset <= size_ && count <= size_ - offset && readAt_(offset, buffer, count);
  }

private:
  // Held by reference, so the reader must outlive this object.
  const ReadAtFunction& readAt_;
  uint64_t size_;
};

// In the resource directory at dirOffset (relative to the resource root), the entry with the
// given id, or the first entry when id is nothing. Returns its raw OffsetToData field.
std::optional<uint32_t> FindEntry(const Bounded& file, uint64_t root, uint32_t dirOffset, std::optional<uint32_t> id) {
  uint8_t dir[16];
  if (!file.Read(root + dirOffset, dir, sizeof(dir))) return std::nullopt;
  // Named entries come first, then those with ids, in one array after the 16-byte header. Two
  // 16-bit counts add up to at most 131070, which bounds the loop.
  const uint32_t count = LoadU16(dir + 12) + LoadU16(dir + 14);
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t entry[8];
    if (!file.Read(root + dirOffset + 16 + 8ull * i, entry, sizeof(entry))) return std::nullopt;
    // A named entry has the top bit set in its first field, so it cannot match a small id such as
    // 16.
    if (!id || LoadU32(entry) == *id) return LoadU32(entry + 4);
  }
  return std::nullopt;
}

}  // namespace

ReadAtFunction ReaderOf(std::string_view bytes) {
  return [bytes](uint64_t offset, void* buffer, uint32_t count) {
    if (offset > bytes.size() || count > bytes.size() - offset) return false;
    std::memcpy(buffer, bytes.data() + offset, count);
    return true;
  };
}

std::optional<PeHeaders> PeHeaders::Read(const ReadAtFunction& readAt, uint64_t fileSize) {
  const Bounded file(readAt, fileSize);
  uint8_t dos[64];
  if (!file.Read(0, dos, sizeof(dos)) || dos[0] != 'M' || dos[1] != 'Z') return std::nullopt;
  PeHeaders h;
  const uint32_t peOffset = LoadU32(dos + 0x3C);
  uint8_t coff[24];
  if (!file.Read(peOffset, coff, sizeof(coff)) || std::memcmp(coff, "PE\0\0", 4) != 0) return std::nullopt;
  // Added in 64 bits, because peOffset comes from the file and may lie close to 4 GiB.
  h.CoffOffset = peOffset + 4ull;
  const uint16_t sectionCount = LoadU16(coff + 4 + 2);
  const uint16_t optionalSize = LoadU16(coff + 4 + 16);
  h.OptionalOffset = peOffset + 24ull;
  uint8_t optional[96];
  if (sectionCount > MaxSections || optionalSize < sizeof(optional) ||
      !file.Read(h.OptionalOffset, optional, sizeof(optional)))
    return std::nullopt;
  const uint16_t magic = LoadU16(optional);
  if (magic != 0x10B && magic != 0x20B) return std::nullopt;
  h.Is64 = magic == 0x20B;
  h.SectionAlignment = LoadU32(optional + 32);
  h.FileAlignment = LoadU32(optional + 36);
  h.SizeOfImage = LoadU32(optional + PeSizeOfImageField);
  h.SizeOfHeaders = LoadU32(optional + 60);
  h.Checksum = LoadU32(optional + PeChecksumField);
  const uint32_t directoriesAt = h.Is64 ? 112 : 96;
  uint8_t count[4];
  // The directory count is the last field before the directories, at 92 or 108, hence the 4 bytes
  // back.
  if (optionalSize < directoriesAt || !file.Read(h.OptionalOffset + directoriesAt - 4, count, 4)) return std::nullopt;
  // Only the entries that the optional header has room for count.
  const uint32_t room = (optionalSize - directoriesAt) / 8;
  // A 240-byte optional header of a 64-bit image has room for (240 - 112) / 8 = 16 entries. A
  // larger stated count is cut to that, so no valid index reaches into the section table.
  h.DirectoryCount = LoadU32(count) < room ? LoadU32(count) : room;
  h.SectionTableOffset = h.OptionalOffset + optionalSize;
  h.Sections.resize(sectionCount);
  for (uint16_t i = 0; i < sectionCount; ++i) {
    uint8_t header[PeSectionHeaderSize];
    if (!file.Read(h.SectionTableOffset + uint64_t{PeSectionHeaderSize} * i, header, sizeof(header))) return std::nullopt;
    // The order must match the fields of PeSection: virtual size, virtual address, raw size, raw
    // offset.
    h.Sections[i] = {LoadU32(header + 8), LoadU32(header + 12), LoadU32(header + 16), LoadU32(header + 20)};
  }
  return h;
}

// The first section whose raw data covers rva decides. With VirtualAddress 0x1000, RawSize 0x200
// and RawOffset 0x400, rva 0x1010 gives 0x410, while 0x1200 is past the raw data and matches
// nothing there, even if VirtualSize is larger. The result is not compared with the file size;
// callers must do that.
std::optional<uint64_t> PeHeaders::FileOffset(uint32_t rva) const {
  for (const auto& s : Sections)
    if (rva >= s.VirtualAddress && rva - s.VirtualAddress < s.RawSize) return uint64_t{s.RawOffset} + (rva - s.VirtualAddress);
  return std::nullopt;
}

PeDataDirectory ReadDataDirectory(const ReadAtFunction& readAt, uint64_t fileSize, const PeHeaders& headers,
                                  uint32_t index) {
  uint8_t entry[8];
  if (index >= headers.DirectoryCount || !Bounded(readAt, fileSize).Read(headers.DirectoryEntryOffset(index), entry, 8))
    return {};
  return {LoadU32(entry), LoadU32(entry + 4)};
}

uint64_t SignedContentEnd(const ReadAtFunction& readAt, uint64_t fileSize, const PeHeaders& headers) {
  const PeDataDirectory table = ReadDataDirectory(readAt, fileSize, headers, PeSecurityDirectory);
  // The size is tested only once Address is known to be within the file, so the subtraction cannot
  // wrap.
  if (table.Address == 0 || table.Size == 0 || table.Address > fileSize || table.Size > fileSize - table.Address)
    return fileSize;
  return table.Address;
}

namespace {

// The resource of that type, of that name (the first when nothing) and its first language.
std::optional<PeResourceData> FindPeResource(const ReadAtFunction& readAt, uint64_t fileSize, const PeHeaders& headers,
                                             uint32_t type, std::optional<uint32_t> name) {
  const Bounded file(readAt, fileSize);
  const PeDataDirectory resources = ReadDataDirectory(readAt, fileSize, headers, PeResourceDirectory);
  if (resources.Address == 0) return std::nullopt;
  const auto root = headers.FileOffset(resources.Address);
  if (!root) return std::nullopt;

  // Type, then name, then language; the first two levels lead to subdirectories.
  const auto names = FindEntry(file, *root, 0, type);
  if (!names || !(*names & Subdirectory)) return std::nullopt;
  const auto languages = FindEntry(file, *root, *names & ~Subdirectory, name);
  if (!languages || !(*languages & Subdirectory)) return std::nullopt;
  const auto data = FindEntry(file, *root, *languages & ~Subdirectory, std::nullopt);
  if (!data || (*data & Subdirectory)) return std::nullopt;

  PeResourceData found;
  found.EntryOffset = *root + *data;
  uint8_t entry[8];
  if (!file.Read(found.EntryOffset, entry, sizeof(entry))) return std::nullopt;
  found.Rva = LoadU32(entry);
  found.Size = LoadU32(entry + 4);
  const auto at = headers.FileOffset(found.Rva);
  if (!at || found.Size > fileSize || *at > fileSize - found.Size) return std::nullopt;
  found.DataOffset = *at;
  return found;
}

}  // namespace

std::optional<PeResourceData> FindVersionResource(const ReadAtFunction& readAt, uint64_t fileSize,
                                                  const PeHeaders& headers) {
  return FindPeResource(readAt, fileSize, headers, VersionResourceType, std::nullopt);
}

std::optional<PeResourceData> FindManifestResource(const ReadAtFunction& readAt, uint64_t fileSize,
                                                   const PeHeaders& headers) {
  return FindPeResource(readAt, fileSize, headers, ManifestResourceType, 1);
}
