/*
 * Checks the small text helpers for paths and command lines, mostly as tables of input and
 * expected output. They work on the text alone, and empty input stays empty. ReplaceAll and
 * FitToReturnedLength change the string they are given; the others return their result.
 */
#include "common/pathtext.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TextCase {
  const char* input;
  const char* expected;
};

TEST(PathText, AppendBackslash) {
  for (const TextCase& c : {TextCase{"", ""}, {"C:", "C:\\"}, {"C:\\", "C:\\"}, {"C:\\APP", "C:\\APP\\"}})
    EXPECT_EQ(AppendBackslash(c.input), c.expected) << c.input;
}

// At most one backslash goes, even where two end the text, and a root loses its own: "C:\" becomes
// "C:", which on Windows means the current directory of that drive.
TEST(PathText, StripBackslash) {
  for (const TextCase& c : {TextCase{"C:\\", "C:"}, {"C:\\APP\\", "C:\\APP"}, {"C:\\APP\\\\", "C:\\APP\\"},
                            {"\\", ""}, {"", ""}, {"APP", "APP"}})
    EXPECT_EQ(StripBackslash(c.input), c.expected) << c.input;
}

TEST(PathText, StripBackslashUnlessRootKeepsRoots) {
  for (const TextCase& c : {TextCase{"C:\\", "C:\\"}, {"\\\\", "\\"}, {"\\", "\\"}, {"C:\\APP\\", "C:\\APP"},
                            {"", ""}, {"C:\\APP", "C:\\APP"}})
    EXPECT_EQ(StripBackslashUnlessRoot(c.input), c.expected) << c.input;
}

// Trimming comes before the test for blanks. Text counts as quoted only with a quote at both ends,
// so a lone opening quote gets another pair around it.
TEST(PathText, QuoteIfSpaced) {
  for (const TextCase& c : {
           TextCase{"C:\\Program Files\\App.exe", "\"C:\\Program Files\\App.exe\""},
           {"\"C:\\Program Files\\App.exe\"", "\"C:\\Program Files\\App.exe\""},  // already quoted
           {"\"C:\\Program Files\\App.exe", "\"\"C:\\Program Files\\App.exe\""},  // opening quote only
           {" \t C:\\App.exe\r\n", "C:\\App.exe"},                                 // trimmed, no blank left
           {"  a b  ", "\"a b\""},
           {"", ""},
       })
    EXPECT_EQ(QuoteIfSpaced(c.input), c.expected) << c.input;
}

TEST(PathText, ReplaceAllNeverRescansInsertedText) {
  struct Case {
    const char* text;
    const char* search;
    const char* replacement;
    const char* expected;
  };
  for (const Case& c : {
           Case{"a.b.c", ".", "..", "a..b..c"},   // replacement contains the search text
           Case{"aaa", "aa", "b", "ba"},          // left to right, no overlap
           Case{"xAx", "a", "b", "xAx"},          // case-sensitive
           Case{"abc", "", "z", "abc"},           // empty search text
           Case{"[name] [name]", "[name]", "", " "},
       }) {
    std::string text = c.text;
    ReplaceAll(text, c.search, c.replacement);
    EXPECT_EQ(text, c.expected) << c.text << " / " << c.search;
  }
}

// Keeps everything up to and including the last backslash or colon, so the part and a file name
// can be joined directly.
TEST(PathText, DirectoryPart) {
  for (const TextCase& c : {TextCase{"C:\\X\\*.TMP", "C:\\X\\"}, {"C:A.EXE", "C:"}, {"A.EXE", ""},
                            {"C:\\App.exe", "C:\\"}})
    EXPECT_EQ(DirectoryPart(c.input), c.expected) << c.input;
}

// The buffer takes the returned length either way, and the value fitted only if that length was
// below the old size. After a failure the grown buffer is ready for a second call: 256 is too much
// for 255, then 255 fits into 256.
TEST(PathText, FitToReturnedLengthReportsWhetherTheValueFitted) {
  std::string buffer(255, 'x');
  EXPECT_FALSE(FitToReturnedLength(buffer, 256));  // the system asks for more room
  EXPECT_EQ(buffer.size(), 256u);
  EXPECT_TRUE(FitToReturnedLength(buffer, 255));
  EXPECT_EQ(buffer.size(), 255u);
  EXPECT_FALSE(FitToReturnedLength(buffer, 255));  // equal is not smaller
}

}  // namespace
