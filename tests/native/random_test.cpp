/*
 * Checks RandomBelow through Draw, which seeds the generator before taking its numbers, so each
 * call starts a sequence of its own whatever ran before.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "common/random.h"

namespace {

std::vector<uint32_t> Draw(uint32_t seed, uint32_t range, int count) {
  SeedRandom(seed);
  std::vector<uint32_t> values;
  for (int i = 0; i < count; ++i) values.push_back(RandomBelow(range));
  return values;
}

TEST(Random, TheSameSeedGivesTheSameNumbersAndAnotherSeedOthers) {
  EXPECT_EQ(Draw(1234, 1000000, 20), Draw(1234, 1000000, 20));
  EXPECT_NE(Draw(1234, 1000000, 20), Draw(1235, 1000000, 20));
  EXPECT_NE(Draw(0, 1000000, 20), Draw(1, 1000000, 20));
}

// Small ranges get every number about equally often; large ones, as the unique names draw
// from (2^25), hardly ever the same number twice.
TEST(Random, NumbersStayInTheRangeAndSpreadOverIt) {
  const std::vector<uint32_t> small = Draw(42, 10, 10000);
  std::vector<int> counts(10, 0);
  for (uint32_t value : small) {
    ASSERT_LT(value, 10u);
    ++counts[value];
  }
  for (int count : counts) {
    // Each of the 10 values is expected 1000 times in 10000 draws, with a standard deviation of
    // about 30, so the limits lie five deviations away.
    EXPECT_GT(count, 850);
    EXPECT_LT(count, 1150);
  }
  EXPECT_EQ(Draw(7, 1, 5), std::vector<uint32_t>(5, 0));

  const std::vector<uint32_t> large = Draw(99, 1u << 25, 1000);
  const std::set<uint32_t> distinct(large.begin(), large.end());
  // About 500000 pairs over 2^25 values give some 0.015 expected repeats; five are allowed.
  EXPECT_GE(distinct.size(), 995u);
  for (uint32_t value : large) ASSERT_LT(value, 1u << 25);
}

}  // namespace
