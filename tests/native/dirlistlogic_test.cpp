/*
 * Checks the logic behind a directory list and a drive list: a path is split into one item per
 * level, sorted subdirectories follow, and an item's index is turned back into a full path or an
 * indent. Further tests cover how names, drive labels and volume case rules affect the text shown.
 * Inputs are literal or generated values rather than folders on disk. Network paths go through the
 * same functions as drive letters, with server and share together forming the root level.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "controls/dirlistlogic.h"

namespace {

TEST(DrivePartOf, LetterOrServerAndShare) {
  // The drive part keeps the case it was given and never ends in a backslash. A path with neither
  // a letter nor a server gives empty text, even when it starts with a single backslash.
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Windows", "C:"},           {"c:", "c:"},
      {"\\\\srv\\share\\a\\b", "\\\\srv\\share"}, {"\\\\srv\\share", "\\\\srv\\share"},
      {"\\\\srv\\share\\", "\\\\srv\\share"},     {"\\Windows", ""},
      {"Windows", ""},                 {"", ""},
  };
  for (const auto& [path, drive] : cases) EXPECT_EQ(DrivePartOf(path), drive) << path;
}

TEST(PathItems, WindowsSystem) {
  // No expected selection is -5, so a call that failed to set it would be noticed.
  int selection = -5;
  const std::vector<DirItem> items = PathItems("C:\\Windows\\System", selection);
  // Only the root item carries a backslash; deeper items hold the bare folder name. The last level
  // is the current folder and the selected one.
  EXPECT_EQ(items, (std::vector<DirItem>{{"C:\\", fkOpen}, {"Windows", fkOpen}, {"System", fkCurrent}}));
  EXPECT_EQ(selection, 2);
}

TEST(PathItems, DriveRootIsOneCurrentItem) {
  int selection = -5;
  EXPECT_EQ(PathItems("C:\\", selection), (std::vector<DirItem>{{"C:\\", fkCurrent}}));
  EXPECT_EQ(selection, 0);
}

TEST(PathItems, NetworkPaths) {
  int selection = -5;
  EXPECT_EQ(PathItems("\\\\srv\\share\\a\\b", selection),
            (std::vector<DirItem>{{"\\\\srv\\share\\", fkOpen}, {"a", fkOpen}, {"b", fkCurrent}}));
  EXPECT_EQ(selection, 2);
  // With or without its final backslash, a share gives the same single item, which always ends in
  // one.
  EXPECT_EQ(PathItems("\\\\srv\\share", selection), (std::vector<DirItem>{{"\\\\srv\\share\\", fkCurrent}}));
  EXPECT_EQ(selection, 0);
  EXPECT_EQ(PathItems("\\\\srv\\share\\", selection), (std::vector<DirItem>{{"\\\\srv\\share\\", fkCurrent}}));
  EXPECT_EQ(selection, 0);
}

TEST(PathItems, NothingToShow) {
  // An empty directory must overwrite the old selection with -1, since there is no item left to
  // select.
  int selection = 7;
  EXPECT_TRUE(PathItems("", selection).empty());
  EXPECT_EQ(selection, -1);
}

TEST(SubdirectoryItems, SortedIgnoringCase) {
  // The comparison folds case but is not alphabetical for accented letters: the name starting with
  // byte C4 comes after "Temp", not beside "a".
  EXPECT_EQ(SubdirectoryItems({"system", "Fonts", "COMMAND", "Temp", "\xC4nderungen", "b", "A_x", "a"}),
            (std::vector<DirItem>{{"a", fkClosed},
                                  {"A_x", fkClosed},
                                  {"b", fkClosed},
                                  {"COMMAND", fkClosed},
                                  {"Fonts", fkClosed},
                                  {"system", fkClosed},
                                  {"Temp", fkClosed},
                                  {"\xC4nderungen", fkClosed}}));
  // Names equal but for case keep their input order.
  EXPECT_EQ(SubdirectoryItems({"x", "X"}), (std::vector<DirItem>{{"x", fkClosed}, {"X", fkClosed}}));
  EXPECT_TRUE(SubdirectoryItems({}).empty());
}

// Many names, in runs of every length the sort merges, with names equal but for case scattered
// among them: the same order as the standard library's stable sort.
TEST(SubdirectoryItems, ManyNamesSortedStably) {
  for (size_t count : {3u, 7u, 64u, 65u, 300u}) {
    std::vector<std::string> names;
    // Seeding from the count gives the same names on every run, so a failure can be repeated.
    uint32_t seed = static_cast<uint32_t>(count);
    for (size_t i = 0; i < count; ++i) {
      seed = seed * 1103515245u + 12345u;
      // The top four bits modulo 3 give 0 to 2, so names have one to three letters. Such short
      // names make equal ones frequent.
      std::string name(1 + (seed >> 28) % 3, 'a');
      // The letter's index picks its own four bits, starting at bit 8, 12 or 16; modulo 6 leaves
      // the letters a to f.
      for (char& c : name) c = static_cast<char>('a' + (seed >> (8 + (&c - name.data()) * 4)) % 6);
      // Changing the case of the first letter alone yields names that compare equal but look
      // different, which makes a lost input order visible.
      if (seed & 0x100) name[0] = static_cast<char>(name[0] - 'a' + 'A');
      names.push_back(name + (seed & 0x200 ? "" : std::to_string(i % 5)));
    }
    // Takes its text by value because it folds it in place. The generated names are plain ASCII,
    // so tolower is enough.
    const auto lower = [](std::string text) {
      for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return text;
    };
    std::vector<std::string> expected = names;
    std::stable_sort(expected.begin(), expected.end(),
                     [&](const std::string& a, const std::string& b) { return lower(a) < lower(b); });
    std::vector<std::string> sorted;
    for (const DirItem& item : SubdirectoryItems(names)) sorted.push_back(item.name);
    EXPECT_EQ(sorted, expected) << count << " names";
  }
}

// Joins the two lists in the order ItemPath expects: path levels first, subdirectories after them.
// The selection is not needed here.
std::vector<DirItem> AllItems(const std::string& directory, const std::vector<std::string>& subdirs) {
  int selection;
  std::vector<DirItem> items = PathItems(directory, selection);
  for (DirItem& item : SubdirectoryItems(subdirs)) items.push_back(item);
  return items;
}

TEST(ItemPath, EachKindOfItem) {
  const std::string dir = "C:\\Windows\\System";
  // Five items: 0 to 2 are the levels of the path, 3 and 4 the subdirectories. Indexes 5 and -1
  // lie outside and give empty text.
  const std::vector<DirItem> items = AllItems(dir, {"Color", "Viewers"});
  EXPECT_EQ(ItemPath(dir, items, 0), "C:\\");
  EXPECT_EQ(ItemPath(dir, items, 1), "C:\\Windows");
  EXPECT_EQ(ItemPath(dir, items, 2), "C:\\Windows\\System");
  EXPECT_EQ(ItemPath(dir, items, 3), "C:\\Windows\\System\\Color");
  EXPECT_EQ(ItemPath(dir, items, 4), "C:\\Windows\\System\\Viewers");
  EXPECT_EQ(ItemPath(dir, items, 5), "");
  EXPECT_EQ(ItemPath(dir, items, -1), "");
}

TEST(ItemPath, RootDirectoryAndDeeperAncestors) {
  const std::vector<DirItem> root = AllItems("C:\\", {"Windows"});
  EXPECT_EQ(ItemPath("C:\\", root, 0), "C:\\");
  EXPECT_EQ(ItemPath("C:\\", root, 1), "C:\\Windows");  // no doubled backslash

  // Ancestors are cut from the directory itself, so index 2 of D:\a\b\c\d has to stop after "b".
  const std::string deep = "D:\\a\\b\\c\\d";
  const std::vector<DirItem> items = AllItems(deep, {});
  EXPECT_EQ(ItemPath(deep, items, 1), "D:\\a");
  EXPECT_EQ(ItemPath(deep, items, 2), "D:\\a\\b");
  EXPECT_EQ(ItemPath(deep, items, 3), "D:\\a\\b\\c");
  EXPECT_EQ(ItemPath(deep, items, 4), "D:\\a\\b\\c\\d");
}

TEST(ItemPath, NetworkDirectory) {
  const std::string dir = "\\\\srv\\share\\a\\b";
  const std::vector<DirItem> items = AllItems(dir, {"c"});
  // The share keeps its final backslash as the root level, while the folders below it have none.
  EXPECT_EQ(ItemPath(dir, items, 0), "\\\\srv\\share\\");
  EXPECT_EQ(ItemPath(dir, items, 1), "\\\\srv\\share\\a");
  EXPECT_EQ(ItemPath(dir, items, 2), dir);
  EXPECT_EQ(ItemPath(dir, items, 3), dir + "\\c");
}

TEST(ItemIndent, WindowsSystemAndRoot) {
  // Each level adds 4, starting at 4 for the root. The current folder is level 2 here and sits at
  // 12, so its subdirectories sit at 16 whatever their index.
  const std::string dir = "C:\\Windows\\System";
  EXPECT_EQ(ItemIndent(dir, 0, fkOpen), 4);
  EXPECT_EQ(ItemIndent(dir, 1, fkOpen), 8);
  EXPECT_EQ(ItemIndent(dir, 2, fkCurrent), 12);
  EXPECT_EQ(ItemIndent(dir, 3, fkClosed), 16);
  EXPECT_EQ(ItemIndent(dir, 9, fkClosed), 16);  // every subdirectory alike
  EXPECT_EQ(ItemIndent("C:\\", 0, fkCurrent), 4);
  EXPECT_EQ(ItemIndent("C:\\", 1, fkClosed), 8);
}

TEST(ItemIndent, NetworkSubdirectoriesSitOneStepRightOfTheCurrentFolder) {
  // Server and share count as one level, so "a" is at 8 and its subdirectories at 12.
  const std::string dir = "\\\\srv\\share\\a";
  EXPECT_EQ(ItemIndent(dir, 1, fkCurrent), 8);
  EXPECT_EQ(ItemIndent(dir, 2, fkClosed), 12);
  EXPECT_EQ(ItemIndent("\\\\srv\\share", 0, fkCurrent), 4);
  EXPECT_EQ(ItemIndent("\\\\srv\\share", 1, fkClosed), 8);
}

TEST(DisplayCase, PreservingButIgnoringCase) {
  // On a volume that preserves case without distinguishing it, a name is lowered only when it has
  // no lower-case letter: "PROGRA~1" changes, "Program Files" does not.
  EXPECT_EQ(DisplayCase("PROGRA~1", true, false), "progra~1");
  EXPECT_EQ(DisplayCase("Program Files", true, false), "Program Files");
  EXPECT_EQ(DisplayCase("windows", true, false), "windows");
  EXPECT_EQ(DisplayCase("C:\\", true, false), "C:\\");  // ends with a backslash: unchanged
  EXPECT_EQ(DisplayCase("\\\\SRV\\SHARE\\", false, false), "\\\\SRV\\SHARE\\");
  EXPECT_EQ(DisplayCase("\xC4RGER", true, false), "\xE4rger");  // 1252 letters fold too
  EXPECT_EQ(DisplayCase("123", true, false), "123");
}

TEST(DisplayCase, OtherVolumes) {
  // Neither preserving nor distinguishing case (FAT of old): everything in lower case.
  EXPECT_EQ(DisplayCase("Program Files", false, false), "program files");
  EXPECT_EQ(DisplayCase("WINDOWS", false, false), "windows");
  // Case-sensitive volumes show names as they are.
  EXPECT_EQ(DisplayCase("WINDOWS", true, true), "WINDOWS");
  EXPECT_EQ(DisplayCase("WINDOWS", false, true), "WINDOWS");
}

TEST(SameDirectory, ByCaseSensitivity) {
  EXPECT_TRUE(SameDirectory("C:\\Windows", "c:\\WINDOWS", false));
  EXPECT_FALSE(SameDirectory("C:\\Windows", "c:\\WINDOWS", true));
  EXPECT_TRUE(SameDirectory("C:\\Windows", "C:\\Windows", true));
  EXPECT_TRUE(SameDirectory("C:\\\xC4", "C:\\\xE4", false));
  // Paths are compared as text: a final backslash makes a difference, and a common beginning is
  // not enough.
  EXPECT_FALSE(SameDirectory("C:\\Windows", "C:\\Windows\\", false));
  EXPECT_FALSE(SameDirectory("C:\\Win", "C:\\Windows", false));
}

TEST(DriveItemText, CaseAndRemovableDrives) {
  // The chosen case applies to letter and label alike. A removable drive shows its letter alone,
  // without the space that otherwise follows the colon.
  EXPECT_EQ(DriveItemText('C', "SYSTEM", false, tcLowerCase), "c: system");
  EXPECT_EQ(DriveItemText('c', "SYSTEM", false, tcUpperCase), "C: SYSTEM");
  EXPECT_EQ(DriveItemText('C', "System", false, tcUpperCase), "C: SYSTEM");
  EXPECT_EQ(DriveItemText('a', "LABEL", true, tcLowerCase), "a:");
  EXPECT_EQ(DriveItemText('a', "", true, tcUpperCase), "A:");
  EXPECT_EQ(DriveItemText('d', "", false, tcLowerCase), "d: ");  // unreadable label: empty
  EXPECT_EQ(DriveItemText('N', "\\\\SRV\\Daten", false, tcLowerCase), "n: \\\\srv\\daten");
  EXPECT_EQ(DriveItemText('e', "\xC4NDERN", false, tcLowerCase), "e: \xE4ndern");
}

TEST(DriveKindOfType, SystemDriveTypes) {
  EXPECT_EQ(DriveKindOfType(2), dkFloppy);
  EXPECT_EQ(DriveKindOfType(3), dkHard);
  EXPECT_EQ(DriveKindOfType(4), dkNetwork);
  EXPECT_EQ(DriveKindOfType(5), dkCdrom);
  EXPECT_EQ(DriveKindOfType(6), dkRam);
  // Types 0 and 1 have no kind of their own and fall back to dkHard.
  EXPECT_EQ(DriveKindOfType(0), dkHard);
  EXPECT_EQ(DriveKindOfType(1), dkHard);
}

}  // namespace
