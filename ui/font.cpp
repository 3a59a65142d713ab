/*
 * Keeps a font description and creates its GDI font on the first call of Handle. Changing name,
 * height or style deletes that font, so a handle obtained earlier is valid only until the next
 * such change, assignment or destruction.
 */
#include "ui/font.h"

#include "common/errors.h"

TFont::~TFont() { Release(); }

TFont& TFont::operator=(const TFont& other) {
  if (this != &other) {
    // The handle is not copied, since each object deletes its own; the next call of Handle creates
    // one.
    Release();
    name_ = other.name_;
    height_ = other.height_;
    style_ = other.style_;
    color_ = other.color_;
  }
  return *this;
}

void TFont::Release() noexcept {
  if (handle_) DeleteObject(handle_);
  handle_ = nullptr;
}

void TFont::SetName(const std::string& name) {
  Release();
  name_ = name;
}

void TFont::SetHeight(int height) {
  Release();
  height_ = height;
}

// 8 points at 96 pixels per inch give 8 * 96 / 72 = 10.67, rounded to 11, so the height is -11.
void TFont::SetSize(int points) { SetHeight(-MulDiv(points, ScreenPixelsPerInch(), 72)); }

void TFont::SetStyle(unsigned style) {
  Release();
  style_ = style;
}

HFONT TFont::Handle() {
  if (handle_) return handle_;
  LOGFONTA description{};
  description.lfHeight = height_;
  description.lfWeight = (style_ & fsBold) ? FW_BOLD : FW_NORMAL;
  description.lfItalic = (style_ & fsItalic) ? TRUE : FALSE;
  description.lfCharSet = DEFAULT_CHARSET;
  description.lfQuality = DEFAULT_QUALITY;
  // Cuts a name longer than 31 characters to fit, terminator included.
  lstrcpynA(description.lfFaceName, name_.c_str(), LF_FACESIZE);
  handle_ = CreateFontIndirectA(&description);
  if (!handle_) throw Exception("Error creating font");
  return handle_;
}

int ScreenPixelsPerInch() {
  const HDC screen = GetDC(nullptr);
  const int ppi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return ppi;
}
