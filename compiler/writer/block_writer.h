// Checksummed blocks: HeaderChecksum, BlockHeader (StoredSize, PlainSize, PlainChecksum), data.
#pragma once

#include <string>
#include <string_view>

struct BlockOptions {
  bool Compress = true;         // false: stored, StoredSize -1
  int Level = 9;                // zlib level when compressing
  bool StoreIfSmaller = false;  // store a payload whose compressed form would not be smaller
};

// The complete block holding payload (16 header bytes and the data).
std::string MakeBlock(std::string_view payload, const BlockOptions& options = {});
