/*
 * Checks which forms ShortenPath tries, in what order, and which one it returns for a given width.
 * The width comes from a function the caller passes in, so the tests use one pixel per character
 * instead of a real font, and the expected limits can be counted from the text. Measure logs the
 * candidates for tests that check the order, while Shorten is for tests that only look at the
 * result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/shortenpath.h"

namespace {

// One pixel per character; records what was measured.
struct Measure {
  std::vector<std::string> measured;
  int operator()(const std::string& text) {
    measured.push_back(text);
    return static_cast<int>(text.size());
  }
};

// Calls with a throwaway measurer, for checks where the steps in between do not matter.
std::string Shorten(const std::string& path, int maxWidth) {
  return ShortenPath(path, [](const std::string& t) { return static_cast<int>(t.size()); }, maxWidth);
}

TEST(ShortenPath, AFittingPathIsUnchanged) {
  // Passed through std::ref below, so that the calls are logged in this object and not in a copy.
  Measure m;
  const std::string path = "C:\\aaa\\bbb\\ccc\\file.exe";
  EXPECT_EQ(ShortenPath(path, std::ref(m), 100), path);
  // The limit is inclusive: a path exactly as wide as maxWidth stays whole.
  EXPECT_EQ(ShortenPath(path, std::ref(m), static_cast<int>(path.size())), path);
}

TEST(ShortenPath, TheChainOfThePart) {
  // Too narrow for anything: every step is taken, and file.exe is returned though it does not fit.
  Measure m;
  // The bare file name is the last resort and is returned without being measured, which is why it
  // is missing from the list below.
  EXPECT_EQ(ShortenPath("C:\\aaa\\bbb\\ccc\\file.exe", std::ref(m), 1), "file.exe");
  EXPECT_EQ(m.measured, (std::vector<std::string>{
                            "C:\\aaa\\bbb\\ccc\\file.exe",
                            "C:\\...\\bbb\\ccc\\file.exe",
                            "C:\\...\\ccc\\file.exe",
                            "C:\\...\\file.exe",
                            "...\\file.exe",
                        }));
}

TEST(ShortenPath, StopsAtTheFirstFittingForm) {
  // The forms are 25, 23, 19, 15 and 12 characters long. Each is tested at its own length and one
  // below it, where the next form takes over: 19 still gives "C:\...\ccc\file.exe", 18 no longer
  // does.
  const std::string path = "C:\\aaaaa\\bbb\\ccc\\file.exe";  // 25 characters
  EXPECT_EQ(Shorten(path, 25), path);
  EXPECT_EQ(Shorten(path, 24), "C:\\...\\bbb\\ccc\\file.exe");
  EXPECT_EQ(Shorten(path, 23), "C:\\...\\bbb\\ccc\\file.exe");
  EXPECT_EQ(Shorten(path, 22), "C:\\...\\ccc\\file.exe");
  EXPECT_EQ(Shorten(path, 19), "C:\\...\\ccc\\file.exe");
  EXPECT_EQ(Shorten(path, 18), "C:\\...\\file.exe");
  EXPECT_EQ(Shorten(path, 15), "C:\\...\\file.exe");
  EXPECT_EQ(Shorten(path, 14), "...\\file.exe");
  EXPECT_EQ(Shorten(path, 12), "...\\file.exe");
  EXPECT_EQ(Shorten(path, 11), "file.exe");
}

TEST(ShortenPath, OneDirectoryAndRootOnly) {
  Measure m;
  EXPECT_EQ(ShortenPath("C:\\dir\\f.txt", std::ref(m), 0), "f.txt");
  EXPECT_EQ(m.measured, (std::vector<std::string>{"C:\\dir\\f.txt", "C:\\...\\f.txt", "...\\f.txt"}));
  Measure r;
  EXPECT_EQ(ShortenPath("C:\\f.txt", std::ref(r), 0), "f.txt");
  EXPECT_EQ(r.measured, (std::vector<std::string>{"C:\\f.txt", "C:f.txt"}));  // "\" goes, then the drive
}

TEST(ShortenPath, PathsWithoutDrive) {
  Measure m;
  EXPECT_EQ(ShortenPath("\\\\srv\\share\\f", std::ref(m), 0), "f");
  // The empty text between the two leading backslashes counts as the first directory.
  EXPECT_EQ(m.measured, (std::vector<std::string>{"\\\\srv\\share\\f", "\\...\\srv\\share\\f",
                                                  "\\...\\share\\f", "\\...\\f", "...\\f"}));
  EXPECT_EQ(Shorten("a\\b\\c", 0), "c");
  EXPECT_EQ(Shorten("name.txt", 0), "name.txt");
  EXPECT_EQ(Shorten("", 0), "");
  // A drive without a backslash is dropped as well.
  EXPECT_EQ(Shorten("C:name.txt", 0), "name.txt");
}

}  // namespace
