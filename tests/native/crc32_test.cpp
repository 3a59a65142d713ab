#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "common/crc32.h"

namespace {

uint32_t Checksum(const std::string& text, uint32_t start = 0) {
  return Crc32(start, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

TEST(Crc32, GivesTheStandardCheckValues) {
  EXPECT_EQ(Checksum(""), 0u);
  EXPECT_EQ(Checksum("123456789"), 0xCBF43926u);
  EXPECT_EQ(Checksum("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
  EXPECT_EQ(Checksum(std::string(32, '\0')), 0x190A55ADu);
  EXPECT_EQ(Checksum(std::string(32, '\xFF')), 0xFF6CAB0Bu);
}

// The shipped programs give zlib this function in place of its own, so it must agree with it on
// any bytes, in one piece or continued from the checksum of the bytes before.
TEST(Crc32, AgreesWithZlibWholeAndInPieces) {
  std::mt19937 random(20261214);
  std::vector<uint8_t> bytes(5000);
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
  for (size_t size : {size_t{1}, size_t{3}, size_t{20}, size_t{4096}, bytes.size()}) {
    const uLong expected = crc32(0, bytes.data(), static_cast<uInt>(size));
    EXPECT_EQ(Crc32(0, bytes.data(), size), expected) << size << " bytes";
    const size_t split = size / 3;
    EXPECT_EQ(Crc32(Crc32(0, bytes.data(), split), bytes.data() + split, size - split), expected)
        << size << " bytes split at " << split;
  }
}

}  // namespace
