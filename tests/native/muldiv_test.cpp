/*
 * Pins down MulDivRound, which computes a * b / c with a 64-bit product and rounds halves away
 * from zero. A zero divisor or a result outside -2147483647 to 2147483647 gives -1.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "common/muldiv.h"

namespace {

TEST(MulDivRound, RoundsHalvesAwayFromZero) {
  struct Case {
    int32_t a, b, c, expected;
  };
  for (const Case& k : {
           // The signs of all three operands decide the sign of the result: two negatives cancel,
           // three leave 1.5 as -2.
           Case{293, 50, 100, 147},    // 146.5
           Case{100, 2, 3, 67},        // 66.67
           Case{100, 1, 3, 33},        // 33.33
           Case{3, 1, 2, 2},           // 1.5
           Case{-3, 1, 2, -2},         // -1.5
           Case{3, -1, 2, -2},
           Case{3, 1, -2, -2},
           Case{-3, -1, -2, -2},
           Case{-3, -1, 2, 2},
           Case{5, 1, 4, 1},           // 1.25
           Case{-5, 1, 4, -1},
           Case{7, 1, 4, 2},           // 1.75
           Case{0, 5, 7, 0},
           Case{75, 120, 96, 94},      // 93.75
           Case{8, 120, 96, 10},
           Case{10, 120, 96, 13},      // 12.5
           Case{75, 96, 96, 75},
           Case{INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},  // 64-bit intermediate product
           Case{INT32_MIN, 1, -1, -1},  // 2147483648 does not fit
       })
    EXPECT_EQ(MulDivRound(k.a, k.b, k.c), k.expected) << k.a << " * " << k.b << " / " << k.c;
}

// -1 is also an ordinary result, as for -5 * 1 / 4, so a caller cannot tell failure from the value
// alone. At the upper edge 65536 * 65536 is 4294967296: half of it is 2147483648, one too many,
// while a quarter fits.
TEST(MulDivRound, DivisorZeroAndOverflowGiveMinusOne) {
  EXPECT_EQ(MulDivRound(1, 2, 0), -1);
  EXPECT_EQ(MulDivRound(0, 0, 0), -1);
  EXPECT_EQ(MulDivRound(INT32_MAX, 2, 1), -1);
  EXPECT_EQ(MulDivRound(INT32_MIN, 1, 1), -1);  // below -2147483647
  EXPECT_EQ(MulDivRound(-INT32_MAX, 1, 1), -INT32_MAX);
  EXPECT_EQ(MulDivRound(65536, 65536, 2), -1);
  EXPECT_EQ(MulDivRound(65536, 65536, 4), 1073741824);
}

}  // namespace
