// TNewGauge: the horizontal progress bar of the progress window. A sunken frame holding a bar that
// fills from the left in ForeColor over BackColor, with the percentage in the middle drawn in the
// opposite colours, so that it stays readable where the bar passes under it. Like the system's
// progress bar it answers PBM_GETPOS and PBM_GETRANGE (without a range structure).
#pragma once

#include <cstdint>
#include <string>

#include "controls/gaugemath.h"
#include "ui/control.h"

class TNewGauge : public TControl {
public:
  TNewGauge(TWinParent& parent, const char* name, Bounds bounds = {0, 0, 100, 100});

  int32_t MinValue() const noexcept { return values_.MinValue; }
  int32_t MaxValue() const noexcept { return values_.MaxValue; }
  int32_t Progress() const noexcept { return values_.Progress; }
  bool ShowText() const noexcept { return showText_; }
  TColor ForeColor() const noexcept { return foreColor_; }
  TColor BackColor() const noexcept { return backColor_; }

  // Each setter repaints later when the value changes (SetProgress only when the bar or the
  // percentage shown changes, and then returns true). SetMinValue above MaxValue and SetMaxValue
  // below MinValue raise EInvalidOperation and change nothing; SetProgress clamps into the range.
  void SetMinValue(int32_t value);
  void SetMaxValue(int32_t value);
  bool SetProgress(int32_t value);
  void SetShowText(bool value);
  void SetForeColor(TColor value);
  void SetBackColor(TColor value);
  // Off: SetProgress keeps the value without asking for a repaint, for a gauge on a window that
  // is never shown (each request goes to the window server).
  void SetPaintsProgress(bool value) noexcept { paintsProgress_ = value; }

protected:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  // Draws the whole control: the edge, then the bar composed off-screen and copied in one step,
  // so that the bar does not flicker while it advances.
  void Paint(HDC dc);

  GaugeValues values_;
  bool showText_ = true;
  bool paintsProgress_ = true;
  TColor foreColor_ = clNavy;
  TColor backColor_ = clWhite;
};
