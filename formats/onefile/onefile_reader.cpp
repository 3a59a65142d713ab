/*
 * Works backwards from the end of the content: the last aligned position that leaves room for a
 * locator is computed, and one read fetches everything from there to the end. A wrong signature or
 * non-zero padding means None; after that, checksum and offsets decide between Damaged and Found.
 * FindLocatorInFile supplies a bounds-checked read function over an opened file and turns
 * EInOutError into None.
 */
#include "formats/onefile/onefile_reader.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "common/binfile.h"
#include "common/errors.h"
#include "common/lebytes.h"

namespace {

bool Sound(const OneFileLocator& l, uint64_t at) {
  // Computed in 64 bits, so that rounding up a FilesEnd near the 32-bit limit cannot wrap; 1001
  // becomes 1008.
  const uint64_t alignedEnd = (uint64_t{l.FilesEnd} + LocatorAlignment - 1) / LocatorAlignment * LocatorAlignment;
  return l.DataOffset < l.FilesOffset && l.FilesOffset <= l.FilesEnd &&
         l.FilesOffset <= static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) && alignedEnd == at;
}

}  // namespace

LocatorSearch FindLocator(const ReadAtFunction& readAt, uint64_t fileSize) {
  const auto headers = PeHeaders::Read(readAt, fileSize);
  const uint64_t end = headers ? SignedContentEnd(readAt, fileSize, *headers) : fileSize;
  if (end < LocatorSize) return {};
  // The locator starts at a multiple of 8; what follows it up to the end is alignment.
  const uint64_t at = (end - LocatorSize) / LocatorAlignment * LocatorAlignment;
  uint8_t bytes[LocatorSize + LocatorAlignment - 1];
  // Between 24 and 31, which the buffer just holds: an end of 1035 gives at 1008 and count 27, so
  // 3 padding bytes.
  const auto count = static_cast<uint32_t>(end - at);
  if (!readAt(at, bytes, count)) return {};
  if (std::memcmp(bytes, LocatorSignature.data(), LocatorSignature.size()) != 0 ||
      !std::all_of(bytes + LocatorSize, bytes + count, [](uint8_t b) { return b == 0; }))
    return {};

  LocatorSearch search;
  search.State = LocatorState::Damaged;
  const auto crc = static_cast<uint32_t>(crc32(0, bytes, LocatorSize - 4));
  if (crc != LoadU32(bytes + 20)) return search;
  const OneFileLocator locator{LoadU32(bytes + 8), LoadU32(bytes + 12), LoadU32(bytes + 16)};
  if (!Sound(locator, at)) return search;
  search.State = LocatorState::Found;
  search.Locator = locator;
  return search;
}

LocatorSearch FindLocatorInFile(const std::string& path) {
  try {
    BinaryFile file(path, BinaryFile::Mode::ReadShared);
    const uint64_t size = file.Size();
    const ReadAtFunction readAt = [&file, size](uint64_t offset, void* buffer, uint32_t count) {
      // Compares by subtraction, since offset + count could overflow.
      if (offset > size || count > size - offset) return false;
      file.Seek(offset);
      file.ReadExact(buffer, count);
      return true;
    };
    return FindLocator(readAt, size);
  } catch (const EInOutError&) {
    return {};
  }
}
