/*
 * Owns one GDI bitmap handle, frees it when it is replaced or the object goes, and hands it on
 * only by moving. For a resource, the header is checked first, then the pixels are copied or
 * decoded into a DIB section that becomes the object's handle. Sizes are asked of GDI at each
 * call, and an empty bitmap measures 0 x 0. Replacing edits a 32-bit copy and leaves the source as
 * it was.
 */
#include "ui/bitmap.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "common/errors.h"
#include "common/rle4.h"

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

namespace {

// A bitmap resource as a DIB section of the depth and colours it is stored in: plain, or of 16
// colours run-length encoded. Such a picture is decoded here rather than by the system's loading
// function, so that every Windows version gives the same pixels. Null when the resource is
// missing or is neither.
HBITMAP LoadDibResource(HINSTANCE module, const char* name) {
  HRSRC found = FindResourceA(module, name, MAKEINTRESOURCEA(2));  // RT_BITMAP
  if (!found) return nullptr;
  const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(module, found)));
  const size_t size = SizeofResource(module, found);
  BITMAPINFOHEADER header;
  if (!data || size < sizeof header) return nullptr;
  std::memcpy(&header, data, sizeof header);
  const int bits = header.biBitCount;
  const bool encoded = header.biCompression == BI_RLE4 && bits == 4;
  // A positive height means rows stored from the bottom up; top-down pictures and other header
  // sizes are refused.
  if (header.biSize != sizeof header || header.biWidth <= 0 || header.biHeight <= 0 || header.biPlanes != 1 ||
      (header.biCompression != BI_RGB && !encoded) || (bits != 1 && bits != 4 && bits != 8 && bits != 24))
    return nullptr;
  // Without an explicit count the palette is full: 16 entries at 4 bits, none at 24.
  const size_t colours = header.biClrUsed ? header.biClrUsed : bits > 8 ? 0 : size_t{1} << bits;
  // Rows are padded to four bytes: 90 pixels at 4 bits are 360 bits, (360 + 31) / 32 = 12 units,
  // 48 bytes.
  const size_t stride = (static_cast<size_t>(header.biWidth) * bits + 31) / 32 * 4;
  const size_t pixelBytes = stride * static_cast<size_t>(header.biHeight);
  const size_t pixelsAt = sizeof header + colours * sizeof(RGBQUAD);
  // The size is compared with pixelsAt first, since the unsigned subtraction would wrap otherwise.
  // Encoded data has no length known in advance, so the decoder is given whatever remains.
  if (colours > 256 || size < pixelsAt || (!encoded && size - pixelsAt < pixelBytes)) return nullptr;

  // CreateDIBSection expects the palette directly behind the header and an uncompressed format,
  // hence a copy whose header can be changed.
  std::vector<uint8_t> info(pixelsAt);
  std::memcpy(info.data(), data, pixelsAt);
  auto& plain = *reinterpret_cast<BITMAPINFOHEADER*>(info.data());
  plain.biCompression = BI_RGB;
  plain.biSizeImage = 0;
  void* pixels = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &pixels,
                                    nullptr, 0);
  if (!bitmap) return nullptr;
  if (!encoded) {
    std::memcpy(pixels, data + pixelsAt, pixelBytes);
    return bitmap;
  }
  std::memset(pixels, 0, pixelBytes);
  if (!DecodeRle4(data + pixelsAt, size - pixelsAt, header.biWidth, header.biHeight, static_cast<uint8_t*>(pixels),
                  stride)) {
    DeleteObject(bitmap);
    return nullptr;
  }
  return bitmap;
}

BITMAP Describe(HBITMAP handle) {
  BITMAP description{};
  if (handle) GetObjectA(handle, sizeof description, &description);
  return description;
}

}  // namespace

bool TBitmap::LoadFromResourceName(HINSTANCE module, const std::string& name) {
  // The old bitmap is released even when loading fails, because a null handle is then moved in.
  HBITMAP loaded = LoadDibResource(module, name.c_str());
  *this = TBitmap(loaded);
  return loaded != nullptr;
}

int TBitmap::Width() const { return Describe(handle_).bmWidth; }
int TBitmap::Height() const { return Describe(handle_).bmHeight; }

COLORREF TBitmap::BottomLeftColor() const {
  if (!handle_) return 0;
  const HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, handle_);
  // GetPixel counts rows from the top, so the bottom one is Height() - 1.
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
  // At 32 bits a row needs no padding, so width times height entries hold the picture exactly.
  std::vector<RGBQUAD> pixels(static_cast<size_t>(width) * height);
  const HDC screen = GetDC(nullptr);
  GetDIBits(screen, handle_, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
  for (RGBQUAD& pixel : pixels) {
    // The mask drops the top byte of the COLORREF, which holds no colour channel.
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
