#include "ui/bitmap.h"

#include <vector>

#include "common/errors.h"

TBitmap::~TBitmap() {
  if (handle_) DeleteObject(handle_);
}

TBitmap& TBitmap::operator=(TBitmap&& other) noexcept {
  if (this != &other) {
    if (handle_) DeleteObject(handle_);
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

bool TBitmap::LoadFromResourceName(HINSTANCE module, const std::string& name) {
  auto* loaded = static_cast<HBITMAP>(LoadImageA(module, name.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  *this = TBitmap(loaded);
  return loaded != nullptr;
}

namespace {

BITMAP Describe(HBITMAP handle) {
  BITMAP description{};
  if (handle) GetObjectA(handle, sizeof description, &description);
  return description;
}

}  // namespace

int TBitmap::Width() const { return Describe(handle_).bmWidth; }
int TBitmap::Height() const { return Describe(handle_).bmHeight; }

COLORREF TBitmap::BottomLeftColor() const {
  if (!handle_) return 0;
  const HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, handle_);
  const COLORREF color = GetPixel(dc, 0, Height() - 1);
  SelectObject(dc, old);
  DeleteDC(dc);
  return color;
}

TBitmap TBitmap::Replacing(COLORREF from, COLORREF to) const {
  if (!handle_) return TBitmap();
  const int width = Width();
  const int height = Height();
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<RGBQUAD> pixels(static_cast<size_t>(width) * height);
  const HDC screen = GetDC(nullptr);
  GetDIBits(screen, handle_, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
  for (RGBQUAD& pixel : pixels) {
    if (RGB(pixel.rgbRed, pixel.rgbGreen, pixel.rgbBlue) == (from & 0xFFFFFF)) {
      pixel.rgbRed = GetRValue(to);
      pixel.rgbGreen = GetGValue(to);
      pixel.rgbBlue = GetBValue(to);
    }
  }
  void* bits = nullptr;
  HBITMAP copy = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (!copy) throw EOutOfMemory();
  std::copy(pixels.begin(), pixels.end(), static_cast<RGBQUAD*>(bits));
  return TBitmap(copy);
}
