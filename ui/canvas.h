// Drawing on a device context with the form library's colours and fonts. The canvas does not own
// the device context; it restores what it selected into it when it goes away.
#pragma once

#include <windows.h>

#include <string>

#include "ui/bitmap.h"
#include "ui/color.h"
#include "ui/font.h"

class TCanvas {
public:
  explicit TCanvas(HDC dc) : dc_(dc) {}
  ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  HDC Handle() const noexcept { return dc_; }

  // Selects the font (kept alive by the caller) and its colour for the texts that follow.
  void SetFont(TFont& font);
  void SetTextColor(TColor color);
  void SetTransparentText(bool transparent);

  void FillRect(const RECT& rect, TColor color);
  // The system's text drawing (DT_* flags); returns the height of the drawn text.
  int DrawText(const std::string& text, RECT& rect, UINT flags);
  SIZE TextExtent(const std::string& text);
  int TextWidth(const std::string& text) { return TextExtent(text).cx; }
  void DrawEdge(RECT rect, UINT edge, UINT flags);
  void Draw(int x, int y, const TBitmap& bitmap);

private:
  HDC dc_;
  HGDIOBJ oldFont_ = nullptr;
  bool fontSelected_ = false;
};
