// A device-independent bitmap owned by the object: loaded from the program's resources or copied
// with one colour replaced (how pictures with a transparent colour are put on a background).
#pragma once

#include <windows.h>

#include <string>

#include "ui/color.h"

class TBitmap {
public:
  TBitmap() = default;
  ~TBitmap();
  TBitmap(TBitmap&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  TBitmap& operator=(TBitmap&& other) noexcept;
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  // Loads the bitmap resource of that name from the module; false (and empty) when it is missing
  // or cannot be read.
  bool LoadFromResourceName(HINSTANCE module, const std::string& name);

  bool Empty() const noexcept { return handle_ == nullptr; }
  HBITMAP Handle() const noexcept { return handle_; }
  int Width() const;
  int Height() const;
  // The colour of the bottom-left pixel, which marks the transparent parts of the control pictures.
  COLORREF BottomLeftColor() const;
  // A copy in which every pixel of colour `from` has colour `to`.
  TBitmap Replacing(COLORREF from, COLORREF to) const;

private:
  explicit TBitmap(HBITMAP handle) : handle_(handle) {}
  HBITMAP handle_ = nullptr;
};
