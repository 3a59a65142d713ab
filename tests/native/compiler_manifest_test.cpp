/*
 * Checks how manifest text turns into the installer's records: first the small value parsers by
 * themselves, then whole manifests through CompilerScratch::Parse. Files that a manifest names
 * must be in the scratch folder before Parse is called, because patterns, sizes and text files are
 * looked up while parsing. The value parsers refuse input with ValueProblem, Parse with
 * ManifestError, whose text carries the place in the TOML and the key.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "compiler/manifest.h"
#include "compiler/manifest_values.h"
#include "tests/native/compiler_test_support.h"

namespace {

// The major number fills the high byte and the minor the low one. A single minor digit counts as
// tens: 4.1 means 4.10 and gives 0x040A, while 4.03 gives 0x0403. In 3.51 the 51 is 0x33, hence
// 0x0333. A missing minor is 0.
TEST(ManifestValues, WindowsVersionsAsTheInstallerPrintsThem) {
  EXPECT_EQ(ParseWinVersion("4.0"), 0x0400);
  EXPECT_EQ(ParseWinVersion("3.51"), 0x0333);
  EXPECT_EQ(ParseWinVersion("4.1"), 0x040A);
  EXPECT_EQ(ParseWinVersion("4.03"), 0x0403);
  EXPECT_EQ(ParseWinVersion("4"), 0x0400);
  EXPECT_EQ(ParseWinVersion("0"), 0);
  // Among these, 4.100 has three minor digits, 256.0 does not fit into the high byte, and both
  // sides of the dot need a digit.
  for (const char* bad : {"", "4.", "4.100", "256.0", "x", "4.0.1", "-1", ".5"})
    EXPECT_THROW(ParseWinVersion(bad), ValueProblem) << bad;
}

TEST(ManifestValues, ColoursAndBinaryData) {
  // Red ends up in the lowest byte, as in a Windows COLORREF, so the pairs appear in reverse: 10
  // 20 30 becomes 0x302010.
  EXPECT_EQ(ParseColor("#102030"), 0x00302010);
  // A system colour is its index with the top bit set: btnface is 15, scrollbar 0. The literal
  // does not fit into int32_t as it stands, hence the cast.
  EXPECT_EQ(ParseColor("btnface"), static_cast<int32_t>(0x8000000F));
  EXPECT_EQ(ParseColor("scrollbar"), static_cast<int32_t>(0x80000000));
  for (const char* bad : {"#12345", "#12345G", "blue", "102030"}) EXPECT_THROW(ParseColor(bad), ValueProblem) << bad;
  // Spaces, colons and commas may separate the pairs. The expected string needs its length of 4,
  // since it would otherwise end before the final zero byte.
  EXPECT_EQ(ParseHexBytes("01 ff:7A,00"), std::string("\x01\xff\x7a\x00", 4));
  EXPECT_EQ(ParseHexBytes(""), "");
  // Half a byte is refused, not padded with a zero.
  EXPECT_THROW(ParseHexBytes("0"), ValueProblem);
  EXPECT_THROW(ParseHexBytes("0g"), ValueProblem);
}

TEST(Manifest, DefaultsOfAMinimalManifest) {
  CompilerScratch scratch;
  scratch.Write("a.txt", "a");
  const Manifest m = scratch.Parse(R"(
[setup]
app_title = "App"
[[files]]
source = "a.txt"
dest_dir = "{app}"
[[ini]]
section = "S"
key_name = "K"
)");
  EXPECT_EQ(m.Header.AppTitleVer.Text(), "App");
  // Two versions share this number, both in ParseWinVersion's form: 0x0333 in the upper half is
  // 3.51, 0x0400 in the lower half is 4.0.
  EXPECT_EQ(m.Header.Versions.MinWinVersion, 0x03330400u);
  // Comparing the whole field also shows that no other flag is set by default.
  EXPECT_EQ(m.Header.Flags, hfWithUninstall | hfUsesAppDir);
  // Blue, as red is in the lowest byte.
  EXPECT_EQ(m.Header.BackgroundColor, 0x00FF0000);
  ASSERT_EQ(m.Files.size(), 1u);
  EXPECT_EQ(m.Files[0].Record.DestPath.Text(), "{app}\\a.txt");
  // Entries apply wherever the setup does unless they say otherwise.
  EXPECT_EQ(m.Files[0].Record.Versions.MinWinVersion, 0x03330400u);
  EXPECT_EQ(m.Entries.IniEntries[0].IniFlags, inWriteKey);
  // output.disk_size accepts 17 and more, so 0 cannot be asked for and marks a key that was left
  // out.
  EXPECT_EQ(m.DiskSize, 0u);
  EXPECT_FALSE(InstallsPerUser(m));
}

TEST(Manifest, PrivilegesSetTheHeadersPerUserBitAlone) {
  CompilerScratch scratch;
  // solid_background sets another bit in the same Flags2 field. The exact comparisons below then
  // show that privileges neither clears that bit nor sets one besides its own.
  const std::string head = "[setup]\napp_title = \"App\"\ndefault_app_dir = '{userpf}\\App'\nsolid_background = true\n";
  const Manifest user = scratch.Parse(head + "privileges = \"user\"\n");
  EXPECT_EQ(user.Header.Flags2, hf2SolidBackground | hf2InstallsPerUser);
  EXPECT_TRUE(InstallsPerUser(user));
  EXPECT_EQ(scratch.Parse(head + "privileges = \"admin\"\n").Header.Flags2, hf2SolidBackground);
}

TEST(Manifest, PatternsExpandIntoOneEntryPerFileBelowTheirFolder) {
  CompilerScratch scratch;
  // Written with b before a, so that the order expected below cannot come from the order of
  // creation.
  scratch.Write("lib/b.dll", "b");
  scratch.Write("lib/a.dll", "a");
  scratch.Write("lib/sub/c.dll", "c");
  scratch.Write("lib/notes.txt", "n");
  const Manifest m = scratch.Parse(R"(
[setup]
app_title = "App"
[[files]]
source = "lib/**/*.dll"
dest_dir = "{sys}\\"
count_shared = true
)");
  ASSERT_EQ(m.Files.size(), 3u);
  // The ** also matches no folder at all, so files directly in lib are found. What lies below lib
  // is kept in the destination, as with sub\c.dll, and the backslash that already ends dest_dir is
  // not doubled.
  EXPECT_EQ(m.Files[0].Record.DestPath.Text(), "{sys}\\a.dll");
  EXPECT_EQ(m.Files[1].Record.DestPath.Text(), "{sys}\\b.dll");
  EXPECT_EQ(m.Files[2].Record.DestPath.Text(), "{sys}\\sub\\c.dll");
  for (const auto& f : m.Files) EXPECT_EQ(f.Record.FileFlags, ffCountShared);
}

