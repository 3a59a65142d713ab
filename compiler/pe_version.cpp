#include "compiler/pe_version.h"

#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace {

constexpr uint32_t ResourceDirectoryIndex = 2;
constexpr uint32_t VersionResourceType = 16;
constexpr uint32_t FixedInfoSignature = 0xFEEF04BD;

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

class PeImage {
public:
  PeImage(const ReadAtFunction& readAt, uint64_t size) : readAt_(readAt), size_(size) {}

  bool Read(uint64_t offset, void* buffer, uint32_t count) const {
    return offset <= size_ && count <= size_ - offset && readAt_(offset, buffer, count);
  }

  bool ReadU32(uint64_t offset, uint32_t& value) const {
    uint8_t raw[4];
    if (!Read(offset, raw, 4)) return false;
    value = U32(raw);
    return true;
  }

  // Loads the section table and the resource directory's address; false when not a PE file.
  bool Load() {
    uint8_t dos[64];
    if (!Read(0, dos, sizeof(dos)) || dos[0] != 'M' || dos[1] != 'Z') return false;
    const uint32_t peOffset = U32(dos + 0x3C);
    uint8_t coff[24];
    if (!Read(peOffset, coff, sizeof(coff)) || std::memcmp(coff, "PE\0\0", 4) != 0) return false;
    const uint16_t sectionCount = U16(coff + 4 + 2);
    const uint16_t optionalSize = U16(coff + 4 + 16);
    const uint64_t optionalStart = peOffset + 24ull;
    uint8_t magic[2];
    if (!Read(optionalStart, magic, 2)) return false;
    uint32_t directoriesAt = 0;
    if (U16(magic) == 0x10B) directoriesAt = 96;        // 32-bit image
    else if (U16(magic) == 0x20B) directoriesAt = 112;  // 64-bit image
    else return false;
    uint32_t directoryCount = 0;
    if (!ReadU32(optionalStart + directoriesAt - 4, directoryCount)) return false;
    if (directoryCount <= ResourceDirectoryIndex) return false;
    const uint64_t entryAt = optionalStart + directoriesAt + 8ull * ResourceDirectoryIndex;
    if (entryAt + 8 > optionalStart + optionalSize) return false;
    if (!ReadU32(entryAt, resourceRva_) || resourceRva_ == 0) return false;
    sections_.resize(sectionCount);
    for (uint16_t i = 0; i < sectionCount; ++i) {
      uint8_t header[40];
      if (!Read(optionalStart + optionalSize + 40ull * i, header, sizeof(header))) return false;
      sections_[i] = {U32(header + 12), U32(header + 20), U32(header + 16)};
    }
    return true;
  }

  // File offset of a relative virtual address, when a section's raw data holds it.
  std::optional<uint64_t> FileOffset(uint32_t rva) const {
    for (const auto& s : sections_)
      if (rva >= s.address && rva - s.address < s.rawSize) return uint64_t{s.rawOffset} + (rva - s.address);
    return std::nullopt;
  }

  uint32_t ResourceRva() const { return resourceRva_; }

private:
  struct Section {
    uint32_t address, rawOffset, rawSize;
  };
  const ReadAtFunction& readAt_;
  uint64_t size_;
  uint32_t resourceRva_ = 0;
  std::vector<Section> sections_;
};

// In the resource directory at dirOffset (relative to the resource root), the entry with the
// given id, or the first entry when id is nothing. Returns its raw OffsetToData field.
std::optional<uint32_t> FindEntry(const PeImage& image, uint64_t root, uint32_t dirOffset,
                                  std::optional<uint32_t> id) {
  uint8_t dir[16];
  if (!image.Read(root + dirOffset, dir, sizeof(dir))) return std::nullopt;
  const uint32_t count = U16(dir + 12) + U16(dir + 14);
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t entry[8];
    if (!image.Read(root + dirOffset + 16 + 8ull * i, entry, sizeof(entry))) return std::nullopt;
    if (!id || U32(entry) == *id) return U32(entry + 4);
  }
  return std::nullopt;
}

}  // namespace

std::optional<FileVersion> ReadPeVersion(const ReadAtFunction& readAt, uint64_t size) {
  PeImage image(readAt, size);
  if (!image.Load()) return std::nullopt;
  const auto root = image.FileOffset(image.ResourceRva());
  if (!root) return std::nullopt;

  // Type, then name, then language; the first two levels lead to subdirectories.
  constexpr uint32_t Subdirectory = 0x80000000;
  auto names = FindEntry(image, *root, 0, VersionResourceType);
  if (!names || !(*names & Subdirectory)) return std::nullopt;
  auto languages = FindEntry(image, *root, *names & ~Subdirectory, std::nullopt);
  if (!languages || !(*languages & Subdirectory)) return std::nullopt;
  auto data = FindEntry(image, *root, *languages & ~Subdirectory, std::nullopt);
  if (!data || (*data & Subdirectory)) return std::nullopt;

  uint8_t dataEntry[8];
  if (!image.Read(*root + *data, dataEntry, sizeof(dataEntry))) return std::nullopt;
  const auto info = image.FileOffset(U32(dataEntry));
  const uint32_t infoSize = U32(dataEntry + 4);
  // VS_VERSIONINFO: three words, the key "VS_VERSION_INFO" in UTF-16 with its terminator, padding
  // to 32 bits, then the fixed file information.
  constexpr uint32_t FixedAt = 40, FixedSize = 52;
  if (!info || infoSize < FixedAt + FixedSize) return std::nullopt;
  uint8_t block[FixedAt + FixedSize];
  if (!image.Read(*info, block, sizeof(block))) return std::nullopt;
  static const char Key[] = "VS_VERSION_INFO";
  for (int i = 0; i < 16; ++i)
    if (U16(block + 6 + 2 * i) != static_cast<uint8_t>(Key[i])) return std::nullopt;
  if (U16(block + 2) < FixedSize || U32(block + FixedAt) != FixedInfoSignature) return std::nullopt;
  return FileVersion{U32(block + FixedAt + 8), U32(block + FixedAt + 12)};
}

std::optional<FileVersion> ReadPeVersionOfFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot open " + path);
  file.seekg(0, std::ios::end);
  const auto size = static_cast<uint64_t>(file.tellg());
  const ReadAtFunction readAt = [&file](uint64_t offset, void* buffer, uint32_t count) {
    file.clear();
    file.seekg(static_cast<std::streamoff>(offset));
    file.read(static_cast<char*>(buffer), count);
    return static_cast<uint32_t>(file.gcount()) == count;
  };
  return ReadPeVersion(readAt, size);
}
