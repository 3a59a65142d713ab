/*
 * Feeds AddRenameEntry the text of an ini file and compares the whole result, so both the place of
 * the new line and the untouched rest are checked. The entry goes to the end of the first [rename]
 * section, or into a new one at the end of the text.
 */
#include "system/wininit.h"

#include <gtest/gtest.h>

namespace {

const char Entry[] = "C:\\WINDOWS\\SYSTEM\\A.DLL=C:\\WINDOWS\\SYSTEM\\OB-00001.TMP";

// In after, a single % marks where the entry is expected.
struct WininitCase {
  const char* name;
  const char* before;
  const char* after;
};

TEST(Wininit, EntryEndsTheRenameSection) {
  const std::string e = Entry;
  // The entry goes directly before the next header, so a blank line that ends the section stays
  // above it. In these cases lines ending in LF, or in nothing, come out with CR LF.
  const WininitCase cases[] = {
      {"absent or empty file", "", "[rename]\r\n%\r\n"},
      {"rename section last", "[rename]\r\nNUL=C:\\X.TMP\r\n", "[rename]\r\nNUL=C:\\X.TMP\r\n%\r\n"},
      {"rename then another section", "[rename]\r\nNUL=C:\\X.TMP\r\n\r\n[other]\r\nk=v\r\n",
       "[rename]\r\nNUL=C:\\X.TMP\r\n\r\n%\r\n[other]\r\nk=v\r\n"},
      {"only other sections", "[a]\r\nk=v\r\n[b]\r\nj=w\r\n", "[a]\r\nk=v\r\n[b]\r\nj=w\r\n[rename]\r\n%\r\n"},
      {"header letter case is ignored", "[ReNaMe]\r\nx=y\r\n[b]\r\n", "[ReNaMe]\r\nx=y\r\n%\r\n[b]\r\n"},
      {"indented header is a header but not the rename one", "[rename]\r\nx=y\r\n  [b]\r\n",
       "[rename]\r\nx=y\r\n%\r\n  [b]\r\n"},
      {"indented rename header does not count", "  [rename]\r\nx=y\r\n", "  [rename]\r\nx=y\r\n[rename]\r\n%\r\n"},
      {"rename after another section", "[a]\r\nk=v\r\n[rename]\r\nx=y\r\n[c]\r\n",
       "[a]\r\nk=v\r\n[rename]\r\nx=y\r\n%\r\n[c]\r\n"},
      {"second rename section stays after the entry", "[rename]\r\nx=y\r\n[rename]\r\nz=w\r\n",
       "[rename]\r\nx=y\r\n%\r\n[rename]\r\nz=w\r\n"},
      {"LF line ends and last line without end", "[rename]\nx=y\n[b]\nk=v", "[rename]\r\nx=y\r\n%\r\n[b]\r\nk=v\r\n"},
  };
  for (const WininitCase& c : cases) {
    std::string expected = c.after;
    // Each after text needs its %: without one, find returns npos and replace throws.
    expected.replace(expected.find('%'), 1, e);
    EXPECT_EQ(AddRenameEntry(c.before, e), expected) << c.name;
  }
}

}  // namespace
