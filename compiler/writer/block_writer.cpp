#include "compiler/writer/block_writer.h"

#include <zlib.h>

#include <cstdint>
#include <stdexcept>

#include "compiler/writer/le_bytes.h"
#include "compiler/writer/zlib_compressor.h"

std::string MakeBlock(std::string_view payload, const BlockOptions& options) {
  if (payload.size() > INT32_MAX) throw std::length_error("block payload too large");
  const std::string packed = options.Compress ? ZlibCompress(payload, options.Level) : std::string();
  if (packed.size() > INT32_MAX) throw std::length_error("compressed block too large");

  ByteWriter header;
  header.I32(options.Compress ? static_cast<int32_t>(packed.size()) : -1);
  header.I32(static_cast<int32_t>(payload.size()));
  header.U32(static_cast<uint32_t>(
      adler32(1, reinterpret_cast<const Bytef*>(payload.data()), static_cast<uInt>(payload.size()))));

  ByteWriter block;
  const std::string& headerBytes = header.Data();
  block.U32(static_cast<uint32_t>(
      adler32(1, reinterpret_cast<const Bytef*>(headerBytes.data()), static_cast<uInt>(headerBytes.size()))));
  block.Bytes(headerBytes);
  block.Bytes(options.Compress ? std::string_view(packed) : payload);
  return block.Take();
}
