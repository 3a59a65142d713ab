/*
 * Wraps GDI calls on a borrowed device context, translating the library's colours with ColorToGDI.
 * The first font change remembers the context's own font, and the destructor selects it again;
 * text colour and background mode stay as last set.
 */
#include "ui/canvas.h"

TCanvas::~TCanvas() {
  if (fontSelected_) SelectObject(dc_, oldFont_);
}

void TCanvas::SetFont(TFont& font) {
  const HGDIOBJ previous = SelectObject(dc_, font.Handle());
  // Later calls get back a font set here, so just the first result is the one to restore.
  if (!fontSelected_) {
    oldFont_ = previous;
    fontSelected_ = true;
  }
  SetTextColor(font.Color());
}

void TCanvas::SetTextColor(TColor color) { ::SetTextColor(dc_, ColorToGDI(color)); }

void TCanvas::SetTransparentText(bool transparent) { SetBkMode(dc_, transparent ? TRANSPARENT : OPAQUE); }

void TCanvas::FillRect(const RECT& rect, TColor color) {
  const HBRUSH brush = CreateSolidBrush(ColorToGDI(color));
  ::FillRect(dc_, &rect, brush);
  DeleteObject(brush);
}

int TCanvas::DrawText(const std::string& text, RECT& rect, UINT flags) {
  return ::DrawTextA(dc_, text.c_str(), static_cast<int>(text.size()), &rect, flags);
}

SIZE TCanvas::TextExtent(const std::string& text) {
  SIZE size{};
  GetTextExtentPoint32A(dc_, text.c_str(), static_cast<int>(text.size()), &size);
  return size;
}

// Taken by value: with BF_ADJUST the system shrinks the rectangle, and the caller's stays
// unchanged.
void TCanvas::DrawEdge(RECT rect, UINT edge, UINT flags) { ::DrawEdge(dc_, &rect, edge, flags); }

void TCanvas::Draw(int x, int y, const TBitmap& bitmap) {
  if (bitmap.Empty()) return;
  const HDC source = CreateCompatibleDC(dc_);
  const HGDIOBJ old = SelectObject(source, bitmap.Handle());
  BitBlt(dc_, x, y, bitmap.Width(), bitmap.Height(), source, 0, 0, SRCCOPY);
  SelectObject(source, old);
  DeleteDC(source);
}
