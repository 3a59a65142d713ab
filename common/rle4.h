// Pictures of 16 colours stored run-length encoded, as a device-independent bitmap may hold them
// (compression 2 of its header): the pictures of the programs with long runs are a half or less
// of their plain size so. Portable: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>

// Decodes `size` bytes of run-length encoded pixels into rows of `stride` bytes, two pixels to a
// byte, high half first, in the order the data has them (a bitmap's bottom row first). The
// `pixels` hold `height` rows and are expected to be zero: what a jump or an early end of line
// passes over keeps colour 0. Pixels beyond `width` or the last row are dropped. False when the
// data ends before its end mark or a piece of it is cut off.
bool DecodeRle4(const uint8_t* data, size_t size, int width, int height, uint8_t* pixels,
                size_t stride) noexcept;
