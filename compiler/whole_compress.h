// Compression of a whole file held in memory into a zlib stream, with a faster and stronger
// encoder than zlib's own where the build has one. Used for files up to WholeCompressLimit; larger
// files are streamed through ZlibCompressor so that memory stays bounded.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr size_t WholeCompressLimit = 16u << 20;

// Whether CompressWhole is available in this build.
bool WholeCompressAvailable();

// The zlib stream (header, deflate data, Adler-32 trailer) of plain at level 0 to 9.
std::string CompressWhole(std::string_view plain, int level);
