/*
 * Loads a set of resource pictures on first use and keeps a normal and a selected copy of each,
 * recoloured for the current background and highlight. Get compares both colours with those of the
 * last load and reloads everything when either differs.
 */
#include "controls/itembitmaps.h"

#include "startup/winversion.h"

TItemBitmaps::TItemBitmaps(std::vector<std::string> names) : names_(std::move(names)) {}

void TItemBitmaps::Load(COLORREF background, COLORREF highlight) {
  // The three vectors share one index, the kind, so both copies are rebuilt in the order of
  // names_.
  normal_.clear();
  selected_.clear();
  for (const std::string& name : names_) {
    TBitmap picture;
    picture.LoadFromResourceName(GetModuleHandleA(nullptr), IsWin4 ? name + "95" : name);
    const COLORREF transparent = picture.BottomLeftColor();
    normal_.push_back(picture.Replacing(transparent, background));
    selected_.push_back(picture.Replacing(transparent, highlight));
  }
  background_ = background;
  highlight_ = highlight;
  loaded_ = true;
}

// The returned pointer refers to an element of the vectors, so a later call that reloads them
// makes it invalid.
const TBitmap* TItemBitmaps::Get(int kind, bool selected, TColor background) {
  // System colours may have changed since the last drawing: compare what they resolve to now.
  const COLORREF backgroundRGB = ColorToRGB(background);
  const COLORREF highlightRGB = ColorToRGB(clHighlight);
  if (!loaded_ || backgroundRGB != background_ || highlightRGB != highlight_) Load(backgroundRGB, highlightRGB);
  if (kind < 0 || static_cast<size_t>(kind) >= names_.size()) return nullptr;
  const TBitmap& picture = (selected ? selected_ : normal_)[static_cast<size_t>(kind)];
  return picture.Empty() ? nullptr : &picture;
}

int TItemBitmaps::Width(int kind, TColor background) {
  const TBitmap* picture = Get(kind, false, background);
  return picture ? picture->Width() : MissingWidth;
}
