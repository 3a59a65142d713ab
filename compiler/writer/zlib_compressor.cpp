/*
 * Wraps a zlib deflate stream that hands its output to a callback. Write and Finish set up the
 * input and leave the work to Run, which drains the output buffer into the sink until zlib has
 * nothing more to give for that call. ZlibCompress joins the chunks into one string. Finish must
 * be called to get a complete stream, since the destructor only frees zlib's state.
 */
#include "compiler/writer/zlib_compressor.h"

#include <zlib.h>

#include <stdexcept>
#include <vector>

struct ZlibCompressor::Stream {
  z_stream z{};
  std::vector<unsigned char> out = std::vector<unsigned char>(65536);
};

ZlibCompressor::ZlibCompressor(int level, Sink sink) : stream_(new Stream), sink_(std::move(sink)) {
  // Throwing from here on skips the destructor, but stream_ still frees the Stream.
  if (level < 0 || level > 9) throw std::invalid_argument("zlib level must be 0 to 9");
  if (deflateInit(&stream_->z, level) != Z_OK) throw std::runtime_error("deflateInit failed");
}

ZlibCompressor::~ZlibCompressor() { deflateEnd(&stream_->z); }

void ZlibCompressor::Write(const void* data, size_t size) {
  if (finished_) throw std::logic_error("ZlibCompressor::Write after Finish");
  const auto* bytes = static_cast<const unsigned char*>(data);
  while (size > 0) {
    // zlib counts in 32-bit units; feed large inputs in steps.
    const auto step = static_cast<uInt>(size < (1u << 30) ? size : (1u << 30));
    // The running Adler-32 begins at 1, the value zlib defines for no input, and is carried from
    // step to step; 3 GiB is fed as three steps of 1 GiB.
    plainChecksum_ = static_cast<uint32_t>(adler32(plainChecksum_, bytes, step));
    plainSize_ += step;
    stream_->z.next_in = const_cast<unsigned char*>(bytes);
    stream_->z.avail_in = step;
    Run(Z_NO_FLUSH);
    bytes += step;
    size -= step;
  }
}

void ZlibCompressor::Finish() {
  // A repeated call does nothing, so the trailer is written once.
  if (finished_) return;
  stream_->z.next_in = nullptr;
  stream_->z.avail_in = 0;
  Run(Z_FINISH);
  finished_ = true;
}

void ZlibCompressor::Run(int flush) {
  z_stream& z = stream_->z;
  for (;;) {
    z.next_out = stream_->out.data();
    z.avail_out = static_cast<uInt>(stream_->out.size());
    const int result = deflate(&z, flush);
    // Z_BUF_ERROR is let through: it only means that no progress was possible, as when the
    // previous call exactly filled the buffer and left nothing pending.
    if (result == Z_STREAM_ERROR) throw std::runtime_error("deflate failed");
    const size_t produced = stream_->out.size() - z.avail_out;
    if (produced > 0) {
      packedSize_ += produced;
      sink_(stream_->out.data(), produced);
    }
    // Without Z_FINISH, used-up input is not enough: a full output buffer may mean that more is
    // waiting, so loop again. With Z_FINISH only Z_STREAM_END counts as done.
    if (flush == Z_FINISH ? result == Z_STREAM_END : (z.avail_in == 0 && z.avail_out != 0)) return;
  }
}

std::string ZlibCompress(std::string_view plain, int level) {
  std::string packed;
  ZlibCompressor compressor(level, [&](const void* data, size_t size) {
    packed.append(static_cast<const char*>(data), size);
  });
  compressor.Write(plain.data(), plain.size());
  compressor.Finish();
  return packed;
}
