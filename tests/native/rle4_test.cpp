#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/rle4.h"

namespace {

struct Decoded {
  bool complete;
  std::vector<uint8_t> rows;  // one row more than the picture has, to see writes past the last
};

// Rows of 4 bytes: up to 8 pixels, of which the picture uses `width`.
constexpr size_t Stride = 4;

Decoded Decode(const std::vector<uint8_t>& data, int width, int height) {
  Decoded result{false, std::vector<uint8_t>(Stride * (height + 1), 0)};
  result.complete = DecodeRle4(data.data(), data.size(), width, height, result.rows.data(), Stride);
  return result;
}

struct Case {
  const char* what;
  std::vector<uint8_t> data;
  int width, height;
  std::vector<uint8_t> rows;  // expected, including the row past the picture
};

TEST(Rle4, DecodesEveryKindOfPiece) {
  const Case cases[] = {
      {"a run alternates the two colours of its byte", {5, 0x12, 0, 1}, 8, 1, {0x12, 0x12, 0x10, 0, 0, 0, 0, 0}},
      {"pixels as they are, an odd number padded to whole words",
       {0, 5, 0x12, 0x34, 0x50, 0x00, 2, 0x66, 0, 1}, 8, 1, {0x12, 0x34, 0x56, 0x60, 0, 0, 0, 0}},
      {"end of line: the rest of the row keeps colour 0, the next row follows",
       {1, 0x70, 0, 0, 2, 0x34, 0, 1}, 4, 2, {0x70, 0, 0, 0, 0x34, 0, 0, 0, 0, 0, 0, 0}},
      {"a jump right and up passes over pixels", {0, 2, 3, 1, 1, 0x90, 0, 1}, 8, 2,
       {0, 0, 0, 0, 0, 0x09, 0, 0, 0, 0, 0, 0}},
      {"pixels beyond the width are dropped, in a run and as they are",
       {6, 0xAB, 0, 0, 0, 6, 0x12, 0x34, 0x56, 0, 0, 1}, 4, 2, {0xAB, 0xAB, 0, 0, 0x12, 0x34, 0, 0, 0, 0, 0, 0}},
      {"rows beyond the height are dropped", {2, 0x11, 0, 0, 2, 0x22, 0, 0, 2, 0x33, 0, 1}, 2, 1,
       {0x11, 0, 0, 0, 0, 0, 0, 0}},
      {"a jump beyond the picture stays outside it", {0, 2, 200, 200, 2, 0x44, 0, 1}, 2, 1,
       {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Decoded decoded = Decode(c.data, c.width, c.height);
    EXPECT_TRUE(decoded.complete);
    EXPECT_EQ(decoded.rows, c.rows);
  }
}

TEST(Rle4, RefusesDataCutOffBeforeItsEndMark) {
  const std::vector<uint8_t> cut[] = {
      {},
      {2, 0x12},                  // no end mark
      {2, 0x12, 0, 0},            // end of line, then nothing
      {0, 2, 1},                  // a jump without its second offset
      {0, 5, 0x12, 0x34},         // five pixels as they are need four bytes
      {0, 4, 0x12, 0x34, 7},      // a lone byte after the pixels, no end mark
  };
  for (const std::vector<uint8_t>& data : cut) {
    SCOPED_TRACE(testing::PrintToString(data));
    EXPECT_FALSE(Decode(data, 8, 2).complete);
  }
}

}  // namespace
