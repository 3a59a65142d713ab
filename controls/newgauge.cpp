#include "controls/newgauge.h"

#include <commctrl.h>

#include "ui/canvas.h"
#include "ui/paintscope.h"

namespace {

// Draws text centred in whole, clipped to part.
void DrawClippedText(TCanvas& canvas, const std::string& text, RECT whole, const RECT& part) {
  const HRGN clip = CreateRectRgnIndirect(&part);
  SelectClipRgn(canvas.Handle(), clip);
  canvas.DrawText(text, whole, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
  SelectClipRgn(canvas.Handle(), nullptr);
  DeleteObject(clip);
}

}  // namespace

TNewGauge::TNewGauge(TWinParent& parent, const char* name, Bounds bounds)
    : TControl(parent, name, OwnClass("OmbrelGauge", false), WS_VISIBLE, 0, bounds) {}

void TNewGauge::SetMinValue(int32_t value) {
  if (values_.SetMinValue(value)) Invalidate();
}

void TNewGauge::SetMaxValue(int32_t value) {
  if (values_.SetMaxValue(value)) Invalidate();
}

bool TNewGauge::SetProgress(int32_t value) {
  const GaugeValues before = values_;
  if (!values_.SetProgress(value) || !paintsProgress_) return false;
  // A step too small to move the bar by a pixel or the percentage by one changes nothing on the
  // screen, so it needs no painting: an installation of many small files moves the gauge thousands
  // of times.
  try {
    const int width = ClientRect().right - 4;
    if (GaugeSplit(width, before) == GaugeSplit(width, values_) && GaugeText(before) == GaugeText(values_)) return false;
  } catch (...) {
    // When the picture cannot be worked out, paint.
  }
  Invalidate();
  return true;
}

void TNewGauge::SetShowText(bool value) { SetDrawnProperty(showText_, value); }

void TNewGauge::SetForeColor(TColor value) { SetDrawnProperty(foreColor_, value); }

void TNewGauge::SetBackColor(TColor value) { SetDrawnProperty(backColor_, value); }

void TNewGauge::Paint(HDC dc) {
  RECT client = ClientRect();
  DrawEdge(dc, &client, EDGE_SUNKEN, BF_RECT);
  const int width = client.right - 4;
  const int height = client.bottom - 4;
  if (width < 1 || height < 1) return;

  std::string text;
  try {
    text = GaugeText(values_);
  } catch (...) {
    text = "?";
  }
  int split = 0;
  try {
    split = GaugeSplit(width, values_);
  } catch (...) {
    split = 0;
  }

  const HDC memory = CreateCompatibleDC(dc);
  const HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
  const HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
  {
    TCanvas canvas(memory);
    const RECT whole{0, 0, width, height};
    const RECT filled{0, 0, split, height};
    const RECT empty{split, 0, width, height};
    canvas.SetTransparentText(true);
    canvas.FillRect(filled, foreColor_);
    if (showText_) {
      canvas.SetFont(Font());
      canvas.SetTextColor(backColor_);
      DrawClippedText(canvas, text, whole, filled);
    }
    canvas.FillRect(empty, backColor_);
    if (showText_) {
      canvas.SetTextColor(foreColor_);
      DrawClippedText(canvas, text, whole, empty);
    }
  }
  BitBlt(dc, 2, 2, width, height, memory, 0, 0, SRCCOPY);
  SelectObject(memory, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(memory);
}

LRESULT TNewGauge::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // painting covers every pixel
    case WM_PAINT: {
      const TPaintScope paint(Handle());
      Paint(paint.DC());
      return 0;
    }
    case WM_PRINTCLIENT:
      Paint(reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_SETFONT:
      Invalidate();
      return 0;
    // The queries of the system's progress bar, so that assistive tools (and other processes)
    // can read how far the gauge is.
    case PBM_GETPOS:
      return values_.Progress;
    case PBM_GETRANGE:
      return wParam ? values_.MinValue : values_.MaxValue;
    default:
      return TControl::WndProc(message, wParam, lParam);
  }
}
