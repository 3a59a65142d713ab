/*
 * Checks the arithmetic behind a gauge: a GaugeValues holds a range and a position, and its
 * setters keep MinValue <= Progress <= MaxValue. Progress outside the range is clamped silently,
 * while a bound that would cross the other one raises EInvalidOperation. The setters return
 * whether something changed. GaugeText and GaugeSplit then turn the same values into a rounded
 * percentage and a count of filled columns, and both treat an empty range as 0.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "common/errors.h"
#include "controls/gaugemath.h"

namespace {

// Fills the fields directly, past the setters, so nothing is clamped or checked here; callers must
// pass a consistent triple.
GaugeValues Values(int32_t min, int32_t max, int32_t progress) {
  GaugeValues v;
  v.MinValue = min;
  v.MaxValue = max;
  v.Progress = progress;
  return v;
}

TEST(GaugeValues, Defaults) {
  const GaugeValues v;
  EXPECT_EQ(v.MinValue, 0);
  EXPECT_EQ(v.MaxValue, 100);
  EXPECT_EQ(v.Progress, 0);
}

TEST(GaugeValues, ProgressIsClampedAndReportsChanges) {
  GaugeValues v;
  EXPECT_TRUE(v.SetProgress(150));
  EXPECT_EQ(v.Progress, 100);
  EXPECT_FALSE(v.SetProgress(200));  // clamps to the value it already has
  EXPECT_TRUE(v.SetProgress(-5));
  EXPECT_EQ(v.Progress, 0);
  EXPECT_FALSE(v.SetProgress(0));
  EXPECT_TRUE(v.SetProgress(42));
  EXPECT_EQ(v.Progress, 42);
}

// The second call asks for the bound already set, so it reports no change although the first one
// moved two fields.
TEST(GaugeValues, LoweringMaxPullsProgressDown) {
  GaugeValues v = Values(0, 100, 80);
  EXPECT_TRUE(v.SetMaxValue(50));
  EXPECT_EQ(v.MaxValue, 50);
  EXPECT_EQ(v.Progress, 50);
  EXPECT_FALSE(v.SetMaxValue(50));
}

TEST(GaugeValues, RaisingMinPullsProgressUp) {
  GaugeValues v = Values(0, 100, 10);
  EXPECT_TRUE(v.SetMinValue(20));
  EXPECT_EQ(v.Progress, 20);
  EXPECT_FALSE(v.SetMinValue(20));
}

// The bounds are inclusive: each may reach the other. The range then holds a single value, so
// Progress 30 is pulled to 100 in one case and to 0 in the other.
TEST(GaugeValues, MinEqualToMaxIsAccepted) {
  GaugeValues v = Values(0, 100, 30);
  EXPECT_TRUE(v.SetMinValue(100));
  EXPECT_EQ(v.Progress, 100);
  GaugeValues w = Values(0, 100, 30);
  EXPECT_TRUE(w.SetMaxValue(0));
  EXPECT_EQ(w.Progress, 0);
}

// The message names the range allowed for the bound being set: the far end is the 32-bit limit,
// the near end the opposite bound. ADD_FAILURE does not leave the test, so the fields are still
// compared after a missing exception.
TEST(GaugeValues, OutOfRangeRaisesAndChangesNothing) {
  GaugeValues v = Values(10, 100, 50);
  try {
    v.SetMinValue(101);
    ADD_FAILURE() << "no exception";
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ(e.Message(), "Der Wert muß zwischen -2147483648 und 100 liegen.");
  }
  try {
    v.SetMaxValue(9);
    ADD_FAILURE() << "no exception";
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ(e.Message(), "Der Wert muß zwischen 10 und 2147483647 liegen.");
  }
  EXPECT_EQ(v.MinValue, 10);
  EXPECT_EQ(v.MaxValue, 100);
  EXPECT_EQ(v.Progress, 50);
  EXPECT_THROW(v.SetMaxValue(INT32_MIN), Exception);  // derived from the engine's base class
}

TEST(GaugeText, Percentages) {
  EXPECT_EQ(GaugeText(Values(0, 100, 50)), "50 %");
  EXPECT_EQ(GaugeText(Values(0, 3, 2)), "67 %");
  EXPECT_EQ(GaugeText(Values(0, 3, 1)), "33 %");
  EXPECT_EQ(GaugeText(Values(0, 100, 0)), "0 %");
  EXPECT_EQ(GaugeText(Values(0, 100, 100)), "100 %");
  EXPECT_EQ(GaugeText(Values(-50, 50, 0)), "50 %");
  EXPECT_EQ(GaugeText(Values(0, 200, 1)), "1 %");   // 0.5 rounds up
  EXPECT_EQ(GaugeText(Values(7, 7, 7)), "0 %");     // MinValue = MaxValue
  // 99.99999995 rounds up, so "100 %" can appear one step before the end.
  EXPECT_EQ(GaugeText(Values(0, 2000000000, 1999999999)), "100 %");
  EXPECT_EQ(GaugeText(Values(INT32_MIN, INT32_MAX, 0)), "50 %");   // range beyond 32 bits
  EXPECT_EQ(GaugeText(Values(INT32_MIN, INT32_MAX, INT32_MAX)), "100 %");
  EXPECT_EQ(GaugeText(Values(INT32_MIN, INT32_MAX, INT32_MIN)), "0 %");
}

TEST(GaugeSplit, FilledColumns) {
  EXPECT_EQ(GaugeSplit(293, Values(0, 100, 50)), 147);  // 146.5 rounds up
  EXPECT_EQ(GaugeSplit(293, Values(0, 100, 0)), 0);
  EXPECT_EQ(GaugeSplit(293, Values(0, 100, 100)), 293);
  EXPECT_EQ(GaugeSplit(293, Values(5, 5, 5)), 0);
  EXPECT_EQ(GaugeSplit(0, Values(0, 100, 50)), 0);
  EXPECT_EQ(GaugeSplit(1000, Values(INT32_MIN, INT32_MAX, INT32_MAX)), 1000);
  // The range is 4294967295 and the position in it 2147483648, both too large for int32_t; 1000
  // times their ratio is just over 500 and rounds to 500.
  EXPECT_EQ(GaugeSplit(1000, Values(INT32_MIN, INT32_MAX, 0)), 500);
  EXPECT_EQ(GaugeSplit(INT32_MAX, Values(0, 100, 100)), INT32_MAX);
}

}  // namespace
