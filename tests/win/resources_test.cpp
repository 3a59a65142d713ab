// The program's pictures and icon are in this module under the names that the forms load.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/bitmap.h"

namespace {

HINSTANCE OwnModule() { return GetModuleHandleA(nullptr); }

// A GDI bitmap, deleted at the end of the scope.
class TOwnedBitmap {
public:
  explicit TOwnedBitmap(HBITMAP handle) : handle_(handle) {}
  ~TOwnedBitmap() {
    if (handle_) DeleteObject(handle_);
  }
  TOwnedBitmap(const TOwnedBitmap&) = delete;
  TOwnedBitmap& operator=(const TOwnedBitmap&) = delete;

  HBITMAP Handle() const { return handle_; }
  BITMAP Info() const {
    BITMAP info{};
    GetObjectA(handle_, sizeof info, &info);
    return info;
  }

private:
  HBITMAP handle_;
};

// The colour of one pixel of a bitmap, read through a memory device context.
COLORREF PixelOf(HBITMAP bitmap, int x, int y) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const COLORREF colour = GetPixel(dc, x, y);
  SelectObject(dc, old);
  DeleteDC(dc);
  return colour;
}

// A picture as the forms load it.
TBitmap LoadPicture(const char* name) {
  TBitmap picture;
  picture.LoadFromResourceName(OwnModule(), name);
  return picture;
}

// The bitmap resource as it is stored: its header, and the picture drawn from it by the system's
// own drawing of device-independent bitmaps, as 32-bit pixels, top row first.
struct StoredPicture {
  BITMAPINFOHEADER header{};
  std::vector<uint32_t> pixels;
};

StoredPicture DrawnBySystem(const char* name) {
  StoredPicture stored;
  HRSRC found = FindResourceA(OwnModule(), name, MAKEINTRESOURCEA(2));  // RT_BITMAP
  if (!found) return stored;
  const auto* info = static_cast<const BITMAPINFO*>(LockResource(LoadResource(OwnModule(), found)));
  stored.header = info->bmiHeader;
  const int width = stored.header.biWidth, height = stored.header.biHeight;
  const size_t colours = stored.header.biClrUsed ? stored.header.biClrUsed : size_t{1} << stored.header.biBitCount;
  const auto* bits = reinterpret_cast<const BYTE*>(info) + stored.header.biSize + colours * sizeof(RGBQUAD);

  BITMAPINFO target{};
  target.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* targetBits = nullptr;
  const TOwnedBitmap canvas(CreateDIBSection(nullptr, &target, DIB_RGB_COLORS, &targetBits, nullptr, 0));
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, canvas.Handle());
  StretchDIBits(dc, 0, 0, width, height, 0, 0, width, height, bits, info, DIB_RGB_COLORS, SRCCOPY);
  GdiFlush();
  SelectObject(dc, old);
  DeleteDC(dc);
  const auto* drawn = static_cast<const uint32_t*>(targetBits);
  stored.pixels.assign(drawn, drawn + static_cast<size_t>(width) * height);
  return stored;
}

