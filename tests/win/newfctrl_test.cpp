// The directory list, the drive box and the path label on real folders and drives under Wine.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/pathtext.h"
#include "common/widepath.h"
#include "controls/newfctrl.h"
#include "startup/winversion.h"
#include "tests/win/render_testutil.h"
#include "tests/win/win_testutil.h"
#include "ui/form.h"

namespace {

// The buffer starts zeroed, so a call that writes nothing gives an empty string.
std::string CurrentDir() {
  char buffer[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, buffer);
  return buffer;
}

// The text comes in by value and is converted in place. Its length is passed along, so no
// terminator is needed and an empty text stays empty.
std::string Upper(std::string text) {
  CharUpperBuffA(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

std::string Lower(std::string text) {
  CharLowerBuffA(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

// A form with a directory list over a scratch directory holding a few folders and a file. The
// process's current directory, which the controls move, is restored afterwards.
class DirListTest : public ::testing::Test {
protected:
  // The starting directory is read in the initialiser, before the list exists, because the list's
  // moves change it for the whole process.
  DirListTest() : savedDir(CurrentDir()) {
    // CreateDirectoryA makes one level at a time, so "alpha" has to come before "alpha\beta". Zeta
    // is created first, so a list in creation order would not pass for a sorted one.
    for (const char* name : {"Zeta", "alpha", "Mixed Case", "PROGRA~1", "alpha\\beta"})
      CreateDirectoryA((scratch / name).c_str(), nullptr);
    WriteTextFile(scratch / "file.txt", "x");
    form.SetClientSize(400, 300);
    form.Show();
    list = std::make_unique<TNewDirectoryListBox>(form, "DirList", TControl::Bounds{8, 8, 300, 200});
    list->SetDirLabel(label.get());
    // Connected only after construction, so changes counts the moves a test makes and nothing the
    // constructor did.
    list->OnChange = [this] { ++changes; };
  }
  ~DirListTest() override {
    // The list goes first, so that nothing is left to move the current directory once it is
    // restored. The restore in turn comes before scratch is destroyed, since Windows refuses to
    // remove a directory that is some process's current one.
    list.reset();
    SetCurrentDirectoryA(savedDir.c_str());
  }

  // One list item as its text and its item data: kind 1 for a folder above the current one, 2 for
  // the current folder, 0 for a subdirectory. The defaulted comparison lets a test compare whole
  // lists at once.
  struct Entry {
    std::string name;
    int kind;
    bool operator==(const Entry&) const = default;
  };
  std::vector<Entry> Entries() const {
    std::vector<Entry> entries;
    for (int i = 0; i < list->Count(); ++i) entries.push_back({list->Item(i), static_cast<int>(list->ItemData(i))});
    return entries;
  }
  // Compares with exact case and gives -1 when the name is not listed. Passed on to SetItemIndex,
  // that -1 stands for no selection.
  int IndexOf(const std::string& name) const {
    for (int i = 0; i < list->Count(); ++i)
      if (list->Item(i) == name) return i;
    return -1;
  }

  // The order of these members matters: savedDir is read before scratch and form are built, and in
  // destruction list, label and form go before scratch.
  std::string savedDir;
  TScratchDir scratch;
  TForm form;
  std::unique_ptr<TLabel> label = std::make_unique<TLabel>(form, "DirLabel", TControl::Bounds{8, 220, 300, 16});
  std::unique_ptr<TNewDirectoryListBox> list;
  int changes = 0;
};

// The folders of a path from its root down: C:\a\b gives C:\, a, b.
std::vector<std::string> PathFolders(const std::string& path) {
  // The first part takes one character more, so the root keeps its backslash. For C:\a\b the finds
  // at 2 and 4 give "C:\" and "a", and the rest after the loop is "b". A trailing backslash adds
  // no empty part.
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t pos; (pos = path.find('\\', start)) != std::string::npos; start = pos + 1)
    parts.push_back(path.substr(start, pos - start + (parts.empty() ? 1 : 0)));
  if (start < path.size()) parts.push_back(path.substr(start));
  return parts;
}

TEST_F(DirListTest, ListsTheChainOfFoldersThenTheSortedSubdirectories) {
  list->SetDirectory(scratch.Path());
  EXPECT_EQ(scratch.Path(), list->Directory());
  // One move reports one change, however many items it replaces.
  EXPECT_EQ(1, changes);
  EXPECT_EQ(scratch.Path(), label->Caption());
  EXPECT_EQ(scratch.Path(), CurrentDir());

  std::vector<Entry> expected;
  const std::vector<std::string> folders = PathFolders(scratch.Path());
  // The last folder of the chain is the current one and gets kind 2, those above it kind 1. For
  // C:\a\b that is 1, 1, 2.
  for (size_t i = 0; i < folders.size(); ++i) expected.push_back({folders[i], i + 1 < folders.size() ? 1 : 2});
  for (const char* name : {"alpha", "Mixed Case", "PROGRA~1", "Zeta"}) expected.push_back({name, 0});
  EXPECT_EQ(expected, Entries());
  const int current = static_cast<int>(folders.size()) - 1;
  EXPECT_EQ(current, list->ItemIndex());

  // Indents: one step of 4 pixels per level; the subdirectories one step right of the current folder.
  for (int i = 0; i < list->Count(); ++i) {
    SCOPED_TRACE(list->Item(i));
    const auto layout = list->ItemLayout(i);
    // With the chain C:\, a, b the current index is 2, so the pictures start at 4, 8 and 12. From
    // index 3 on the minimum stays at 3, which puts each subdirectory at 16.
    EXPECT_EQ(4 * std::min(i, current + 1) + 4, layout.bitmapLeft);
    // The text follows the 16-pixel picture after a gap of 4.
    EXPECT_EQ(layout.bitmapLeft + 16 + 4, layout.textLeft);
  }

  // Paths of the items.
  EXPECT_EQ(folders[0], list->ItemPath(0));
  // No separator is added here because the root already ends with a backslash.
  EXPECT_EQ(folders[0] + folders[1], list->ItemPath(1));
  EXPECT_EQ(scratch.Path(), list->ItemPath(current));
  EXPECT_EQ(scratch / "Zeta", list->ItemPath(list->Count() - 1));
  // An index one past the last item gives an empty path instead of failing.
  EXPECT_EQ("", list->ItemPath(list->Count()));
}

TEST_F(DirListTest, TheRootIsTheCurrentFolderOfItsDrive) {
  list->SetDirectory("C:\\");
  EXPECT_EQ("C:\\", list->Directory());
  ASSERT_GT(list->Count(), 1);
  // At a root the chain is a single item, which is then itself the current folder: kind 2 at the
  // first indent, with the subdirectories following from index 1.
  EXPECT_EQ((Entry{"C:\\", 2}), Entries()[0]);
  EXPECT_EQ(4, list->ItemLayout(0).bitmapLeft);
  EXPECT_EQ(8, list->ItemLayout(1).bitmapLeft);
  EXPECT_EQ(0, list->ItemData(1));
  EXPECT_NE(-1, IndexOf("windows"));
}

TEST_F(DirListTest, NamesAreShownInTheCaseTheVolumeKeeps) {
  list->SetDirectory(scratch.Path());
  ASSERT_TRUE(list->PreserveCase());
  // Item gives the name as stored, ItemLayout the text as drawn. Only the drawn text may change
  // case, so the lookup goes by the stored name.
  const auto shown = [this](const std::string& name) { return list->ItemLayout(IndexOf(name)).text; };
  EXPECT_EQ("Mixed Case", shown("Mixed Case"));
  EXPECT_EQ("alpha", shown("alpha"));
  // An all-upper-case name is shown in lower case unless the volume distinguishes case.
  EXPECT_EQ(list->CaseSensitive() ? "PROGRA~1" : "progra~1", shown("PROGRA~1"));
  EXPECT_EQ(list->Item(0), list->ItemLayout(0).text);  // the root keeps its case: it ends with "\"
}

TEST_F(DirListTest, MovesByAbsoluteRelativeBracketedAndFilePaths) {
  list->SetDirectory(scratch.Path());
  // The cases run in this order on one list, and the relative ones build on the case before:
  // "beta" is looked up under alpha, and ".." leads from alpha\beta back to alpha. For the last
  // one substr(2) cuts off the drive and its colon, so the path starts with a backslash and is
  // taken on the current drive.
  const struct {
    std::string path;
    std::string expected;
  } cases[] = {
      {"alpha", scratch / "alpha"},
      {"beta", scratch / "alpha\\beta"},
      {"..", scratch / "alpha"},
      {scratch / "Zeta\\", scratch / "Zeta"},
      {"[" + scratch / "alpha]", scratch / "alpha"},
      {scratch / "file.txt", scratch.Path()},  // a file names its directory
      {scratch.Path().substr(2) + "\\Mixed Case", scratch / "Mixed Case"},  // without the drive
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    list->SetDirectory(c.path);
    // Compared without regard to case, while the next check wants the list and the process to
    // agree to the letter.
    EXPECT_TRUE(lstrcmpiA(c.expected.c_str(), list->Directory().c_str()) == 0) << list->Directory();
    EXPECT_EQ(list->Directory(), CurrentDir());
  }
}

TEST_F(DirListTest, TheSamePathInAnotherCaseChangesNothing) {
  list->SetDirectory(scratch.Path());
  // The test only makes sense on a volume that ignores case; elsewhere the upper-case path would
  // name another directory.
  ASSERT_FALSE(list->CaseSensitive());
  list->SetDirectory(Upper(scratch.Path()));
  list->SetDirectory(Lower(scratch.Path()));
  // The one change is the first move; the two repeats neither report a change nor replace the
  // spelling kept by the list.
  EXPECT_EQ(1, changes);
  EXPECT_EQ(scratch.Path(), list->Directory());
}

TEST_F(DirListTest, AFailingMoveRaisesAndKeepsDirectoryAndItems) {
  list->SetDirectory(scratch.Path());
  const std::vector<Entry> before = Entries();
  // Covers a missing folder, a path below a missing folder, and a drive that does not exist, with
  // and without a folder. The Q: cases need a machine without that drive.
  for (const std::string& path : {scratch / "missing", scratch / "missing\\deeper", std::string("Q:\\nowhere"), std::string("Q:\\")}) {
    SCOPED_TRACE(path);
    EXPECT_THROW(list->SetDirectory(path), EInOutError);
    EXPECT_EQ(scratch.Path(), list->Directory());
    EXPECT_EQ(before, Entries());
    // The process's directory has to stay as well, otherwise the list and later relative paths
    // would refer to different places.
    EXPECT_EQ(scratch.Path(), CurrentDir());
  }
  EXPECT_EQ(1, changes);
}

TEST_F(DirListTest, EnterAndDoubleClickOpenTheSelectedEntry) {
  list->SetDirectory(scratch.Path());
  list->SetItemIndex(IndexOf("Zeta"));
  SendMessageA(list->Handle(), WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(scratch / "Zeta", list->Directory());

  // The chain ends with scratch itself at size - 1, so size - 2 is its parent.
  list->SetItemIndex(static_cast<int>(PathFolders(scratch.Path()).size()) - 2);  // the parent of scratch
  // A list box reports a double click to its parent window, so the notification is sent to the
  // form, which has to pass it on to the list.
  SendMessageA(form.Handle(), WM_COMMAND, MAKEWPARAM(list->ControlId(), LBN_DBLCLK),
               reinterpret_cast<LPARAM>(list->Handle()));
  // The expected text ends with a backslash, so one is appended to the list's directory too.
  EXPECT_EQ(DirectoryPart(scratch.Path()), AppendBackslash(list->Directory()));
  // The first move, the Enter key and the double click make three changes.
  EXPECT_EQ(3, changes);
}

// A folder whose name the code page cannot hold is listed by its short name, which opens it.
TEST_F(DirListTest, AFolderNamedOutsideTheCodePageIsListedByItsShortNameAndOpens) {
  const std::wstring foreign = WidePath(scratch.Path()) + L"\\\u03A9mega \u4E2D\u6587";
  ASSERT_TRUE(CreateDirectoryW(foreign.c_str(), nullptr));
  wchar_t shortPath[MAX_PATH] = {};
  ASSERT_GT(GetShortPathNameW(foreign.c_str(), shortPath, MAX_PATH), 0u);
  // Cuts off the scratch path and the backslash after it, leaving the folder's own short name.
  // This relies on the scratch path being as long in its short form as in scratch.Path().
  const std::string shortName = ShownPath(shortPath).substr(scratch.Path().size() + 1);
  list->SetDirectory(scratch.Path());
  list->SetItemIndex(IndexOf(shortName));
  ASSERT_NE(-1, list->ItemIndex()) << shortName;
  SendMessageA(list->Handle(), WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(scratch / shortName, list->Directory());
  // Leaves the folder before removing it, since the current directory cannot be removed.
  list->SetDirectory(scratch.Path());
  RemoveDirectoryW(foreign.c_str());
}

TEST_F(DirListTest, ItemHeightFollowsTheFont) {
  EXPECT_EQ(15, list->ItemHeight());  // the cell of the 8-point font is lower
  // In GDI a negative height is that of the characters without internal leading, so the cell is at
  // least 30 pixels high and the items must grow with it.
  list->SetFont(TFont("Arial", -30));
  EXPECT_GE(list->ItemHeight(), 30);
  TNewDriveComboBox drives(form, "DriveList", {8, 240, 300, 22});
  // Index 0 asks for the height of the items in the dropped-down list; -1 would ask for the
  // selection field.
  const auto driveItemHeight = [&drives] { return SendMessageA(drives.Handle(), CB_GETITEMHEIGHT, 0, 0); };
  EXPECT_EQ(16, driveItemHeight());
  drives.SetFont(TFont("Arial", -30));
  EXPECT_GE(driveItemHeight(), 30);
}

// The colour of a pixel of a bitmap.
COLORREF PixelOf(HBITMAP bitmap, int x, int y) {
  const HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, bitmap);
  const COLORREF color = GetPixel(dc, x, y);
  // The bitmap must be deselected before the next use: it can be in only one device context at a
  // time, and cannot be deleted while it is selected.
  SelectObject(dc, old);
  DeleteDC(dc);
  return color;
}

// Asks control to draw item index, as the system does, on a picture of the item's size.
void DrawItemOf(TControl& control, TForm& form, UINT type, int index, bool selected, TPixels& pixels) {
  // Fields not set below stay zero, item data included, so the control has to find its item by
  // itemID.
  DRAWITEMSTRUCT item{};
  item.CtlType = type;
  item.CtlID = static_cast<UINT>(control.ControlId());
  item.itemID = static_cast<UINT>(index);
  item.itemAction = ODA_DRAWENTIRE;
  item.itemState = selected ? ODS_SELECTED : 0;
  item.hwndItem = control.Handle();
  item.hDC = pixels.Dc();
  item.rcItem = {0, 0, pixels.Width(), pixels.Height()};
  // Owner-draw requests go to the parent window with the control's id in wParam, so this also
  // tests that the form forwards them to the right control.
  SendMessageA(form.Handle(), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
  // GDI may batch its drawing; the flush completes it before the pixels are read.
  GdiFlush();
}

// Compares pixel by pixel and stops at the first difference. The picture has to lie wholly within
// pixels.
bool ShowsPictureAt(const TPixels& pixels, const TBitmap& picture, int left, int top) {
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x)
      if (pixels.At(left + x, top + y) != PixelOf(picture.Handle(), x, y)) return false;
  return true;
}

TEST_F(DirListTest, ItemsAreDrawnWithTheirPictureAtTheIndent) {
  list->SetDirectory(scratch.Path());
  // The names stand in the order of the item kinds 0, 1 and 2, so an item's data serves directly
  // as the index for Get.
  TItemBitmaps pictures({"NFC_CLOSEDFOLDER", "NFC_OPENFOLDER", "NFC_CURRENTFOLDER"});
  const int height = list->ItemHeight();
  // One selected item and one that is not, which covers both backgrounds and two different kinds
  // of picture.
  for (const int index : {list->ItemIndex(), IndexOf("Zeta")}) {
    const bool selected = index == list->ItemIndex();
    SCOPED_TRACE(list->Item(index));
    // Filled with magenta beforehand, so that a spot the control leaves unpainted does not pass
    // for background.
    TPixels pixels(250, height, RGB(0xFF, 0, 0xFF));
    DrawItemOf(*list, form, ODT_LISTBOX, index, selected, pixels);
    const TBitmap* picture = pictures.Get(static_cast<int>(list->ItemData(index)), selected, list->Color());
    ASSERT_NE(nullptr, picture);
    EXPECT_TRUE(ShowsPictureAt(pixels, *picture, list->ItemLayout(index).bitmapLeft, (height - picture->Height()) / 2));
    // The first picture starts at 4, so the corner pixel lies outside it and shows the plain
    // background.
    EXPECT_EQ(ColorToRGB(selected ? clHighlight : list->Color()), pixels.At(0, 0));
    // The text begins after the picture.
    EXPECT_TRUE(pixels.Any({list->ItemLayout(index).textLeft, 0, 250, height},
                           [&](COLORREF c) { return c != pixels.At(0, 0); }));
  }
}

// The pictures of both looks: the plain names before Windows 4.0, the "95" names from then on.
TEST(ItemBitmaps, CopiesReplaceTheTransparentColourOfEitherLook) {
  // IsWin4 is global and shared with the other tests, hence the restore at the end.
  const bool savedWin4 = IsWin4;
  const std::vector<std::string> names = {"NFC_HARD", "NFC_OPENFOLDER", "NFC_NOSUCHPICTURE"};
  for (const bool win4 : {false, true}) {
    SCOPED_TRACE(win4);
    IsWin4 = win4;
    TItemBitmaps pictures(names);
    for (int kind = 0; kind < 2; ++kind) {
      SCOPED_TRACE(names[kind]);
      const auto raw = static_cast<HBITMAP>(LoadImageA(GetModuleHandleA(nullptr), (names[kind] + (win4 ? "95" : "")).c_str(),
                                                        IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
      ASSERT_NE(nullptr, raw);
      BITMAP info{};
      GetObjectA(raw, sizeof info, &info);
      // The transparent colour is taken from the picture itself: it is the colour of the bottom
      // left pixel.
      const COLORREF transparent = PixelOf(raw, 0, info.bmHeight - 1);
      const TBitmap* normal = pictures.Get(kind, false, clTeal);
      const TBitmap* selected = pictures.Get(kind, true, clTeal);
      ASSERT_TRUE(normal && selected);
      EXPECT_EQ(16, pictures.Width(kind, clTeal));
      int transparentPixels = 0;
      bool same = true;
      for (int y = 0; y < info.bmHeight; ++y)
        for (int x = 0; x < info.bmWidth; ++x) {
          const COLORREF original = PixelOf(raw, x, y);
          transparentPixels += original == transparent;
          // A transparent pixel must have become the background asked for, or the highlight colour
          // in the selected copy; the others must keep their colour.
          same = same && PixelOf(normal->Handle(), x, y) == (original == transparent ? ColorToRGB(clTeal) : original);
          same = same &&
                 PixelOf(selected->Handle(), x, y) == (original == transparent ? ColorToRGB(clHighlight) : original);
        }
      EXPECT_TRUE(same);
      // Without a transparent pixel the comparison above would hold for a plain copy too.
      EXPECT_GT(transparentPixels, 0);
      // Loaded without LR_SHARED, so the bitmap belongs to the test and is deleted here, after the
      // last PixelOf on it.
      DeleteObject(raw);
      // Another background makes new copies.
      EXPECT_EQ(ColorToRGB(clWhite), PixelOf(pictures.Get(kind, false, clWhite)->Handle(), 0, info.bmHeight - 1));
    }
    // A name without a resource gives no picture but still a width, so a layout can be worked out
    // for it.
    EXPECT_EQ(nullptr, pictures.Get(2, false, clTeal));
    EXPECT_EQ(TItemBitmaps::MissingWidth, pictures.Width(2, clTeal));
  }
  IsWin4 = savedWin4;
}

// ---- The drive box

bool IsLower(const std::string& text) { return text == Lower(text); }
// Characters without case, such as digits and the colon, pass here as well as in IsLower.
bool IsUpper(const std::string& text) { return text == Upper(text); }

// Adds a drive box to the form with the directory list. The two are not linked at first; a test
// that needs the link calls SetDirList. The box is destroyed before the list, because this
// destructor runs ahead of the base class's.
class DriveBoxTest : public DirListTest {
protected:
  DriveBoxTest() {
    drives = std::make_unique<TNewDriveComboBox>(form, "DriveList", TControl::Bounds{8, 240, 300, 22});
    drives->OnChange = [this] { ++driveChanges; };
  }
  ~DriveBoxTest() override { drives.reset(); }

  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (int i = 0; i < drives->Count(); ++i) texts.push_back(drives->Item(i));
    return texts;
  }
  // The letter has to be given in lower case, since only the item's side is converted. Gives -1
  // when the drive is not listed.
  int DriveIndex(char letter) const {
    for (int i = 0; i < drives->Count(); ++i) {
      const std::string text = drives->Item(i);
      if (text.size() >= 2 && Lower(text.substr(0, 1))[0] == letter && text[1] == ':') return i;
    }
    return -1;
  }

  std::unique_ptr<TNewDriveComboBox> drives;
  int driveChanges = 0;
};

TEST_F(DriveBoxTest, ListsTheDrivesInOrderInTheChosenCase) {
  // Starts at the drive of the current directory.
  EXPECT_EQ(Lower(CurrentDir().substr(0, 1))[0], drives->Drive());
  ASSERT_GE(drives->ItemIndex(), 0);
  EXPECT_EQ(drives->Drive(), drives->Item(drives->ItemIndex())[0]);

  // Lower case comes twice, so that the way back from upper case is covered too.
  for (const TNewTextCase textCase : {tcLowerCase, tcUpperCase, tcLowerCase}) {
    SCOPED_TRACE(textCase);
    drives->SetTextCase(textCase);
    const std::vector<std::string> texts = Texts();
    ASSERT_NE(-1, DriveIndex('c'));
    ASSERT_NE(-1, DriveIndex('z'));
    // Setting bit 0x20 folds the case of a letter: 'C' (0x43) and 'c' (0x63) both give 0x63. The
    // order is thus checked by drive alone.
    EXPECT_TRUE(std::is_sorted(texts.begin(), texts.end(),
                               [](const std::string& a, const std::string& b) { return (a[0] | 0x20) < (b[0] | 0x20); }));
    for (size_t i = 0; i < texts.size(); ++i) {
      SCOPED_TRACE(texts[i]);
      EXPECT_TRUE(textCase == tcLowerCase ? IsLower(texts[i]) : IsUpper(texts[i]));
      const char root[] = {texts[i][0], ':', '\\', 0};
      const UINT type = GetDriveTypeA(root);
      // A removable drive shows only its letter and colon, two characters in all; the other kinds
      // go on with a space after the colon.
      if (type == DRIVE_REMOVABLE) EXPECT_EQ(2u, texts[i].size());
      else EXPECT_EQ(": ", texts[i].substr(1, 2));
      EXPECT_EQ(DriveKindOfType(type), drives->ItemData(static_cast<int>(i)));
    }
    EXPECT_EQ(dkHard, drives->ItemData(DriveIndex('c')));
  }
}

TEST_F(DriveBoxTest, ChoosingADriveMovesTheLinkedList) {
  drives->SetDirList(list.get());
  EXPECT_EQ(drives.get(), list->DriveCombo());
  list->SetDirectory(scratch.Path());
  // Linking and the first move may already have counted, so both counters start again here.
  changes = driveChanges = 0;

  // Given in upper case on purpose: the box takes either case and reports the drive in lower case.
  drives->SetDrive('Z');
  EXPECT_EQ('z', drives->Drive());
  EXPECT_EQ('z', drives->Item(drives->ItemIndex())[0]);
  EXPECT_EQ('Z', Upper(list->Directory())[0]);
  EXPECT_EQ(1, changes);
  EXPECT_EQ(1, driveChanges);

  drives->SetDrive('z');  // already there
  EXPECT_EQ(1, driveChanges);

  // Moving the list to another drive moves the box, with one change of each.
  list->SetDirectory(scratch / "alpha");
  EXPECT_EQ('c', drives->Drive());
  // The list takes the directory as the system reports it after making the drive current, which
  // may differ in the case of the drive letter.
  EXPECT_EQ(0, lstrcmpiA((scratch / "alpha").c_str(), list->Directory().c_str())) << list->Directory();
  EXPECT_EQ(2, changes);
  EXPECT_EQ(2, driveChanges);

  // A choice made in the box itself (its selection-change notification).
  drives->SetItemIndex(DriveIndex('z'));
  // Selecting an item by program makes a combo box send no CBN_SELCHANGE, so the test sends what a
  // user's choice would cause.
  SendMessageA(form.Handle(), WM_COMMAND, MAKEWPARAM(drives->ControlId(), CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(drives->Handle()));
  EXPECT_EQ('z', drives->Drive());
  EXPECT_EQ('Z', Upper(list->Directory())[0]);
  EXPECT_EQ(3, changes);
  EXPECT_EQ(3, driveChanges);
}

TEST_F(DriveBoxTest, AFailingDriveKeepsTheOldDrive) {
  drives->SetDirList(list.get());
  list->SetDirectory(scratch.Path());
  const std::string before = list->Directory();
  changes = 0;
  // Bit 0 of the mask is drive A, so q is bit 16. If such a drive existed, the failure expected
  // next would not come.
  ASSERT_EQ(0u, GetLogicalDrives() & (1u << ('q' - 'a')));
  EXPECT_THROW(drives->SetDrive('q'), EInOutError);
  EXPECT_EQ('c', drives->Drive());
  EXPECT_EQ(before, list->Directory());
  EXPECT_EQ(0, changes);
}

TEST_F(DriveBoxTest, UnlinkingOnDestructionAndRelinking) {
  drives->SetDirList(list.get());
  auto second = std::make_unique<TNewDirectoryListBox>(form, "SecondList", TControl::Bounds{0, 0, 100, 100});
  drives->SetDirList(second.get());
  // A box serves one list at a time: linking the second list has to clear the link held by the
  // first.
  EXPECT_EQ(nullptr, list->DriveCombo());
  EXPECT_EQ(drives.get(), second->DriveCombo());
  second.reset();
  // A list that is destroyed must take itself out of the box, or the box would keep a pointer to a
  // dead object.
  EXPECT_EQ(nullptr, drives->DirList());
}

TEST_F(DriveBoxTest, ItemsAreDrawnWithTheirPictureAndText) {
  TItemBitmaps pictures({"NFC_FLOPPY", "NFC_HARD", "NFC_NETWORK", "NFC_CDROM", "NFC_RAM"});
  const int height = static_cast<int>(SendMessageA(drives->Handle(), CB_GETITEMHEIGHT, 0, 0));
  for (const bool selected : {false, true}) {
    SCOPED_TRACE(selected);
    TPixels pixels(250, height, RGB(0xFF, 0, 0xFF));
    DrawItemOf(*drives, form, ODT_COMBOBOX, DriveIndex('c'), selected, pixels);
    const TBitmap* picture = pictures.Get(dkHard, selected, drives->Color());
    ASSERT_NE(nullptr, picture);
    EXPECT_TRUE(ShowsPictureAt(pixels, *picture, 4, (height - picture->Height()) / 2));
    // The text "c: ..." follows 8 pixels after the picture.
    const COLORREF background = ColorToRGB(selected ? clHighlight : drives->Color());
    const auto differs = [background](COLORREF c) { return c != background; };
    EXPECT_EQ(4 + 16 + 4, drives->TextLeft(DriveIndex('c')));
    // The picture covers the columns 4 to 19. Columns 20 to 23 must be pure background, and from
    // 24 on there must be some text.
    EXPECT_FALSE(pixels.Any({4 + 16, 0, 4 + 16 + 4, height}, differs));
    EXPECT_TRUE(pixels.Any({4 + 16 + 4, 0, 250, height}, differs));
  }
}

// ---- The path label

// What DrawText makes of text in font on the label's background: the label's painting must match.
void DrawReference(TPixels& pixels, TFont& font, const std::string& text, UINT alignment, TColor color) {
  // Nothing is filled here: the caller creates pixels in the background colour, and the
  // transparent mode leaves it between the letters. DT_NOPREFIX keeps an ampersand in a path as a
  // character of its own.
  SelectObject(pixels.Dc(), font.Handle());
  SetBkMode(pixels.Dc(), TRANSPARENT);
  SetTextColor(pixels.Dc(), ColorToRGB(color));
  RECT rect{0, 0, pixels.Width(), pixels.Height()};
  DrawTextA(pixels.Dc(), text.c_str(), static_cast<int>(text.size()), &rect, DT_EXPANDTABS | DT_NOPREFIX | alignment);
  GdiFlush();
}

int TextWidthIn(TFont& font, const std::string& text) {
  // The one-pixel picture only lends its device context for measuring; nothing is drawn on it.
  TPixels pixels(1, 1, 0);
  SelectObject(pixels.Dc(), font.Handle());
  SIZE size{};
  GetTextExtentPoint32A(pixels.Dc(), text.c_str(), static_cast<int>(text.size()), &size);
  return size.cx;
}

TEST(PathLabel, PaintsThePathShortenedToItsWidth) {
  const std::string path = "C:\\aaa\\bbb\\ccc\\file.exe";
  TForm form;
  form.SetClientSize(400, 100);
  TFont font("MS Sans Serif", -11);
  // The widths step down from the full path. The second case fits the first shortened form
  // exactly, and the third is one letter too narrow for it, so the folder ccc goes as well. In the
  // last even the file name is too wide; it is kept whole and cut off by the label's edges.
  const struct {
    std::string fitting;  // the label is exactly as wide as this text
    std::string expected;
    TAlignment alignment;
    UINT flag;
  } cases[] = {
      {path, path, taLeftJustify, DT_LEFT},
      {"C:\\...\\ccc\\file.exe", "C:\\...\\ccc\\file.exe", taLeftJustify, DT_LEFT},
      {"C:\\...\\ccc\\file.ex", "C:\\...\\file.exe", taRightJustify, DT_RIGHT},
      {"fi", "file.exe", taCenter, DT_CENTER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fitting);
    const int width = TextWidthIn(font, c.fitting);
    TNewPathLabel label(form, "FilenameLabel", {8, 24, width, 16});
    label.SetCaption(path);
    label.SetAlignment(c.alignment);
    TPixels painted(width, 16, RGB(0xFF, 0, 0xFF));
    RenderWindow(label.Handle(), painted);
    TPixels expected(width, 16, ColorToRGB(clBtnFace));
    DrawReference(expected, font, c.expected, c.flag, clWindowText);
    EXPECT_TRUE(painted == expected);
  }
}

TEST(PathLabel, ADisabledLabelIsEmbossed) {
  TForm form;
  form.SetClientSize(400, 100);
  TFont font("MS Sans Serif", -11);
  TNewPathLabel label(form, "FilenameLabel", {8, 24, 297, 16});
  // Short enough for the 297 pixels, so no shortening comes into play.
  label.SetCaption("C:\\file.exe");
  label.SetEnabled(false);
  TPixels painted(297, 16, RGB(0xFF, 0, 0xFF));
  RenderWindow(label.Handle(), painted);
  TPixels expected(297, 16, ColorToRGB(clBtnFace));
  // The same size as the label, moved one pixel right and down.
  RECT shifted{1, 1, 298, 17};
  SelectObject(expected.Dc(), font.Handle());
  SetBkMode(expected.Dc(), TRANSPARENT);
  SetTextColor(expected.Dc(), ColorToRGB(clBtnHighlight));
  // The highlight text has to be drawn first: the shadow text then covers it where the two
  // overlap, leaving a light edge at the lower right.
  DrawTextA(expected.Dc(), "C:\\file.exe", -1, &shifted, DT_EXPANDTABS | DT_NOPREFIX);
  DrawReference(expected, font, "C:\\file.exe", DT_LEFT, clBtnShadow);
  EXPECT_TRUE(painted == expected);
}

}  // namespace

