/*
 * Finds the version resource through the PE headers, reads only its fixed-size beginning and
 * checks that before taking the two version numbers from it. All access goes through a read
 * callback, which the file variant builds over a stream.
 */
#include "compiler/pe_version.h"

#include <fstream>
#include <stdexcept>

#include "common/lebytes.h"

namespace {

constexpr uint32_t FixedInfoSignature = 0xFEEF04BD;

}  // namespace

std::optional<FileVersion> ReadPeVersion(const ReadAtFunction& readAt, uint64_t size) {
  const auto headers = PeHeaders::Read(readAt, size);
  if (!headers) return std::nullopt;
  const auto resource = FindVersionResource(readAt, size, *headers);
  // VS_VERSIONINFO: three words, the key "VS_VERSION_INFO" in UTF-16 with its terminator, padding
  // to 32 bits, then the fixed file information.
  constexpr uint32_t FixedAt = 40, FixedSize = 52;
  // Three words (6 bytes) and 16 UTF-16 units (32) make 38, padded to 40.
  if (!resource || resource->Size < FixedAt + FixedSize) return std::nullopt;
  uint8_t block[FixedAt + FixedSize];
  if (!readAt(resource->DataOffset, block, sizeof(block))) return std::nullopt;
  static const char Key[] = "VS_VERSION_INFO";
  // Sixteen units include the terminator, so a longer key with the same start does not match.
  for (int i = 0; i < 16; ++i)
    if (LoadU16(block + 6 + 2 * i) != static_cast<uint8_t>(Key[i])) return std::nullopt;
  if (LoadU16(block + 2) < FixedSize || LoadU32(block + FixedAt) != FixedInfoSignature) return std::nullopt;
  return FileVersion{LoadU32(block + FixedAt + 8), LoadU32(block + FixedAt + 12)};
}

std::optional<FileVersion> ReadPeVersionOfFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot open " + path);
  file.seekg(0, std::ios::end);
  const auto size = static_cast<uint64_t>(file.tellg());
  const ReadAtFunction readAt = [&file](uint64_t offset, void* buffer, uint32_t count) {
    // An earlier read past the end would otherwise make every later one fail.
    file.clear();
    file.seekg(static_cast<std::streamoff>(offset));
    file.read(static_cast<char*>(buffer), count);
    return static_cast<uint32_t>(file.gcount()) == count;
  };
  return ReadPeVersion(readAt, size);
}
