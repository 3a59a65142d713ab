#include "compiler/piece_deflate.h"

#include <algorithm>
#include <stdexcept>
#include <zlib.h>

uint64_t DeflatePieceCount(uint64_t size) { return size == 0 ? 1 : (size + DeflatePieceSize - 1) / DeflatePieceSize; }

std::string ZlibHeader(int level) {
  // The compression level's hint in the header, as zlib's own encoder sets it.
  const unsigned levelFlags = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
  unsigned header = (0x78u << 8) | (levelFlags << 6);
  header += 31 - header % 31;
  return {static_cast<char>(header >> 8), static_cast<char>(header & 0xFF)};
}

std::string ZlibTrailer(uint32_t adler) {
  return {static_cast<char>(adler >> 24), static_cast<char>(adler >> 16), static_cast<char>(adler >> 8),
          static_cast<char>(adler)};
}

std::string DeflatePiece(std::string_view dictionary, std::string_view piece, int level, bool last) {
  if (level < 0 || level > 9) throw std::invalid_argument("compression level out of range");
  if (dictionary.size() > DeflateDictionarySize || piece.size() > UINT32_MAX / 2)
    throw std::invalid_argument("deflate piece too large");
  z_stream stream{};
  if (deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("cannot set up the compressor");
  struct End {
    z_stream& s;
    ~End() { deflateEnd(&s); }
  } end{stream};
  if (!dictionary.empty() &&
      deflateSetDictionary(&stream, reinterpret_cast<const Bytef*>(dictionary.data()),
                           static_cast<uInt>(dictionary.size())) != Z_OK)
    throw std::runtime_error("cannot prime the compressor");
  // The bound leaves room for the final block; a sync flush adds at most a few bytes more.
  std::string packed(deflateBound(&stream, static_cast<uLong>(piece.size())) + 16, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
  stream.avail_in = static_cast<uInt>(piece.size());
  stream.next_out = reinterpret_cast<Bytef*>(packed.data());
  stream.avail_out = static_cast<uInt>(packed.size());
  const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
  const int result = deflate(&stream, flush);
  if ((last && result != Z_STREAM_END) || (!last && (result != Z_OK || stream.avail_out == 0)))
    throw std::runtime_error("compression failed");
  packed.resize(stream.total_out);
  return packed;
}

uint32_t CombineAdler32(uint32_t a, uint32_t b, uint64_t bSize) {
  return static_cast<uint32_t>(adler32_combine(a, b, static_cast<z_off_t>(bSize)));
}

uint32_t Adler32(std::string_view bytes) {
  uLong adler = adler32(0, nullptr, 0);
  while (!bytes.empty()) {
    const auto step = static_cast<uInt>(std::min<size_t>(bytes.size(), 1u << 30));
    adler = adler32(adler, reinterpret_cast<const Bytef*>(bytes.data()), step);
    bytes.remove_prefix(step);
  }
  return static_cast<uint32_t>(adler);
}

std::string DeflateInPieces(std::string_view plain, int level) {
  std::string stream = ZlibHeader(level);
  const uint64_t count = DeflatePieceCount(plain.size());
  for (uint64_t i = 0; i < count; ++i) {
    const size_t start = i * DeflatePieceSize;
    const size_t dictionaryStart = start > DeflateDictionarySize ? start - DeflateDictionarySize : 0;
    stream += DeflatePiece(plain.substr(dictionaryStart, start - dictionaryStart),
                           plain.substr(start, DeflatePieceSize), level, i + 1 == count);
  }
  return stream + ZlibTrailer(Adler32(plain));
}
