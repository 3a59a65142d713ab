/*
 * Checks which names in a path are refused: device names, "." and "..", and names ending in a dot
 * or blank. FindNameProblem goes from left to right and reports the first such name with its
 * fault.
 */
#include "wizard/pathnames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PathNames, DeviceNamesWithAndWithoutExtension) {
  // Case, trailing blanks and everything from the first dot on are ignored, so "LPT1 .x" counts as
  // LPT1; a leading blank is kept and makes a different name.
  for (const char* name : {"CON", "con", "PRN", "Aux", "NUL", "COM1", "com9", "LPT1", "lpt9", "nul.txt", "CON.tar.gz",
                           "LPT1 .x", "aux  ", "con."})
    EXPECT_TRUE(IsDeviceName(name)) << name;
  for (const char* name : {"CONS", "ACON", "COM0", "COM10", "LPT", "LPT0", "NUL1", " CON", ".con", "", "CO N", "\xC7ON"})
    EXPECT_FALSE(IsDeviceName(name)) << name;
}

TEST(PathNames, FirstRefusedNameFromTheLeft) {
  struct Case {
    const char* path;
    NameFault fault;
    const char* name;
  };
  // Position decides, not the kind of fault: "con\.." reports con, "a.\.." reports "a.". Three
  // dots are no dot name and fall under the trailing-dot rule.
  const Case cases[] = {
      {"a\\b\\c", NameFault::nfNone, ""},
      {"", NameFault::nfNone, ""},
      {"a\\\\b\\", NameFault::nfNone, ""},  // empty names are not judged here
      {".\\con", NameFault::nfDotName, "."},
      {"a\\..", NameFault::nfDotName, ".."},
      {"con\\..", NameFault::nfDeviceName, "con"},
      {"a.\\..", NameFault::nfTrailingDotOrBlank, "a."},
      {"a\\b \\c", NameFault::nfTrailingDotOrBlank, "b "},
      {"...", NameFault::nfTrailingDotOrBlank, "..."},
      {" ", NameFault::nfTrailingDotOrBlank, " "},
      {".hidden\\x", NameFault::nfNone, ""},
  };
  for (const Case& c : cases) {
    const NameProblem problem = FindNameProblem(c.path);
    EXPECT_EQ(problem.fault, c.fault) << c.path;
    EXPECT_EQ(problem.name, c.name) << c.path;
  }
}

}  // namespace