TEST(Manifest, TextsAreCodePage1252WithCrLfLineEnds) {
  CompilerScratch scratch;
  // The literal is split before the e because a hex escape takes in every hex digit that follows.
  // The text begins with a UTF-8 byte order mark and mixes both kinds of line end.
  scratch.Write("l.txt", "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F" "e\nZeile 2\r\n");
  const Manifest m = scratch.Parse(R"(
[setup]
app_title = "Caf\u00e9 \u20ac"
license_file = "l.txt"
)");
  EXPECT_EQ(m.Header.AppTitle.Text(), "Caf\xE9 \x80");
  // The byte order mark is gone, the lone line feed gained a carriage return, and the line that
  // already ended in CR LF did not get a second one.
  EXPECT_EQ(m.LicenseText, "Gr\xFC\xDF" "e\r\nZeile 2\r\n");
}

// Every class of mistake is refused with the place and the key; nothing is cut or guessed.
TEST(Manifest, ErrorsNameFileLineColumnAndKey) {
  CompilerScratch scratch;
  scratch.Write("a.txt", "a");
  scratch.Write("empty.txt", "");
  scratch.Write("folder/x.txt", "x");
  const std::string head = "[setup]\napp_title = \"App\"\n";
  const std::string file = "[[files]]\nsource = \"a.txt\"\ndest_dir = \"{app}\"\n";
  const std::string reg = "[[registry]]\nroot_key = \"HKLM\"\nsub_key = \"S\"\n";
  // An unknown key is reported at the key, a wrong value at the value: 'privileges = ' is 13
  // characters long, so its value is at column 14. Columns count characters, not bytes, so the
  // two-byte ä before the 0 byte counts once and gives column 20. Entries are numbered from 1 in
  // messages, though m.Files starts at 0.
  struct Case {
    std::string toml, message;
  } cases[] = {
      {head + "colour = 1\n", "setup.toml:3:1: setup.colour: unknown key"},
      {head + "privileges = \"lowest\"\n", "setup.toml:3:14: setup.privileges: expected one of admin, user"},
      {head + file + "confirm_replac = true\n", "setup.toml:6:1: files[1].confirm_replac: unknown key"},
      {head + "uses_app_dir = 1\n", "setup.toml:3:16: setup.uses_app_dir: expected true or false"},
      {head + "footer_text = 5\n", "setup.toml:3:15: setup.footer_text: expected a string"},
      {"[setup]\nfooter_text = \"x\"\n", "setup.toml:1:1: setup: app_title is missing"},
      {"app_title = \"x\"\n", "the table [setup] is missing"},
      {head + "[[files]]\nsource = \"missing.txt\"\ndest_dir = \"{app}\"\n",
       "setup.toml:4:10: files[1].source: the file"},
      {head + "[[files]]\nsource = \"*.none\"\ndest_dir = \"{app}\"\n", "files[1].source: no file matches *.none"},
      {head + "[[files]]\nsource = \"*.txt\"\ndest_path = \"{app}\\\\x\"\n", "files[1].dest_path: a pattern needs dest_dir"},
      {head + "[[files]]\nsource = \"a.txt\"\n", "setup.toml:3:1: files[1]: dest_path or dest_dir is missing"},
      {head + file + "replace_mode = \"sometimes\"\n", "files[1].replace_mode: expected one of replace_normal"},
      {head + file + "version = \"1.2.3\"\n", "files[1].version: \"1.2.3\" is not a file version"},
      {head + file + "file_time = 2020-01-01T00:00:00Z\n", "files[1].file_time: expected a local date and time"},
      {head + file + "attributes = [\"secret\"]\n", "files[1].attributes: expected readonly, hidden"},
      {head + reg + "value_kind = \"binary\"\nvalue_data = \"" + std::string(256 * 2, 'a') + "\"\n",
       "setup.toml:7:14: registry[1].value_data: 256 bytes of binary data; at most 255 fit"},
      {head + reg + "value_kind = \"dword\"\nvalue_data = 4294967296\n", "registry[1].value_data: expected a 32-bit number"},
      {head + reg + "value_kind = \"dword\"\n", "registry[1]: value_data is missing"},
      {head + reg + "value_data = \"x\"\n", "registry[1].value_data: a key without value"},
      {head + reg + "value_kind = \"qword\"\n", "registry[1].value_kind: expected one of none, string"},
      {head + "[[registry]]\nroot_key = \"HKU\"\nsub_key = \"S\"\n", "registry[1].root_key: expected one of HKCR, HKCU, HKLM"},
      {head + "default_group = \"\\u6f22\"\n", "setup.toml:3:17: setup.default_group: holds the character \"\xE6\xBC\xA2\" (U+6F22)"},
      {head + "default_group = \"a\\u0000b\"\n", "setup.default_group: holds a 0 character"},
      {head + "[output]\ndisk_size = 16\n", "setup.toml:4:13: output.disk_size: 16 is outside 17 to 2147483647"},
      {head + "[output]\ndisk_size = 2147483648\n", "output.disk_size: 2147483648 is outside"},
      {head + "min_win_version = { win = \"4.0\" }\n", "setup.min_win_version: the version pair needs both"},
      {head + "min_win_version = { win = \"4.0\", nt = \"NT4\" }\n", "setup.min_win_version.nt: \"NT4\" is not a Windows version"},
      {head + "below_win_version = { win = \"0\", nt = \"0\", me = \"4.9\" }\n", "setup.below_win_version.me: unknown key"},
      {head + "background_color = \"teal\"\n", "setup.background_color: \"teal\" is neither #RRGGBB"},
      {head + "license_file = \"nope.txt\"\n", "setup.license_file: cannot read " + scratch.Root().string() +
                                                 "/nope.txt: No such file or directory"},
      {head + "license_file = \"empty.txt\"\n", "setup.license_file: " + scratch.Root().string() +
                                                  "/empty.txt is empty, so its page would not show"},
      {head + "info_after_file = \"folder\"\n", "setup.info_after_file: cannot read " + scratch.Root().string() +
                                                  "/folder: it is a folder, not a file"},
      // Windows paths in double quotes, and a file saved as Latin-1.
      {head + "default_app_dir = \"{pf}\\Quote\"\n",
       "setup.toml:3:25: Error while parsing string: unknown escape sequence '\\Q'; in double quotes a backslash starts an escape: write Windows "
       "paths in single quotes"},
      {head + "footer_text = \"caf\xE9\"\n", "setup.toml:3:19: the byte 0xE9, which is not UTF-8 (save the file as UTF-8)"},
      {head + "[[dirs]]\nkeep_on_uninstall = true\n", "dirs[1]: dir_path is missing"},
      {head + "[[run]]\nprogram = \"p\"\nno_wait = \"yes\"\n", "run[1].no_wait: expected true or false"},
      {head + "[[icons]]\nicon_path = \"i\"\ntarget_path = \"t\"\nicon_index = 2147483648\n", "icons[1].icon_index"},
      {head + "[[uninstall_delete]]\ndelete_path = \"p\"\ndelete_kind = \"all\"\n", "uninstall_delete[1].delete_kind"},
      {head + "dirs = 3\n", "setup.dirs: unknown key"},
      {head + "[dirs]\n", "setup.toml:3:1: dirs: expected a list of tables [[dirs]]"},
      {head + "app_title = \"twice\"\n", "setup.toml:3:13: "},  // TOML's own errors carry the place too
      // Refused before the TOML parser, which mishandles them.
      {head + "gr\xC3\xB6\xC3\x9F" "e = 1\n", "setup.toml:3:3: a non-ASCII character outside a string or comment"},
      {"[\x05setup]\n", "setup.toml:1:2: a control character outside a string or comment"},
      {"[$etup]\n", "setup.toml: the TOML parser cannot read this text"},
      {head + "# \xC3\xA4\nfooter_text = 'x\xC3\xA4' " + std::string(1, '\0') + "\n", "setup.toml:4:20: a 0 byte"},
  };
  for (const auto& c : cases) {
    try {
      scratch.Parse(c.toml);
      ADD_FAILURE() << "accepted:\n" << c.toml;
    } catch (const ManifestError& error) {
      // The message may stand anywhere in the error, so a case can leave out the place or the end
      // of the text.
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
          << "message: " << error.what() << "\nexpected: " << c.message;
    }
  }
}

TEST(Manifest, RefusesSourcesLargerThanAFileSizeFieldHolds) {
  CompilerScratch scratch;
  const auto big = scratch.Root() / "big.bin";
  // resize_file needs a file that exists, so an empty one is made first.
  std::ofstream(big).close();
  // 2 to the power of 32 is one more than the largest 32-bit number, 4294967295, so this is the
  // smallest size that must be refused.
  std::filesystem::resize_file(big, (1ull << 32));  // sparse: costs no disk space
  try {
    scratch.Parse("[setup]\napp_title = \"A\"\n[[files]]\nsource = \"big.bin\"\ndest_dir = \"{app}\"\n");
    ADD_FAILURE() << "accepted a 4 GiB source";
  } catch (const ManifestError& error) {
    // Two separate searches leave the wording between the place and the reason free.
    EXPECT_NE(std::string(error.what()).find("setup.toml:4:10: files[1].source: "), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find("larger than 4 GB"), std::string::npos) << error.what();
  }
}

}  // namespace
