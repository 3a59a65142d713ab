#include "compiler/piece_deflate.h"

#include <libdeflate.h>
#include <zlib.h>
#include <zopfli/deflate.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>

uint64_t DeflatePieceCount(uint64_t size) { return size == 0 ? 1 : (size + DeflatePieceSize - 1) / DeflatePieceSize; }

std::string ZlibHeader(int level) {
  // The compression level's hint in the header, as zlib's own encoder sets it for levels 0 to 9.
  const unsigned levelFlags = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
  unsigned header = (0x78u << 8) | (levelFlags << 6);
  header += 31 - header % 31;
  return {static_cast<char>(header >> 8), static_cast<char>(header & 0xFF)};
}

std::string ZlibTrailer(uint32_t adler) {
  return {static_cast<char>(adler >> 24), static_cast<char>(adler >> 16), static_cast<char>(adler >> 8),
          static_cast<char>(adler)};
}

namespace {

struct CompressorDeleter {
  void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};

// One compressor per thread and level, made once: making one costs more than a small piece.
libdeflate_compressor& CompressorFor(int level) {
  thread_local std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressors[LibdeflateMaxLevel + 1];
  auto& compressor = compressors[level];
  if (!compressor) compressor.reset(libdeflate_alloc_compressor(level));
  if (!compressor) throw std::runtime_error("cannot set up the compressor");
  return *compressor;
}

// Where, in bits, the final block of a raw deflate stream starts and the stream ends, found by
// inflating it block by block (which also proves the data sound).
struct FinalBlock {
  uint64_t Start = 0, End = 0;
};
FinalBlock FindFinalBlock(std::string_view raw, size_t plainSize) {
  z_stream stream{};
  if (inflateInit2(&stream, -15) != Z_OK) throw std::runtime_error("cannot set up the decompressor");
  struct End {
    z_stream& s;
    ~End() { inflateEnd(&s); }
  } end{stream};
  std::string plain(plainSize + 1, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
  stream.avail_in = static_cast<uInt>(raw.size());
  stream.next_out = reinterpret_cast<Bytef*>(plain.data());
  stream.avail_out = static_cast<uInt>(plain.size());
  // data_type's low six bits: the bits taken from the input but not yet used (more than 7 after
  // the byte-wise decoder).
  const auto bitsTaken = [&] { return stream.total_in * 8 - static_cast<uint64_t>(stream.data_type & 63); };
  FinalBlock block;
  for (;;) {
    // Z_BLOCK stops at the end of each block.
    const int result = inflate(&stream, Z_BLOCK);
    if (result == Z_STREAM_END) break;
    if (result != Z_OK) throw std::runtime_error("the compressor's output does not inflate");
    // After an end-of-block code: the next block starts here, or, after the final one, the
    // stream ends (before the bits that fill its last byte).
    if (stream.data_type & 128) (stream.data_type & 64 ? block.End : block.Start) = bitsTaken();
  }
  if (stream.total_out != plainSize || block.End == 0)
    throw std::runtime_error("the compressor's output inflates to another size");
  return block;
}

// The piece as one raw deflate stream at level.
std::string Compress(std::string_view piece, int level) {
  libdeflate_compressor& compressor = CompressorFor(level);
  std::string packed(libdeflate_deflate_compress_bound(&compressor, piece.size()) + 8, '\0');
  const size_t size = libdeflate_deflate_compress(&compressor, piece.data(), piece.size(), packed.data(), packed.size());
  if (size == 0) throw std::runtime_error("compression failed");
  packed.resize(size);
  return packed;
}

// The piece as one raw deflate stream by zopfli's optimal parser: a few iterations of its cost
// model, and as many blocks tried as the piece has 16 KiB (3 at least, 15 at most), beyond which
// the splitter's time grows faster than what it saves.
std::string CompressOptimally(std::string_view piece) {
  ZopfliOptions options;
  ZopfliInitOptions(&options);
  options.numiterations = 3;
  options.blocksplittingmax = static_cast<int>(std::clamp<size_t>(piece.size() >> 14, 3, 15));
  unsigned char bitPointer = 0;
  unsigned char* out = nullptr;
  size_t outSize = 0;
  ZopfliDeflate(&options, 2, 1, reinterpret_cast<const unsigned char*>(piece.data()), piece.size(), &bitPointer,
                &out, &outSize);
  std::unique_ptr<unsigned char, decltype(&free)> owned(out, &free);
  if (outSize == 0) throw std::runtime_error("compression failed");
  return {reinterpret_cast<const char*>(out), outSize};
}

// The smaller of two encodings, the first on a tie.
void KeepSmaller(std::string& packed, std::string other) {
  if (other.size() < packed.size()) packed = std::move(other);
}

}  // namespace

std::string DeflatePiece(std::string_view piece, int level, bool last) {
  if (level < 0 || level > MaxCompressionLevel) throw std::invalid_argument("compression level out of range");
  if (piece.size() > UINT32_MAX / 2) throw std::invalid_argument("deflate piece too large");
  std::string packed = Compress(piece, std::min(level, LibdeflateMaxLevel));
  // Data that shrinks this much (text, mostly) gains most from the next level's optimal parsing,
  // for a small part of the time that level takes on everything.
  if (level == DefaultCompressionLevel && packed.size() * SecondTryRatio < piece.size())
    KeepSmaller(packed, Compress(piece, level + 1));
  if (level == MaxCompressionLevel && piece.size() >= OptimalParseMinSize && piece.size() <= OptimalParseMaxSize &&
      packed.size() * 2 < piece.size())
    KeepSmaller(packed, CompressOptimally(piece));
  if (last) return packed;
  // The final block becomes an ordinary one, and an empty stored block ends the piece on a byte
  // boundary, as a sync flush does: 3 bits of block header, the bits up to the byte, then
  // LEN = 0 and NLEN = FFFFh.
  const FinalBlock block = FindFinalBlock(packed, piece.size());
  packed[block.Start / 8] = static_cast<char>(packed[block.Start / 8] & ~(1u << (block.Start % 8)));
  const uint64_t headerEnd = block.End + 3;
  packed.resize((headerEnd + 7) / 8);
  if (block.End % 8) packed[block.End / 8] = static_cast<char>(packed[block.End / 8] & ((1u << (block.End % 8)) - 1));
  for (uint64_t byte = block.End / 8 + (block.End % 8 ? 1 : 0); byte < packed.size(); ++byte) packed[byte] = 0;
  return packed + std::string("\0\0\xFF\xFF", 4);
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
  for (uint64_t i = 0; i < count; ++i)
    stream += DeflatePiece(plain.substr(i * DeflatePieceSize, DeflatePieceSize), level, i + 1 == count);
  return stream + ZlibTrailer(Adler32(plain));
}
