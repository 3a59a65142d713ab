// The program's pictures and icon are in this module under the names that the forms load.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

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
  // The colour of one pixel, read through a memory device context.
  COLORREF Pixel(int x, int y) const {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, handle_);
    const COLORREF colour = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    return colour;
  }

private:
  HBITMAP handle_;
};

// Loads a bitmap resource as a DIB section, which keeps the colour depth stored in the resource.
HBITMAP LoadDib(const char* name) {
  return static_cast<HBITMAP>(LoadImageA(OwnModule(), name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

TEST(Resources, DriveAndFolderPicturesAreSixteenWideInBothLooks) {
  const char* const kinds[] = {"NFC_FLOPPY", "NFC_HARD", "NFC_NETWORK", "NFC_CDROM", "NFC_RAM",
                               "NFC_CLOSEDFOLDER", "NFC_OPENFOLDER", "NFC_CURRENTFOLDER"};
  for (const char* kind : kinds) {
    for (const std::string& name : {std::string(kind), std::string(kind) + "95"}) {
      SCOPED_TRACE(name);
      const TOwnedBitmap bitmap(LoadBitmapA(OwnModule(), name.c_str()));
      ASSERT_NE(bitmap.Handle(), nullptr);
      const BITMAP info = bitmap.Info();
      EXPECT_EQ(info.bmWidth, 16);
      EXPECT_GE(info.bmHeight, 11);
      EXPECT_LE(info.bmHeight, 15);
    }
  }
}

TEST(Resources, WizardPictureHas90By160PixelsInAtMost16Colours) {
  const TOwnedBitmap bitmap(LoadDib("WIZARDIMAGE"));
  ASSERT_NE(bitmap.Handle(), nullptr);
  const BITMAP info = bitmap.Info();
  EXPECT_EQ(info.bmWidth, 90);
  EXPECT_EQ(info.bmHeight, 160);
  EXPECT_LE(info.bmBitsPixel, 4);
}

TEST(Resources, DiskPictureShowsTheDiskOnPureBlue) {
  const TOwnedBitmap bitmap(LoadDib("DISKIMAGE"));
  ASSERT_NE(bitmap.Handle(), nullptr);
  const BITMAP info = bitmap.Info();
  EXPECT_EQ(info.bmWidth, 48);
  EXPECT_EQ(info.bmHeight, 48);
  // Pure blue is the transparent colour of the dialog's disk picture.
  EXPECT_EQ(bitmap.Pixel(0, 0), RGB(0, 0, 255));
  EXPECT_NE(bitmap.Pixel(24, 24), RGB(0, 0, 255));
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
