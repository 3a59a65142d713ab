#include "common/rle4.h"

namespace {

// Where the decoded pixels go: the current row and column, clipped to the picture.
class PixelCursor {
public:
  PixelCursor(int width, int height, uint8_t* pixels, size_t stride)
      : width_(width), height_(height), pixels_(pixels), stride_(stride) {}

  void Put(uint8_t colour) {
    if (x_ < width_ && y_ < height_) {
      uint8_t& byte = pixels_[static_cast<size_t>(y_) * stride_ + static_cast<size_t>(x_) / 2];
      byte = (x_ % 2 == 0) ? static_cast<uint8_t>((byte & 0x0F) | (colour << 4))
                           : static_cast<uint8_t>((byte & 0xF0) | colour);
    }
    if (x_ < width_) ++x_;  // further pixels of the row are dropped without counting them
  }
  void NextRow() {
    x_ = 0;
    if (y_ < height_) ++y_;
  }
  void Move(int right, int up) {
    x_ = x_ + right < width_ ? x_ + right : width_;
    y_ = y_ + up < height_ ? y_ + up : height_;
  }

private:
  int width_, height_;
  uint8_t* pixels_;
  size_t stride_;
  int x_ = 0, y_ = 0;
};

}  // namespace

bool DecodeRle4(const uint8_t* data, size_t size, int width, int height, uint8_t* pixels,
                size_t stride) noexcept {
  PixelCursor cursor(width, height, pixels, stride);
  size_t at = 0;
  while (size - at >= 2) {
    const uint8_t count = data[at];
    const uint8_t value = data[at + 1];
    at += 2;
    if (count > 0) {  // a run of two alternating colours
      for (int i = 0; i < count; ++i) cursor.Put(i % 2 == 0 ? value >> 4 : value & 0x0F);
      continue;
    }
    switch (value) {
      case 0:
        cursor.NextRow();
        break;
      case 1:
        return true;
      case 2:
        if (size - at < 2) return false;
        cursor.Move(data[at], data[at + 1]);
        at += 2;
        break;
      default: {  // `value` pixels as they are, padded to an even number of bytes
        const size_t bytes = (value + 1u) / 2u;
        const size_t padded = bytes + bytes % 2;
        if (size - at < padded) return false;
        for (int i = 0; i < value; ++i) {
          const uint8_t packed = data[at + static_cast<size_t>(i) / 2];
          cursor.Put(i % 2 == 0 ? packed >> 4 : packed & 0x0F);
        }
        at += padded;
      }
    }
  }
  return false;
}
