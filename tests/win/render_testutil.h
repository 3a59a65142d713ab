// Reading back what a control paints: the control draws into an off-screen 32-bit bitmap (through
// WM_PRINTCLIENT) whose pixels the test then examines.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

class TPixels {
public:
  // A width x height picture filled with background.
  TPixels(int width, int height, COLORREF background);
  ~TPixels();
  TPixels(const TPixels&) = delete;
  TPixels& operator=(const TPixels&) = delete;

  HDC Dc() const { return dc_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  COLORREF At(int x, int y) const;
  // Whether every pixel of the rectangle satisfies test.
  bool All(const RECT& rect, const std::function<bool(COLORREF)>& test) const;
  bool Any(const RECT& rect, const std::function<bool(COLORREF)>& test) const;
  bool operator==(const TPixels& other) const;

private:
  int width_, height_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
  const DWORD* bits_ = nullptr;
};

// What window paints on a picture of its client size, prefilled with background.
void RenderWindow(HWND window, TPixels& pixels);
