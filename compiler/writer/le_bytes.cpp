/*
 * Writes numbers byte by byte with shifts, so the output does not depend on the machine's byte
 * order: 0x01020304 becomes 04 03 02 01.
 */
#include "compiler/writer/le_bytes.h"

#include <stdexcept>

void ByteWriter::U32(uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out_.push_back(static_cast<char>(value >> shift));
}

void ByteWriter::String(std::string_view bytes) {
  if (bytes.size() > UINT32_MAX) throw std::length_error("record string too long");
  U32(static_cast<uint32_t>(bytes.size()));
  Bytes(bytes);
}

void PutU32(std::string& bytes, size_t offset, uint32_t value) {
  // at() throws std::out_of_range rather than write past the end.
  for (int i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<char>(value >> (8 * i));
}
