/*
 * Edits a Windows program in two independent steps. The first works on the whole image in memory:
 * it appends a section holding the new version resource and points the existing resource data
 * entry at it. It leaves the header's checksum as it was, so the checksum step has to run
 * afterwards, on the finished file on disk. That step streams the file through PeChecksum and
 * overwrites the four bytes of the field.
 */
#include "compiler/pe_edit.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

#include "compiler/build.h"
#include "compiler/writer/le_bytes.h"
#include "formats/pe/pe_image.h"

namespace {

// Initialised data, readable: what a resource section is.
constexpr uint32_t ResourceSectionFlags = 0x40000040;
constexpr char ResourceSectionName[8] = {'.', 'v', 'e', 'r', 's', 'i', 'o', 'n'};

// Zero is refused too, because AlignUp divides by the alignment.
bool PowerOfTwo(uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }
// Rounds up to a multiple: 0x1234 at alignment 0x200 gives 0x1400, and a value already aligned
// stays as it is.
uint64_t AlignUp(uint64_t value, uint32_t alignment) { return (value + alignment - 1) / alignment * alignment; }

// Little-endian, built from the highest byte down. The cast keeps bytes from 0x80 up from being
// sign-extended. The caller ensures that four bytes exist at offset.
uint32_t U32At(const std::string& bytes, uint64_t offset) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[offset + i]);
  return value;
}

}  // namespace

// Every check that raises BuildError comes before the first write, so a refused image is left
// unchanged.
void ReplaceVersionResource(std::string& image, std::string_view resource) {
  const ReadAtFunction readAt = ReaderOf(image);
  const auto headers = PeHeaders::Read(readAt, image.size());
  if (!headers) throw BuildError("not a Windows program");
  const auto version = FindVersionResource(readAt, image.size(), *headers);
  if (!version) throw BuildError("the program has no version resource");
  if (!PowerOfTwo(headers->FileAlignment) || !PowerOfTwo(headers->SectionAlignment))
    throw BuildError("the program's section alignment is damaged");

  // The new section header goes after the last one, inside the headers and before any section data.
  const uint64_t headerAt = headers->SectionTableOffset + uint64_t{PeSectionHeaderSize} * headers->Sections.size();
  uint64_t firstData = headers->SizeOfHeaders;
  uint64_t imageEnd = 0;
  for (const PeSection& s : headers->Sections) {
    // A section without raw data occupies nothing in the file, so its offset must not lower the
    // limit.
    if (s.RawSize != 0) firstData = std::min<uint64_t>(firstData, s.RawOffset);
    // Either size can be the larger one; taking the maximum keeps the new section clear of both.
    imageEnd = std::max<uint64_t>(imageEnd, uint64_t{s.VirtualAddress} + std::max(s.VirtualSize, s.RawSize));
  }
  // The slot must also be all zeros, since other data can sit between the section table and the
  // first section. When only zeros follow, the search returns npos, which passes.
  if (headerAt + PeSectionHeaderSize > firstData ||
      image.find_first_not_of('\0', headerAt) < headerAt + PeSectionHeaderSize)
    throw BuildError("the program has no room for another section");

  const uint64_t address = AlignUp(imageEnd, headers->SectionAlignment);
  // Counted from the end of the file, not of the last section, so data appended behind the
  // sections stays in place. With alignment 0x200, an image of 0x1A10 bytes and a resource of
  // 0x2C4 give offset 0x1C00 and raw size 0x400.
  const uint64_t rawOffset = AlignUp(image.size(), headers->FileAlignment);
  const uint64_t rawSize = AlignUp(resource.size(), headers->FileAlignment);
  const uint64_t newImageSize = AlignUp(address + resource.size(), headers->SectionAlignment);
  // The header fields hold 32 bits; the sums are made in 64 so that an overflow shows here.
  if (newImageSize > UINT32_MAX || rawOffset + rawSize > UINT32_MAX)
    throw BuildError("the program is too large for another section");

  ByteWriter section;
  section.Bytes(std::string_view(ResourceSectionName, sizeof ResourceSectionName));
  section.U32(static_cast<uint32_t>(resource.size()));  // virtual size
  section.U32(static_cast<uint32_t>(address));
  section.U32(static_cast<uint32_t>(rawSize));
  section.U32(static_cast<uint32_t>(rawOffset));
  section.Bytes(std::string(12, '\0'));  // relocations and line numbers: none
  section.U32(ResourceSectionFlags);
  // Replaces exactly as many bytes as it writes, so no later offset shifts.
  image.replace(headerAt, PeSectionHeaderSize, section.Data());

  const uint64_t countAt = headers->CoffOffset + 2;
  const auto count = static_cast<uint16_t>(headers->Sections.size() + 1);
  image[countAt] = static_cast<char>(count & 0xFF);
  image[countAt + 1] = static_cast<char>(count >> 8);
  PutU32(image, headers->OptionalOffset + PeSizeOfImageField, static_cast<uint32_t>(newImageSize));
  const uint64_t initialisedAt = headers->OptionalOffset + PeSizeOfInitializedDataField;
  PutU32(image, initialisedAt, U32At(image, initialisedAt) + static_cast<uint32_t>(rawSize));
  // The data entry holds an address relative to the loaded image, not a file offset, hence address
  // and not rawOffset.
  PutU32(image, version->EntryOffset, static_cast<uint32_t>(address));
  PutU32(image, version->EntryOffset + 4, static_cast<uint32_t>(resource.size()));

  image.resize(rawOffset, '\0');
  image.append(resource);
  image.resize(rawOffset + rawSize, '\0');
}

