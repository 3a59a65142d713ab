// A font description and the GDI font made from it on first use. Height follows the convention
// of the forms: negative is the character height in pixels, positive the cell height; Size sets
// the height from points at the screen's pixels per inch.
#pragma once

#include <windows.h>

#include <string>

#include "ui/color.h"

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2 };

class TFont {
public:
  TFont() = default;
  TFont(std::string name, int height, unsigned style = 0) : name_(std::move(name)), height_(height), style_(style) {}
  ~TFont();
  TFont(const TFont& other) : name_(other.name_), height_(other.height_), style_(other.style_), color_(other.color_) {}
  TFont& operator=(const TFont& other);

  const std::string& Name() const noexcept { return name_; }
  void SetName(const std::string& name);
  int Height() const noexcept { return height_; }
  void SetHeight(int height);
  void SetSize(int points);
  unsigned Style() const noexcept { return style_; }
  void SetStyle(unsigned style);
  TColor Color() const noexcept { return color_; }
  void SetColor(TColor color) noexcept { color_ = color; }

  HFONT Handle();

private:
  void Release() noexcept;

  std::string name_ = "MS Sans Serif";
  int height_ = -11;
  unsigned style_ = 0;
  TColor color_ = clWindowText;
  HFONT handle_ = nullptr;
};

// The screen's pixels per inch (vertical), as forms scale by it.
int ScreenPixelsPerInch();
