/*
 * Computes a CRC-32 with a table built at compile time; as the value is inverted on entry and
 * again on return, one call's result can seed the next.
 */
#include "common/crc32.h"

#include <array>

namespace {

constexpr std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int bit = 0; bit < 8; ++bit) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<uint32_t, 256> Table = MakeTable();

}  // namespace

uint32_t Crc32(uint32_t crc, const uint8_t* data, size_t size) noexcept {
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) crc = Table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}
