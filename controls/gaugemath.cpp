/*
 * Keeps a gauge's progress within its limits and turns it into a percentage text and a filled
 * width. The setters preserve the order MinValue, Progress, MaxValue, and the two painting
 * functions rely on it. Both handle an empty range themselves, then get their ratio from Fraction.
 */
#include "controls/gaugemath.h"

#include "common/errors.h"
#include "common/muldiv.h"

namespace {

// Progress - MinValue and MaxValue - MinValue as 32-bit MulDiv arguments. Both fit unless the range
// exceeds 2147483647; then both are halved, which keeps their ratio.
void Fraction(const GaugeValues& v, int32_t& done, int32_t& range) {
  // Subtract in 64 bits, since the full int32_t range spans 4294967295. One halving makes that
  // 2147483647, and a progress of 0 in it goes from 2147483648 to 1073741824.
  int64_t d = static_cast<int64_t>(v.Progress) - v.MinValue;
  int64_t r = static_cast<int64_t>(v.MaxValue) - v.MinValue;
  while (r > INT32_MAX) {
    d /= 2;
    r /= 2;
  }
  done = static_cast<int32_t>(d);
  range = static_cast<int32_t>(r);
}

std::string OutOfRange(int32_t low, int32_t high) {
  return Format("Der Wert muß zwischen %d und %d liegen.", static_cast<int>(low), static_cast<int>(high));
}

}  // namespace

bool GaugeValues::SetMinValue(int32_t value) {
  if (value == MinValue) return false;
  // Thrown before any assignment, so a refused value leaves the gauge as it was.
  if (value > MaxValue) throw EInvalidOperation(OutOfRange(INT32_MIN, MaxValue));
  MinValue = value;
  if (Progress < value) Progress = value;
  return true;
}

bool GaugeValues::SetMaxValue(int32_t value) {
  if (value == MaxValue) return false;
  if (value < MinValue) throw EInvalidOperation(OutOfRange(MinValue, INT32_MAX));
  MaxValue = value;
  if (Progress > value) Progress = value;
  return true;
}

bool GaugeValues::SetProgress(int32_t value) {
  // Clamp before comparing: 150 on a gauge already at its maximum of 100 reports no change and
  // causes no repaint.
  if (value < MinValue) value = MinValue;
  if (value > MaxValue) value = MaxValue;
  if (value == Progress) return false;
  Progress = value;
  return true;
}

std::string GaugeText(const GaugeValues& values) {
  // Equal limits would make the divisor zero.
  if (values.MinValue == values.MaxValue) return "0 %";
  int32_t done, range;
  Fraction(values, done, range);
  std::string text = Format("%d %%", MulDivRound(100, done, range));
  if (text.size() > 5) text.resize(5);
  return text;
}

int GaugeSplit(int width, const GaugeValues& values) {
  if (values.MinValue == values.MaxValue) return 0;
  int32_t done, range;
  Fraction(values, done, range);
  const int split = MulDivRound(width, done, range);
  return split < 0 ? 0 : split;  // MulDiv's overflow answer -1 stands for the error case
}
