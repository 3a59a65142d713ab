/*
 * Checks the rules by which the setup program reads its command line and chooses its folders,
 * using literal inputs and no queries to the running Windows. Number conversion and path splitting
 * come first, because the scan of the parameters shows their results again as offsets, source
 * directory and conversion errors. The folder choices are then tested as chains of fallbacks,
 * where one result can feed the next, and the last tests derive facts from setup data built in
 * memory. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/errors.h"
#include "startup/startupoptions.h"

namespace {

// Hexadecimal takes the full 32-bit pattern, so $FFFFFFFF becomes -1, while decimal numbers must
// fit the signed range. Leading zeros do not mean octal.
TEST(StrToInt, AcceptsSignDecimalAndHex) {
  const std::pair<const char*, int32_t> cases[] = {
      {"0", 0},          {"123", 123},         {"+7", 7},           {"-7", -7},
      {"$1F", 31},       {"0x1f", 31},         {"0X10", 16},        {"-$10", -16},
      {"007", 7},        {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
      {"$FFFFFFFF", -1}, {"$80000000", INT32_MIN},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(StrToInt(text), value) << text;
}

// 2147483648 is refused although $80000000, the same number in hexadecimal, is accepted. Blanks
// are not trimmed, and a sign or prefix needs digits behind it.
TEST(StrToInt, RejectsWhatIsNotAnInteger) {
  for (const char* text : {"", "-", "+", "$", "0x", "12a", "1 ", " 1", "1.5", "2147483648", "-2147483649",
                           "$100000000", "$G", "--1", "x10"}) {
    try {
      StrToInt(text);
      ADD_FAILURE() << "'" << text << "' was accepted";
    } catch (const EConvertError& e) {
      // The message quotes the input unchanged, blanks included, so the empty text gives two
      // quotes with nothing between.
      EXPECT_EQ(e.Message(), "'" + std::string(text) + "' is not a valid integer value");
    }
  }
}

// The part ends with the last backslash or colon and includes it, so directory and file name can
// be joined again without adding a separator.
TEST(PathParts, DirectoryPart) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Setup\\SETUP.EXE", "C:\\Setup\\"}, {"C:\\SETUP.EXE", "C:\\"}, {"C:SETUP.EXE", "C:"},
      {"SETUP.EXE", ""},                       {"a:b\\c", "a:b\\"},       {"", ""},
  };
  for (const auto& [path, dir] : cases) EXPECT_EQ(ExtractDirPart(path), dir) << path;
}

// For a network path the server and share together stand for the drive, without a backslash behind
// them. A path that is rooted but names no drive gives an empty text.
TEST(PathParts, DrivePart) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\WINDOWS", "C:"},
      {"d:", "d:"},
      {"\\\\server\\share\\windows", "\\\\server\\share"},
      {"\\\\server\\share", "\\\\server\\share"},
      {"\\\\server\\share\\", "\\\\server\\share"},
      {"\\\\server", "\\\\server"},
      {"\\WINDOWS", ""},
      {"WINDOWS", ""},
      {"", ""},
  };
  for (const auto& [path, drive] : cases) EXPECT_EQ(ExtractDrivePart(path), drive) << path;
}

// The first element is the program's own path. Option names match in either case, values keep
// theirs, and unknown parameters are skipped.
TEST(StartupParamsScan, NormalModeTakesTheProgramsDirectoryAndOptions) {
  StartupParams p = ScanStartupParams({"C:\\Setup\\SETUP.EXE", "/dir=C:\\X", "other", "/GROUP=Tools"});
  EXPECT_FALSE(p.SLMode);
  EXPECT_EQ(p.SourceDir, "C:\\Setup");
  EXPECT_EQ(p.DirParam, "C:\\X");
  EXPECT_EQ(p.GroupParam, "Tools");
  EXPECT_EQ(p.SLDataOffset, 0);
  EXPECT_EQ(p.SLFilesOffset, 0);

  // The closing backslash is dropped except at a root: C: alone would mean the current directory
  // of that drive.
  EXPECT_EQ(ScanStartupParams({"C:\\SETUP.EXE"}).SourceDir, "C:\\");
}

// /DIR= replaces the earlier value with an empty one. /DI and /GROUP lack the full name with its
// equals sign, so they change nothing.
TEST(StartupParamsScan, LaterOptionsWinAndEmptyValuesCount) {
  StartupParams p = ScanStartupParams({"S.EXE", "/DIR=first", "/Group=g", "/DIR=", "/DI", "/GROUP"});
  EXPECT_EQ(p.DirParam, "");
  EXPECT_EQ(p.GroupParam, "g");
}

// Behind /SL come the file, the data offset and the files offset; options are read only after
// these. The source directory is taken from that file and not from the program, and $100 gives
// 256.
TEST(StartupParamsScan, SingleFileMode) {
  StartupParams p = ScanStartupParams({"C:\\T\\S.EXE", "/SL", "D:\\Dist\\APP.BIN", "$100", "2000", "/DIR=C:\\A",
                                       "/GROUP=G"});
  EXPECT_TRUE(p.SLMode);
  EXPECT_EQ(p.SLFile, "D:\\Dist\\APP.BIN");
  EXPECT_EQ(p.SourceDir, "D:\\Dist");
  EXPECT_EQ(p.SLDataOffset, 256);
  EXPECT_EQ(p.SLFilesOffset, 2000);
  EXPECT_EQ(p.DirParam, "C:\\A");
  EXPECT_EQ(p.GroupParam, "G");

  // A file name without a directory part gives an empty source directory.
  EXPECT_EQ(ScanStartupParams({"C:\\T\\S.EXE", "/SL", "APP.BIN", "0", "0"}).SourceDir, "");
  // The parameters after /SL are offsets, not options, even when they look like options.
  EXPECT_THROW(ScanStartupParams({"S.EXE", "/SL", "/DIR=x", "/DIR=y", "/DIR=z"}), EConvertError);
}

TEST(StartupParamsScan, NotSingleFileModeUnlessExactAndComplete) {
  // Lower case, or fewer than three further parameters: everything is scanned as options.
  for (const std::vector<std::string>& params :
       {std::vector<std::string>{"C:\\S\\S.EXE", "/sl", "F", "1", "2", "/DIR=d"},
        std::vector<std::string>{"C:\\S\\S.EXE", "/SL", "/DIR=d", "1"}}) {
    StartupParams p = ScanStartupParams(params);
    EXPECT_FALSE(p.SLMode);
    EXPECT_EQ(p.SourceDir, "C:\\S");
    EXPECT_EQ(p.DirParam, "d");
    EXPECT_EQ(p.SLDataOffset, 0);
  }
}

// A bad offset ends the scan with the error of StrToInt; it does not fall back to normal mode.
TEST(StartupParamsScan, BadOffsetRaisesTheConversionError) {
  try {
    ScanStartupParams({"S.EXE", "/SL", "F", "1", "12x"});
    FAIL() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'12x' is not a valid integer value");
  }
}

// No probe is needed only if the system directory begins with the Windows directory, compared
// letter by letter. Another drive, a share or a shorter path asks for one.
TEST(DirectoryFallbacks, SystemDirProbeDecision) {
  EXPECT_FALSE(SystemDirNeedsProbe("C:\\WINDOWS", "C:\\WINDOWS\\SYSTEM"));
  EXPECT_TRUE(SystemDirNeedsProbe("C:\\WINDOWS", "c:\\windows\\system"));  // case-sensitive
  EXPECT_TRUE(SystemDirNeedsProbe("C:\\WINDOWS", "\\\\srv\\share\\SYSTEM"));
  EXPECT_TRUE(SystemDirNeedsProbe("C:\\WINDOWS", "C:\\WIN"));
}

// The order is the variable on NT, then the drive or share of the Windows directory, then C: when
// that path names none.
TEST(DirectoryFallbacks, SystemDrive) {
  EXPECT_EQ(ChooseSystemDrive(true, "E:", "C:\\WINNT"), "E:");
  EXPECT_EQ(ChooseSystemDrive(false, "E:", "D:\\WINDOWS"), "D:");  // the 95 family ignores the variable
  EXPECT_EQ(ChooseSystemDrive(true, "", "\\\\srv\\share\\WINNT"), "\\\\srv\\share");
  EXPECT_EQ(ChooseSystemDrive(false, "", "WINDOWS"), "C:");
}

TEST(DirectoryFallbacks, ProgramAndCommonFiles) {
  const std::string pf = ChooseProgramFilesDir("", "C:");
  EXPECT_EQ(pf, "C:\\Program Files");
  EXPECT_EQ(ChooseCommonFilesDir("", pf), "C:\\Program Files\\Common Files");
  EXPECT_EQ(ChooseProgramFilesDir("D:\\Programme", "C:"), "D:\\Programme");
  EXPECT_EQ(ChooseCommonFilesDir("", "D:\\"), "D:\\Common Files");
  EXPECT_EQ(ChooseCommonFilesDir("E:\\CF", "D:\\Programme"), "E:\\CF");
}

// On NT the known folder comes first, then Programs below the local data folder, then the common
// program folder passed last.
TEST(DirectoryFallbacks, UserProgramFiles) {
  struct Row {
    bool isNT;
    const char *known, *localAppData, *expected;
  };
  const Row rows[] = {
      {true, "C:\\Users\\u\\AppData\\Local\\Programs", "C:\\Local", "C:\\Users\\u\\AppData\\Local\\Programs"},
      {true, "D:\\", "", "D:\\"},
      {true, "", "C:\\Dokumente\\u\\Lokale Einstellungen\\Anwendungsdaten",
       "C:\\Dokumente\\u\\Lokale Einstellungen\\Anwendungsdaten\\Programs"},
      {true, "", "E:\\", "E:\\Programs"},
      {true, "", "", "C:\\Program Files"},
      // The Windows 95 family: the one program folder, whatever the shell says.
      {false, "C:\\Known", "C:\\Local", "C:\\Program Files"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(ChooseUserProgramFilesDir(row.isNT, row.known, row.localAppData, "C:\\Program Files"), row.expected)
        << row.known << "|" << row.localAppData;
}

// One icon entry is enough by itself. Without it an uninstaller is required, and on the new shell
// the always flag too; that flag without an uninstaller does nothing.
TEST(SetupDataFacts, WillCreateIcons) {
  struct Row {
    bool icon;
    uint8_t flags, flags2;
    bool shellIsNew, expected;
  };
  const Row rows[] = {
      {false, 0, 0, false, false},
      {true, 0, 0, true, true},
      {false, hfWithUninstall, 0, true, false},
      {false, hfWithUninstall, 0, false, true},
      {false, hfWithUninstall, hf2UninstallIconAlways, true, true},
      {false, 0, hf2UninstallIconAlways, true, false},
  };
  for (const Row& row : rows) {
    SetupData data;
    if (row.icon) data.Entries.Icons.emplace_back();
    data.Header.Flags = row.flags;
    data.Header.Flags2 = row.flags2;
    // The flags are cast to int because a uint8_t would be printed as a character.
    EXPECT_EQ(ComputeWillCreateIcons(data, row.shellIsNew), row.expected)
        << row.icon << " " << int(row.flags) << " " << int(row.flags2) << " " << row.shellIsNew;
  }
}

// FFFFFFF0 plus 20 is 100000010 in hexadecimal; the carry is lost, 10 remains, and the last 5
// makes it 15.
TEST(SetupDataFacts, BytesNeededWrapsAt32Bits) {
  EntryLists entries;
  entries.Files.resize(3);
  entries.Files[0].FileSize = 0xFFFFFFF0u;
  entries.Files[1].FileSize = 0x20;
  entries.Files[2].FileSize = 5;
  EXPECT_EQ(SumFileSizes(entries), 0x15u);
}

}  // namespace
