// CRC-32 as zip and gzip use it (polynomial 0xEDB88320, reflected, inverted before and after).
#pragma once

#include <cstddef>
#include <cstdint>

// The checksum of the bytes continued from that of the bytes before them (0 for none), as zlib's
// crc32 gives it; one byte at a time through a table of 256 entries.
uint32_t Crc32(uint32_t crc, const uint8_t* data, size_t size) noexcept;
