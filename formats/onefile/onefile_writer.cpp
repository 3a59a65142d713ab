/*
 * Builds the padding and locator that go after the file data, ending with a CRC-32 over the
 * locator's earlier bytes.
 */
#include "formats/onefile/onefile_writer.h"

#include <zlib.h>

#include "compiler/writer/le_bytes.h"

std::string LocatorTrailer(const OneFileLocator& locator) {
  ByteWriter fields;
  fields.Bytes(LocatorSignature);
  fields.U32(locator.DataOffset);
  fields.U32(locator.FilesOffset);
  fields.U32(locator.FilesEnd);
  const std::string& bytes = fields.Data();
  fields.U32(static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()))));
  // FilesEnd 13 gives 3 zero bytes; the outer modulo turns 8 into 0 when FilesEnd is already
  // aligned.
  const std::string alignment((LocatorAlignment - locator.FilesEnd % LocatorAlignment) % LocatorAlignment, '\0');
  return alignment + fields.Take();
}
