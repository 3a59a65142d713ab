/*
 * Builds a block from the inside out: the data is packed first, since the header needs its final
 * size, and the header is finished before its own checksum is taken.
 */
#include "compiler/writer/block_writer.h"

#include <zlib.h>

#include <cstdint>
#include <stdexcept>

#include "compiler/writer/le_bytes.h"
#include "compiler/writer/zlib_compressor.h"

std::string MakeBlock(std::string_view payload, const BlockOptions& options) {
  // Both sizes go into signed 32-bit fields, where -1 has a meaning of its own.
  if (payload.size() > INT32_MAX) throw std::length_error("block payload too large");
  std::string packed;
  bool compressed = options.Compress;
  if (compressed) {
    packed = ZlibCompress(payload, options.Level);
    // Tiny records grow under zlib's header and trailer.
    if (options.StoreIfSmaller && packed.size() >= payload.size()) compressed = false;
  }
  if (packed.size() > INT32_MAX) throw std::length_error("compressed block too large");

  ByteWriter header;
  // -1 marks stored data, whether asked for or chosen because packing saved nothing; a 10-byte
  // payload that packs to 10 or more is stored under StoreIfSmaller.
  header.I32(compressed ? static_cast<int32_t>(packed.size()) : -1);
  header.I32(static_cast<int32_t>(payload.size()));
  // Taken over the plain bytes, so it is the same for stored and compressed data.
  header.U32(static_cast<uint32_t>(
      adler32(1, reinterpret_cast<const Bytef*>(payload.data()), static_cast<uInt>(payload.size()))));

  ByteWriter block;
  const std::string& headerBytes = header.Data();
  // Covers only the 12 header bytes, not the data.
  block.U32(static_cast<uint32_t>(
      adler32(1, reinterpret_cast<const Bytef*>(headerBytes.data()), static_cast<uInt>(headerBytes.size()))));
  block.Bytes(headerBytes);
  block.Bytes(compressed ? std::string_view(packed) : payload);
  return block.Take();
}
