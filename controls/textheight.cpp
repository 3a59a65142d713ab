/*
 * Measures on the screen's device context, restoring its previous font before releasing it.
 */
#include "controls/textheight.h"

int FontCellHeight(TFont& font) {
  const HDC screen = GetDC(nullptr);
  const HGDIOBJ old = SelectObject(screen, font.Handle());
  TEXTMETRICA metrics{};
  GetTextMetricsA(screen, &metrics);
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  return metrics.tmHeight;
}
