/*
 * Builds controls on window classes of our own that erase to the button-face colour. The paint box
 * and the bevel answer WM_PAINT completely and leave other messages to TControl::WndProc. The
 * notebook stacks equally sized pages and switches them by visibility alone, so controls on a
 * hidden page keep their state.
 */
#include "ui/extctrls.h"

#include <string>

#include "ui/paintscope.h"

// ---- TPaintBox

TPaintBox::TPaintBox(TWinParent& parent, const char* name, Bounds bounds)
    : TControl(parent, name, OwnClass("OmbrelPaintBox", true), WS_VISIBLE, 0, bounds) {}

LRESULT TPaintBox::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    const TPaintScope paint(Handle());
    // Declared after the paint scope, so the canvas is destroyed first, while the scope that
    // supplied its DC still exists. Without an OnPaint handler the box just shows its erased
    // background.
    TCanvas canvas(paint.DC());
    canvas.SetFont(Font());
    if (OnPaint) OnPaint(*this, canvas);
    return 0;
  }
  return TControl::WndProc(message, wParam, lParam);
}

// ---- TBevel

TBevel::TBevel(TWinParent& parent, const char* name, Bounds bounds)
    : TControl(parent, name, OwnClass("OmbrelBevel", true), WS_VISIBLE, 0, bounds) {}

LRESULT TBevel::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    const TPaintScope paint(Handle());
    RECT rect = ClientRect();
    DrawEdge(paint.DC(), &rect, EDGE_ETCHED, BF_TOP);
    return 0;
  }
  return TControl::WndProc(message, wParam, lParam);
}

// ---- TNotebook

TNotebookPage::TNotebookPage(TWinParent& notebook, const char* name, Bounds bounds)
    : TControl(notebook, name, OwnClass("OmbrelPage", true), WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT, bounds) {}

// Pages start without WS_VISIBLE, and the last step shows the first one. A notebook "Book" with
// two pages names them "Book.Page0" and "Book.Page1". pageCount must be at least 1, since Page(0)
// throws otherwise.
TNotebook::TNotebook(TWinParent& parent, const char* name, Bounds bounds, int pageCount)
    : TControl(parent, name, OwnClass("OmbrelNotebook", true), WS_VISIBLE | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT,
               bounds) {
  for (int index = 0; index < pageCount; ++index)
    pages_.push_back(
        std::make_unique<TNotebookPage>(*this, (std::string(name) + ".Page" + std::to_string(index)).c_str(),
                                        Bounds{0, 0, bounds.width, bounds.height}));
  SetPageIndex(0);
}

void TNotebook::SetPageIndex(int index) {
  if (index == pageIndex_) return;
  // Throws for an index out of range, negative ones included, before anything has changed.
  TNotebookPage& shown = Page(index);
  // The new page appears before the others are hidden, so there is no moment without a page.
  shown.SetVisible(true);
  for (auto& page : pages_)
    if (page.get() != &shown) page->SetVisible(false);
  pageIndex_ = index;
}
