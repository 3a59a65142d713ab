// The small pictures of the drive and directory items, loaded from the program's resources. Each
// picture is kept in two copies: its transparent colour (the colour of its bottom-left pixel)
// replaced by the control's colour for normal items, and by the highlight colour for selected
// ones. The copies are remade when either colour changes.
#pragma once

#include <string>
#include <vector>

#include "ui/bitmap.h"
#include "ui/color.h"

class TItemBitmaps {
public:
  // names: the resource names of the older look; the newer look (Windows 4.0 and later) loads
  // each name followed by "95".
  explicit TItemBitmaps(std::vector<std::string> names);

  // The picture of kind on an item of background colour (the highlight colour when selected);
  // null when the resource is missing.
  const TBitmap* Get(int kind, bool selected, TColor background);
  // The picture's width; 16 when it is missing.
  int Width(int kind, TColor background);

  static constexpr int MissingWidth = 16;

private:
  void Load(COLORREF background, COLORREF highlight);

  std::vector<std::string> names_;
  std::vector<TBitmap> normal_, selected_;
  bool loaded_ = false;
  COLORREF background_ = 0, highlight_ = 0;
};
