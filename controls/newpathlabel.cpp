// TNewPathLabel.
#include "controls/newfctrl.h"
#include "controls/shortenpath.h"
#include "ui/canvas.h"
#include "ui/paintscope.h"

TNewPathLabel::TNewPathLabel(TWinParent& parent, const char* name, Bounds bounds)
    : TControl(parent, name, OwnClass("OmbrelPathLabel", false), WS_VISIBLE, 0, bounds) {}

void TNewPathLabel::SetAlignment(TAlignment alignment) { SetDrawnProperty(alignment_, alignment); }

void TNewPathLabel::SetWordWrap(bool wordWrap) { SetDrawnProperty(wordWrap_, wordWrap); }

void TNewPathLabel::SetTransparent(bool transparent) { SetDrawnProperty(transparent_, transparent); }

void TNewPathLabel::Paint(HDC dc) {
  TCanvas canvas(dc);
  canvas.SetFont(Font());
  RECT client = ClientRect();
  // Shortening measures with this canvas, so the font must be selected before; otherwise the
  // chosen form might not fit when drawn.
  const std::string text = ShortenPath(
      Caption(), [&canvas](const std::string& candidate) { return canvas.TextWidth(candidate); }, client.right);
  if (!transparent_) canvas.FillRect(client, Color());
  canvas.SetTransparentText(true);
  // Indexed by TAlignment, so the order must follow that enumeration: left, right, centre.
  static constexpr UINT Alignments[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
  const UINT flags = DT_EXPANDTABS | DT_NOPREFIX | Alignments[alignment_] | (wordWrap_ ? DT_WORDBREAK : 0);
  if (Enabled()) {
    canvas.DrawText(text, client, flags);
  } else {
    // Disabled text looks engraved: a light copy one pixel to the right and down, then the dark
    // text over it. The light copy must be drawn first, or it would cover parts of the dark one.
    RECT shifted = client;
    OffsetRect(&shifted, 1, 1);
    canvas.SetTextColor(clBtnHighlight);
    canvas.DrawText(text, shifted, flags);
    canvas.SetTextColor(clBtnShadow);
    canvas.DrawText(text, client, flags);
  }
}

LRESULT TNewPathLabel::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // painting fills the background itself (unless transparent)
    case WM_PAINT: {
      const TPaintScope paint(Handle());
      Paint(paint.DC());
      return 0;
    }
    case WM_PRINTCLIENT:
      // Draws into the caller's device context, without the BeginPaint bracket of WM_PAINT.
      Paint(reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_SETTEXT:
    case WM_SETFONT:
    case WM_ENABLE: {
      // The base class handles the change first, so that the repaint requested afterwards shows
      // the new caption, font or enabled state.
      const LRESULT result = TControl::WndProc(message, wParam, lParam);
      Invalidate();
      return result;
    }
    default:
      return TControl::WndProc(message, wParam, lParam);
  }
}
