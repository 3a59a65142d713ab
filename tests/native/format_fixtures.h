// Helpers for the format tests: a scratch directory, whole-file access, and little-endian byte
// building written independently of the format writer, so that fixtures pin both sides.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

// Owns one folder per test, named after suite and test, and deletes it at the end. It must be
// created while a test runs, since the name comes from the current test. Two objects in one test
// would share the folder, and the second would empty it.
class ScratchDir {
public:
  ScratchDir() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = std::filesystem::temp_directory_path() /
            ("ob-fmt-" + std::string(test->test_suite_name()) + "-" + test->name());
    // Clears what an interrupted earlier run may have left.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() { std::filesystem::remove_all(path_); }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  std::string Path() const { return path_.string(); }

private:
  std::filesystem::path path_;
};

// A file that cannot be opened reads as empty text, just like an empty file.
inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces an existing file. The temporary stream closes at the end of the statement, so the bytes
// can be read back at once.
inline void WriteWholeFile(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Bytes that zlib cannot shrink, so that stored sizes are predictable.
inline std::string Incompressible(size_t size, unsigned seed) {
  // The standard fixes this generator's sequence, so a seed gives the same bytes on every
  // platform.
  std::mt19937 random(seed);
  std::string out(size, '\0');
  for (char& c : out) c = static_cast<char>(random());
  return out;
}

inline std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// Lowest byte first, whatever the host's byte order: 0x12345678 becomes 78 56 34 12.
inline std::string Le32(uint32_t v) { return Bytes({int(v & 0xFF), int(v >> 8 & 0xFF), int(v >> 16 & 0xFF), int(v >> 24)}); }

inline std::string Str(std::string_view text) { return Le32(static_cast<uint32_t>(text.size())) + std::string(text); }

inline uint32_t Adler(std::string_view bytes) {
  return static_cast<uint32_t>(adler32(1, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// A block with the given header fields and data; HeaderChecksum is computed unless given.
inline std::string RawBlock(int32_t storedSize, int32_t plainSize, uint32_t plainChecksum,
                            std::string_view data) {
  // The header checksum covers these twelve bytes, not the data. Sizes are taken as given, so a
  // test can build a block that contradicts its data.
  const std::string header = Le32(static_cast<uint32_t>(storedSize)) +
                             Le32(static_cast<uint32_t>(plainSize)) + Le32(plainChecksum);
  return Le32(Adler(header)) + header + std::string(data);
}

inline std::string StoredBlock(std::string_view payload) {
  // A stored size of -1 marks uncompressed data; the plain size then gives its length.
  return RawBlock(-1, static_cast<int32_t>(payload.size()), Adler(payload), payload);
}

// zlib's own one-shot compressor, independent of the writer's streaming one.
inline std::string ZlibStream(std::string_view plain) {
  // Holds the buffer's capacity going in and the stream's real length coming out, hence the
  // resize.
  uLongf size = compressBound(static_cast<uLong>(plain.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(plain.data()),
            static_cast<uLong>(plain.size()), 9);
  out.resize(size);
  return out;
}

// The checksum is that of the plain payload, not of the stream.
inline std::string CompressedBlock(std::string_view payload) {
  const std::string stream = ZlibStream(payload);
  return RawBlock(static_cast<int32_t>(stream.size()), static_cast<int32_t>(payload.size()),
                  Adler(payload), stream);
}