// The pixels of a loaded picture as 32-bit colours, top row first.
std::vector<uint32_t> PixelsOf(const TBitmap& picture) {
  const int width = picture.Width(), height = picture.Height();
  BITMAPINFO format{};
  format.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  HDC screen = GetDC(nullptr);
  GetDIBits(screen, picture.Handle(), 0, height, pixels.data(), &format, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  return pixels;
}

TEST(Resources, DriveAndFolderPicturesAreSixteenWideInBothLooks) {
  const char* const kinds[] = {"NFC_FLOPPY", "NFC_HARD", "NFC_NETWORK", "NFC_CDROM", "NFC_RAM",
                               "NFC_CLOSEDFOLDER", "NFC_OPENFOLDER", "NFC_CURRENTFOLDER"};
  for (const char* kind : kinds) {
    for (const std::string& name : {std::string(kind), std::string(kind) + "95"}) {
      SCOPED_TRACE(name);
      const TBitmap picture = LoadPicture(name.c_str());
      ASSERT_FALSE(picture.Empty());
      EXPECT_EQ(picture.Width(), 16);
      EXPECT_GE(picture.Height(), 11);
      EXPECT_LE(picture.Height(), 15);
    }
  }
}

TEST(Resources, WizardPictureHas90By160PixelsInAtMost16Colours) {
  const TBitmap picture = LoadPicture("WIZARDIMAGE");
  ASSERT_FALSE(picture.Empty());
  BITMAP info{};
  GetObjectA(picture.Handle(), sizeof info, &info);
  EXPECT_EQ(info.bmWidth, 90);
  EXPECT_EQ(info.bmHeight, 160);
  EXPECT_LE(info.bmBitsPixel, 4);
}

TEST(Resources, DiskPictureShowsTheDiskOnPureBlue) {
  const TBitmap picture = LoadPicture("DISKIMAGE");
  ASSERT_FALSE(picture.Empty());
  EXPECT_EQ(picture.Width(), 48);
  EXPECT_EQ(picture.Height(), 48);
  // Pure blue is the transparent colour of the dialog's disk picture.
  EXPECT_EQ(PixelOf(picture.Handle(), 0, 0), RGB(0, 0, 255));
  EXPECT_NE(PixelOf(picture.Handle(), 24, 24), RGB(0, 0, 255));
}

// The large pictures are stored run-length encoded and the small ones plain; either way the
// loaded picture has every pixel as the system draws the stored one.
TEST(Resources, PicturesLoadAsTheSystemDrawsThem) {
  const struct {
    const char* name;
    DWORD compression;
  } pictures[] = {{"WIZARDIMAGE", BI_RLE4}, {"DISKIMAGE", BI_RLE4}, {"NFC_HARD95", BI_RGB}};
  for (const auto& expected : pictures) {
    SCOPED_TRACE(expected.name);
    const StoredPicture stored = DrawnBySystem(expected.name);
    EXPECT_EQ(stored.header.biCompression, expected.compression);
    const TBitmap picture = LoadPicture(expected.name);
    ASSERT_FALSE(picture.Empty());
    ASSERT_EQ(picture.Width(), stored.header.biWidth);
    ASSERT_EQ(picture.Height(), stored.header.biHeight);
    const std::vector<uint32_t> loaded = PixelsOf(picture);
    EXPECT_EQ(loaded, stored.pixels);
    // Not blank: the comparison would hold for two empty pictures too.
    EXPECT_LT(std::count(loaded.begin(), loaded.end(), loaded.front()), static_cast<long>(loaded.size()));
  }
}

// The icon group, as the shell reads it: its images by size.
int IconImageWidth(const char* group, int size) {
  HRSRC found = FindResourceA(OwnModule(), group, MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
  if (!found) return 0;
  auto* directory = static_cast<BYTE*>(LockResource(LoadResource(OwnModule(), found)));
  const int id = LookupIconIdFromDirectoryEx(directory, TRUE, size, size, LR_DEFAULTCOLOR);
  HRSRC image = FindResourceA(OwnModule(), MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(3));  // RT_ICON
  if (!image) return 0;
  const auto* header = static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(OwnModule(), image)));
  return header->biWidth;
}

BOOL CALLBACK CollectName(HMODULE, LPCSTR, LPSTR name, LONG_PTR names) {
  reinterpret_cast<std::vector<std::string>*>(names)->push_back(
      IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name)) : name);
  return TRUE;
}

TEST(Resources, ProgramIconIsTheFirstIconAndHoldsBothSizes) {
  std::vector<std::string> groups;
  EnumResourceNamesA(OwnModule(), MAKEINTRESOURCEA(14), CollectName, reinterpret_cast<LONG_PTR>(&groups));
  ASSERT_FALSE(groups.empty());
  EXPECT_EQ(groups.front(), "MAINICON");

  HICON icon = LoadIconA(OwnModule(), "MAINICON");
  ASSERT_NE(icon, nullptr);
  ICONINFO parts{};
  ASSERT_TRUE(GetIconInfo(icon, &parts));
  const TOwnedBitmap mask(parts.hbmMask), colour(parts.hbmColor);
  ASSERT_NE(colour.Handle(), nullptr);
  EXPECT_EQ(colour.Info().bmWidth, 32);
  EXPECT_EQ(colour.Info().bmHeight, 32);

  EXPECT_EQ(IconImageWidth("MAINICON", 32), 32);
  EXPECT_EQ(IconImageWidth("MAINICON", 16), 16);
}

}  // namespace
