// Streaming zlib compression (zlib format: header, deflate data, Adler-32 trailer).
// Each instance owns its stream; instances on different threads share nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class ZlibCompressor {
public:
  // Receives compressed bytes as they are produced, in chunks of at most 64 KiB.
  using Sink = std::function<void(const void* data, size_t size)>;

  // level: zlib's 0 (store) to 9 (best). Raises std::invalid_argument for another level.
  ZlibCompressor(int level, Sink sink);
  ~ZlibCompressor();
  ZlibCompressor(const ZlibCompressor&) = delete;
  ZlibCompressor& operator=(const ZlibCompressor&) = delete;

  // Feeds plain bytes; compressed output reaches the sink as it becomes available.
  void Write(const void* data, size_t size);
  // Completes the stream (trailer included); nothing may be written afterwards.
  void Finish();

  uint64_t PlainSize() const noexcept { return plainSize_; }
  uint64_t PackedSize() const noexcept { return packedSize_; }
  uint32_t PlainChecksum() const noexcept { return plainChecksum_; }  // Adler-32 of the input

private:
  void Run(int flush);

  struct Stream;
  std::unique_ptr<Stream> stream_;
  Sink sink_;
  uint64_t plainSize_ = 0;
  uint64_t packedSize_ = 0;
  uint32_t plainChecksum_ = 1;
  bool finished_ = false;
};

// The whole of plain as one zlib stream.
std::string ZlibCompress(std::string_view plain, int level);
