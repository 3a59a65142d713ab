// The progress gauge: its painting read back pixel by pixel, and its setters.
#include <gtest/gtest.h>

#include <windows.h>

#include "common/errors.h"
#include "controls/newgauge.h"
#include "tests/win/render_testutil.h"
#include "ui/form.h"

namespace {

constexpr COLORREF Navy = RGB(0, 0, 0x80);
constexpr COLORREF White = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF Marker = RGB(0xFF, 0, 0xFF);  // what the picture holds before the gauge paints

class GaugeTest : public ::testing::Test {
protected:
  GaugeTest() {
    form.SetClientSize(400, 200);
    form.Show();
  }

  // A gauge of the progress window: bold 8-point font, at 8,50.
  TNewGauge& MakeGauge(int width, int height) {
    gauge = std::make_unique<TNewGauge>(form, "ProgressGauge", TControl::Bounds{8, 50, width, height});
    gauge->SetFont(TFont("MS Sans Serif", -11, fsBold));
    return *gauge;
  }

  TForm form;
  std::unique_ptr<TNewGauge> gauge;
};

// The bar inside the two-pixel edge.
RECT Inner(const TPixels& pixels, int left, int right) { return {2 + left, 2, 2 + right, pixels.Height() - 2}; }

bool IsNavy(COLORREF c) { return c == Navy; }
bool IsWhite(COLORREF c) { return c == White; }

TEST_F(GaugeTest, HalfwayFillsHalfTheBarAndSwapsTheTextColoursAtTheSplit) {
  TNewGauge& g = MakeGauge(297, 21);
  g.SetProgress(50);
  TPixels shown(297, 21, Marker);
  RenderWindow(g.Handle(), shown);
  g.SetShowText(false);
  TPixels plain(297, 21, Marker);
  RenderWindow(g.Handle(), plain);

  // Without the text: the inner 293 x 17 bitmap is navy in its first 147 columns, white after.
  EXPECT_TRUE(plain.All(Inner(plain, 0, 147), IsNavy));
  EXPECT_TRUE(plain.All(Inner(plain, 147, 293), IsWhite));
  EXPECT_FALSE(plain.Any({0, 0, 297, 21}, [](COLORREF c) { return c == Marker; }));

  // "50 %" is centred on the split: white strokes over the bar, navy strokes over the background.
  EXPECT_TRUE(shown.Any(Inner(shown, 0, 147), [](COLORREF c) { return GetRValue(c) > 0x80; }));
  EXPECT_TRUE(shown.Any(Inner(shown, 147, 293), [](COLORREF c) { return GetRValue(c) < 0x80; }));
  EXPECT_FALSE(shown.Any(Inner(shown, 0, 147), [](COLORREF c) { return GetBValue(c) < 0x80; }));
  EXPECT_FALSE(shown.Any(Inner(shown, 147, 293), [](COLORREF c) { return GetBValue(c) < 0x80; }));
  // The text stays in the middle: the ends of the bar are untouched.
  EXPECT_TRUE(shown.All(Inner(shown, 0, 100), IsNavy));
  EXPECT_TRUE(shown.All(Inner(shown, 193, 293), IsWhite));
}

TEST_F(GaugeTest, EqualMinimumAndMaximumShowAnEmptyBarWithText) {
  TNewGauge& g = MakeGauge(297, 21);
  g.SetProgress(70);
  g.SetMaxValue(0);  // pulls Progress down to 0 = MinValue
  EXPECT_EQ(0, g.Progress());
  TPixels pixels(297, 21, Marker);
  RenderWindow(g.Handle(), pixels);
  EXPECT_TRUE(pixels.All(Inner(pixels, 0, 100), IsWhite));
  EXPECT_TRUE(pixels.Any(Inner(pixels, 100, 193), [](COLORREF c) { return GetRValue(c) < 0x80; }));
}

TEST_F(GaugeTest, TinyGaugesShowOnlyTheirEdge) {
  const SIZE sizes[] = {{4, 21}, {297, 4}, {3, 3}};
  for (const SIZE size : sizes) {
    SCOPED_TRACE(std::to_string(size.cx) + " x " + std::to_string(size.cy));
    TNewGauge& g = MakeGauge(size.cx, size.cy);
    g.SetProgress(50);
    TPixels painted(size.cx, size.cy, Marker);
    RenderWindow(g.Handle(), painted);
    TPixels edgeOnly(size.cx, size.cy, Marker);
    RECT rect{0, 0, size.cx, size.cy};
    DrawEdge(edgeOnly.Dc(), &rect, EDGE_SUNKEN, BF_RECT);
    EXPECT_TRUE(painted == edgeOnly);
  }
  // One pixel more and the bar appears.
  TNewGauge& g = MakeGauge(5, 21);
  g.SetProgress(100);
  TPixels painted(5, 21, Marker);
  RenderWindow(g.Handle(), painted);
  EXPECT_EQ(Navy, painted.At(2, 2));
}

bool NeedsRepaint(TControl& control) { return GetUpdateRect(control.Handle(), nullptr, FALSE) != FALSE; }

TEST_F(GaugeTest, SettersClampRejectAndRepaintOnlyOnChange) {
  TNewGauge& g = MakeGauge(297, 21);
  ValidateRect(g.Handle(), nullptr);

  g.SetProgress(150);
  EXPECT_EQ(100, g.Progress());
  EXPECT_TRUE(NeedsRepaint(g));
  ValidateRect(g.Handle(), nullptr);
  g.SetProgress(100);  // unchanged
  g.SetMaxValue(100);
  g.SetShowText(true);
  g.SetForeColor(clNavy);
  EXPECT_FALSE(NeedsRepaint(g));

  g.SetProgress(-5);
  EXPECT_EQ(0, g.Progress());

  EXPECT_THROW(g.SetMinValue(101), EInvalidOperation);
  EXPECT_EQ(0, g.MinValue());
  g.SetMinValue(40);  // pulls Progress up
  EXPECT_EQ(40, g.Progress());
  EXPECT_THROW(g.SetMaxValue(39), EInvalidOperation);
  EXPECT_EQ(100, g.MaxValue());
  g.SetMaxValue(40);
  EXPECT_EQ(40, g.MaxValue());

  ValidateRect(g.Handle(), nullptr);
  g.SetBackColor(clTeal);
  EXPECT_TRUE(NeedsRepaint(g));
}

// Of a bar 293 pixels wide, one unit of a range of a million moves nothing on the screen.
TEST_F(GaugeTest, ProgressRepaintsOnlyWhenTheBarOrThePercentageMoves) {
  TNewGauge& g = MakeGauge(297, 21);
  g.SetMaxValue(1000000);
  g.SetProgress(500000);
  ValidateRect(g.Handle(), nullptr);
  g.SetProgress(500001);
  EXPECT_EQ(500001, g.Progress());
  EXPECT_FALSE(NeedsRepaint(g));
  g.SetProgress(500000 + 1000000 / 293 + 1);  // one pixel further
  EXPECT_TRUE(NeedsRepaint(g));
  ValidateRect(g.Handle(), nullptr);
  g.SetProgress(1000000);  // the end: full bar and "100 %"
  EXPECT_TRUE(NeedsRepaint(g));
}

}  // namespace
