// The values and the arithmetic of the progress gauge TNewGauge. Portable: no Windows
// header; the Windows control keeps a GaugeValues, invalidates itself when a setter reports a
// change, and paints with GaugeText and GaugeSplit.
#pragma once

#include <cstdint>
#include <string>

// Invariant: MinValue <= Progress <= MaxValue. Each setter returns whether anything changed (the
// control then repaints); an equal value changes nothing.
struct GaugeValues {
  int32_t MinValue = 0;
  int32_t MaxValue = 100;
  int32_t Progress = 0;

  // A value above MaxValue raises EInvalidOperation naming the permitted range and changes
  // nothing; otherwise Progress is raised to the new minimum when it lies below it.
  bool SetMinValue(int32_t value);
  // A value below MinValue raises EInvalidOperation naming the permitted range and changes
  // nothing; otherwise Progress is lowered to the new maximum when it lies above it.
  bool SetMaxValue(int32_t value);
  // The value is clamped into MinValue..MaxValue first.
  bool SetProgress(int32_t value);
};

// Painting step 4: "0 %" when MinValue = MaxValue; otherwise the percentage rounded to the nearest
// integer (MulDiv), "%d %%", at most 5 characters: Progress 50 of 100 gives "50 %", 2 of 3 "67 %".
std::string GaugeText(const GaugeValues& values);
// Painting step 5: the filled width of a bar width pixels wide: 0 when MinValue = MaxValue,
// otherwise width x (Progress - MinValue) / (MaxValue - MinValue) rounded to the nearest integer
// (MulDiv): 293 at 50 of 100 gives 147.
int GaugeSplit(int width, const GaugeValues& values);