void PeChecksum::Add(const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  // position_ runs on across calls, so a 16-bit word split between two chunks is still added
  // correctly: even offsets give the low byte, odd ones the high byte.
  for (size_t i = 0; i < size; ++i, ++position_) {
    // Skipped bytes count as zero but still advance position_, which Value adds as the file's
    // length.
    if (position_ >= field_ && position_ < field_ + 4) continue;
    sum_ += (position_ & 1) ? uint64_t{bytes[i]} << 8 : bytes[i];
  }
}

uint32_t PeChecksum::Value() const {
  // Folds a copy until no carry is left: 0x2FFFE becomes 0x10000, then 1.
  uint64_t sum = sum_;
  while (sum > 0xFFFF) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint32_t>(sum + position_);
}

void UpdatePeChecksum(const std::filesystem::path& file) {
  std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
  if (!stream) throw BuildError("cannot open " + file.string());
  std::string head(1 << 16, '\0');  // more than the headers of any program
  stream.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(stream.gcount()));
  // A file shorter than the buffer leaves the stream in a failed state, in which the seek would do
  // nothing.
  stream.clear();
  stream.seekg(0, std::ios::end);
  const auto size = static_cast<uint64_t>(stream.tellg());
  const auto headers = PeHeaders::Read(ReaderOf(head), head.size());
  if (!headers) throw BuildError(file.string() + " is no Windows program");
  if (headers->Checksum == 0) return;

  const uint64_t field = headers->OptionalOffset + PeChecksumField;
  PeChecksum checksum(field);
  stream.seekg(0);
  std::vector<char> buffer(1 << 20);
  while (stream) {
    stream.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    checksum.Add(buffer.data(), static_cast<size_t>(stream.gcount()));
  }
  // The loop ends by failing at the end of the file, so the byte count is what tells a complete
  // read from one cut short.
  if (stream.bad() || checksum.Length() != size) throw BuildError("cannot read " + file.string());
  std::string value(4, '\0');
  PutU32(value, 0, checksum.Value());
  stream.clear();
  stream.seekp(static_cast<std::streamoff>(field));
  stream.write(value.data(), 4);
  // Flushing forces the buffered bytes out, so that a write error is noticed here.
  if (!stream.flush()) throw BuildError("cannot write " + file.string());
}
