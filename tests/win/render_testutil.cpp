/*
 * Gives a window an off-screen 32-bit bitmap to paint on and reads the pixels back straight from
 * its memory. The constructor fills the picture, RenderWindow has the window paint over it, and
 * All, Any and the comparison fetch their pixels through At. GDI may hold drawing back in a batch,
 * so GdiFlush has to run before the memory is read.
 */
#include "tests/win/render_testutil.h"

TPixels::TPixels(int width, int height, COLORREF background) : width_(width), height_(height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  dc_ = CreateCompatibleDC(nullptr);
  bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // This memory belongs to bitmap_ and is valid until the destructor deletes it.
  bits_ = static_cast<const DWORD*>(bits);
  old_ = SelectObject(dc_, bitmap_);
  const HBRUSH brush = CreateSolidBrush(background);
  const RECT all{0, 0, width, height};
  FillRect(dc_, &all, brush);
  DeleteObject(brush);
  GdiFlush();
}

TPixels::~TPixels() {
  // A bitmap can't be deleted while it is selected into a device context, so the old one goes back
  // first.
  SelectObject(dc_, old_);
  DeleteObject(bitmap_);
  DeleteDC(dc_);
}

COLORREF TPixels::At(int x, int y) const {
  GdiFlush();
  // Rows of 32-bit pixels have no padding. Memory holds red above blue, COLORREF the reverse: navy
  // is 0x000080 here and 0x800000 when returned.
  const DWORD bgr = bits_[static_cast<size_t>(y) * width_ + x];
  return RGB((bgr >> 16) & 0xFF, (bgr >> 8) & 0xFF, bgr & 0xFF);
}

bool TPixels::All(const RECT& rect, const std::function<bool(COLORREF)>& test) const {
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x)
      if (!test(At(x, y))) return false;
  return true;
}

bool TPixels::Any(const RECT& rect, const std::function<bool(COLORREF)>& test) const {
  // Some pixel passes if not all fail. For an empty rectangle All is true and Any false.
  return !All(rect, [&test](COLORREF color) { return !test(color); });
}

bool TPixels::operator==(const TPixels& other) const {
  if (width_ != other.width_ || height_ != other.height_) return false;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      if (At(x, y) != other.At(x, y)) return false;
  return true;
}

void RenderWindow(HWND window, TPixels& pixels) {
  SendMessageA(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(pixels.Dc()), PRF_CLIENT);
  GdiFlush();
}
