#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "common/callback.h"

namespace {

int Twice(int value) { return 2 * value; }

TEST(Callback, CallsWhatItHoldsWithItsArgumentsAndResult) {
  Callback<int(int)> empty;
  EXPECT_FALSE(empty);

  Callback<int(int)> function = Twice;
  ASSERT_TRUE(function);
  EXPECT_EQ(14, function(7));

  // Arguments by reference reach the lambda as they are; what it captures comes along.
  std::string seen;
  const uint64_t big = 0x100000000ull;  // needs the 8-byte alignment on a 32-bit system
  Callback<bool(const std::string&, int&)> lambda = [&seen, big](const std::string& text, int& out) {
    seen = text;
    out = static_cast<int>(big >> 32);
    return true;
  };
  int out = 0;
  EXPECT_TRUE(lambda("Hallo", out));
  EXPECT_EQ("Hallo", seen);
  EXPECT_EQ(1, out);

  lambda = nullptr;
  EXPECT_FALSE(lambda);
}

TEST(Callback, ACopyHoldsItsOwnStateAndOutlivesTheOriginal) {
  int calls = 0;
  Callback<int()> copy;
  {
    Callback<int()> counter = [&calls, count = 0]() mutable {
      ++calls;
      return ++count;
    };
    EXPECT_EQ(1, counter());
    copy = counter;
    EXPECT_EQ(2, counter());
  }
  // The copy was taken after one call: its own count goes on from there.
  EXPECT_EQ(2, copy());
  EXPECT_EQ(3, copy());
  EXPECT_EQ(4, calls);
}

}  // namespace
