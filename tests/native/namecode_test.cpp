/*
 * Checks the five-character codes used in temporary file names and the search for a free one.
 * FindFreeName turns consecutive numbers into names through NameCode and asks a callback whether
 * each is taken, until one is free or the numbers run out.
 */
#include "system/namecode.h"

#include <gtest/gtest.h>

#include "common/errors.h"

namespace {

TEST(NameCode, FiveCharactersOfTheLow25Bits) {
  struct Case {
    uint32_t n;
    const char* code;
  };
  // Each character stands for five bits, highest first, with digits 0-9 and A-V. 0x0123456 splits
  // into 1, 4, 13, 2, 22, hence "14D2M"; bits above the 25th are dropped, so 33554432 starts again
  // at "00000".
  for (const Case& c : {Case{0, "00000"}, {33554431, "VVVVV"}, {32, "00010"}, {31, "0000V"},
                        {0xFFFFFFFF, "VVVVV"}, {33554432, "00000"}, {0x0123456, "14D2M"}})
    EXPECT_EQ(NameCode(c.n), c.code) << c.n;
}

TEST(NameCode, FindFreeNameStartsAfterStartAndWraps) {
  std::vector<std::string> tried;
  // True from the callback means taken: the first two names are refused and the third is accepted.
  const std::string name = FindFreeName("C:\\T", ".tmp", NameCodeCount - 2, [&](const std::string& n) {
    tried.push_back(n);
    return tried.size() < 3;
  });
  EXPECT_EQ(tried, (std::vector<std::string>{"C:\\T\\ob-VVVVV.tmp", "C:\\T\\ob-00000.tmp", "C:\\T\\ob-00001.tmp"}));
  EXPECT_EQ(name, "C:\\T\\ob-00001.tmp");
}

TEST(NameCode, FindFreeNameFailsWhenEveryOtherCodeIsTaken) {
  // Every number but start itself is tried once (numbers are consecutive from start + 1).
  uint32_t calls = 0;
  try {
    FindFreeName("D:\\", ".tmp", 5, [&](const std::string&) {
      ++calls;
      return true;
    });
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(),
                 "Konnte keine Datei im Zielverzeichnis erstellen, weil bereits zu viele Dateien im Verzeichnis sind");
  }
  EXPECT_EQ(calls, NameCodeCount - 1);
}

}  // namespace
