/*
 * Exercises the INI helpers on real files in a scratch directory and on the system's win.ini. A
 * key counts as present even when its value is empty, and what was written is compared as raw file
 * text once the profile functions have been flushed.
 */
#include "common/inifile.h"

#include <gtest/gtest.h>

#include "common/pathtext.h"
#include "common/sysdirs.h"
#include "tests/win/win_testutil.h"

namespace {

TEST(IniFiles, KeyPresentTellsValuesEqualToADefaultFromMissingKeys) {
  TScratchDir scratch;
  const std::string ini = scratch / "test.ini";
  WriteTextFile(ini, "[S]\r\nfirst=x1234x\r\nsecond=x5678x\r\nempty=\r\nlong=0123456789abcdef\r\n");
  for (const char* key : {"first", "second", "empty", "long"}) EXPECT_TRUE(IniKeyPresent("S", key, ini)) << key;
  // A missing key, a missing section and a missing file all give a plain false.
  EXPECT_FALSE(IniKeyPresent("S", "missing", ini));
  EXPECT_FALSE(IniKeyPresent("Other", "first", ini));
  EXPECT_FALSE(IniKeyPresent("S", "first", scratch / "missing.ini"));
}

TEST(IniFiles, WriteThenProbe) {
  TScratchDir scratch;
  const std::string ini = scratch / "new.ini";
  EXPECT_TRUE(WriteIniValue("Sec", "Key", "x1234x", ini));
  EXPECT_TRUE(IniKeyPresent("Sec", "Key", ini));
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini.c_str());  // flush to the file
  EXPECT_EQ(ReadTextFile(ini), "[Sec]\r\nKey=x1234x\r\n");
}

TEST(IniFiles, EmptyFileNameMeansWinIni) {
  const char* section = "OmbrelSysTest";
  EXPECT_FALSE(IniKeyPresent(section, "Key", ""));
  EXPECT_TRUE(WriteIniValue(section, "Key", "x5678x", ""));
  EXPECT_TRUE(IniKeyPresent(section, "Key", ""));
  // Flushes win.ini, because the next step reads the file directly rather than through the profile
  // functions that wrote it.
  WriteProfileStringA(nullptr, nullptr, nullptr);
  const std::string winIni = ReadTextFile(AppendBackslash(WindowsDirPath()) + "win.ini");
  EXPECT_NE(winIni.find("[OmbrelSysTest]\r\nKey=x5678x"), std::string::npos) << winIni;
  WriteProfileStringA(section, nullptr, nullptr);  // remove the section again
  EXPECT_FALSE(IniKeyPresent(section, "Key", ""));
}

}  // namespace
