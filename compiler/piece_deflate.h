// One zlib stream made of pieces compressed independently, so that the pieces of one file can be
// compressed on several threads. Each piece is raw deflate data of its own input; all but the last
// end with a block that is not final and on a byte boundary (as a sync flush ends), the last with
// the final block; the pieces joined between a zlib header and the combined Adler-32 form one
// ordinary zlib stream that any inflater reads. The split depends only on the input's size, never
// on the number of threads, so the bytes are the same however the work is spread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr size_t DeflatePieceSize = 1u << 20;

// Compression levels: 0 stores, 1 is the fastest, 12 libdeflate's smallest. At the default level,
// a piece that it shrinks to less than 1/SecondTryRatio is compressed again at the next level,
// which keeps the smaller. MaxCompressionLevel compresses as 12 does, then compresses the pieces
// of OptimalParseMinSize to OptimalParseMaxSize bytes that 12 at least halves once more with
// zopfli's optimal parser, and keeps the smaller: those are where that parser gains most for its
// time (about 1.5% on text; on larger pieces it takes longer for less).
inline constexpr int MaxCompressionLevel = 13;
inline constexpr int LibdeflateMaxLevel = 12;
inline constexpr int DefaultCompressionLevel = 9;
inline constexpr size_t SecondTryRatio = 7;
inline constexpr size_t OptimalParseMinSize = 8u << 10, OptimalParseMaxSize = 128u << 10;

// The number of pieces of an input of size bytes: at least one, also for an empty input.
uint64_t DeflatePieceCount(uint64_t size);

// The two header bytes of a zlib stream at a level (32 KiB window, no dictionary).
std::string ZlibHeader(int level);
// The trailer: the Adler-32 of all the input, most significant byte first.
std::string ZlibTrailer(uint32_t adler);

// Raw deflate data of piece at level. The last piece ends the stream; the others end on a byte
// boundary so that the next piece's data can follow directly.
std::string DeflatePiece(std::string_view piece, int level, bool last);

// The Adler-32 of pieces a and b in a row, b being bSize bytes long (at most a piece).
uint32_t CombineAdler32(uint32_t a, uint32_t b, uint64_t bSize);
uint32_t Adler32(std::string_view bytes);

// The whole zlib stream of plain, pieces compressed one after another: the same bytes a parallel
// compression of the pieces gives.
std::string DeflateInPieces(std::string_view plain, int level);
