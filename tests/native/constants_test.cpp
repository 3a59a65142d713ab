/*
 * Checks how SubstituteConstants replaces names in braces with folder names, group names and
 * environment values. The fixture fills the global startup values and installs a fake environment
 * lookup, so each expected text follows from fixed inputs. A table covers the plain replacements
 * and the texts that stay as written; the later tests change single globals first to reach the
 * backslash rule, the fallbacks and the error for an empty shell folder. The last test runs
 * without the fixture, against the real process environment.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/errors.h"
#include "startup/constants.h"
#include "startup/globals.h"

namespace {

// One value ends in a backslash and one does not, so both sides of the backslash rule can be seen;
// any other name gives an empty text.
std::string FakeEnvironment(const std::string& name) {
  if (name == "PATH") return "C:\\WINDOWS;C:\\BIN";
  if (name == "ROOT") return "D:\\";
  return "";
}

// The values are globals shared by the whole test process, so they are reset before and after each
// test.
class Constants : public ::testing::Test {
protected:
  void SetUp() override {
    ResetStartupValues();
    SetEnvironmentLookup(&FakeEnvironment);
    SourceDir = "E:\\";
    TempDir = "C:\\TEMP\\ob-00001.tmp";
    ChosenDir = "C:\\Programme\\App";
    WinDir = "C:\\WINDOWS";
    SystemDir = "C:\\WINDOWS\\SYSTEM";
    SystemDrive = "C:";
    ProgramFilesDir = "C:\\Program Files";
    CommonFilesDir = "C:\\Program Files\\Common Files";
    ChosenGroup = "My App";
    // Both rows are indexed by the sf constants. The drive letter tells which row a result came
    // from: U: for the user's, A: for all users'.
    UserFolders = {"U:\\Desktop", "U:\\Start", "U:\\Programs", "U:\\Startup", "U:\\SendTo", "U:\\Fonts"};
    CommonFolders = {"A:\\Desktop", "A:\\Start", "A:\\Programs", "A:\\Startup", "A:\\SendTo", "A:\\Fonts"};
    FontsDir = "C:\\WINDOWS\\FONTS";
    UserProgramFilesDir = "U:\\Local\\Programs";
  }
  void TearDown() override {
    // Null brings back the default lookup, which reads the process environment.
    SetEnvironmentLookup(nullptr);
    ResetStartupValues();
  }
};

struct Case {
  const char* text;
  const char* expected;
};

TEST_F(Constants, ExpandsEveryConstantAndLeavesTheRest) {
  const Case cases[] = {
      {"{src}|{tmp}|{app}|{win}|{sys}|{sd}|{pf}|{cf}",
       "E:\\|C:\\TEMP\\ob-00001.tmp|C:\\Programme\\App|C:\\WINDOWS|C:\\WINDOWS\\SYSTEM|C:|"
       "C:\\Program Files|C:\\Program Files\\Common Files"},
      {"{group}|{groupname}", "A:\\Programs\\My App|My App"},
      {"{userpf}\\App|{USERPF}", "U:\\Local\\Programs\\App|{USERPF}"},
      {"{userdesktop}|{userstartmenu}|{userprograms}|{userstartup}|{sendto}|{fonts}",
       "U:\\Desktop|U:\\Start|U:\\Programs|U:\\Startup|U:\\SendTo|U:\\Fonts"},
      {"{commondesktop}|{commonstartmenu}|{commonprograms}|{commonstartup}",
       "A:\\Desktop|A:\\Start|A:\\Programs|A:\\Startup"},
      {"{app}\\bin", "C:\\Programme\\App\\bin"},
      {"{sd}\\Temp", "C:\\Temp"},
      // A value ending in a backslash swallows the backslash that follows the constant.
      {"{src}\\setup.exe", "E:\\setup.exe"},
      {"{src}\\\\x", "E:\\\\x"},
      {"{src}x", "E:\\x"},
      {"{%ROOT}\\x", "D:\\x"},
      {"{\\}\\x", "\\\\x"},
      {"{%PATH}", "C:\\WINDOWS;C:\\BIN"},
      {"{%NOSUCHVARIABLE}x", "x"},
      {"{%}x", "x"},
      // "{{" is a literal brace, and what follows is not expanded.
      {"{{app}", "{app}"},
      {"{{", "{"},
      {"a{{b", "a{b"},
      {"{x{app}", "{xapp}"},
      // Not constants: stay as they are.
      {"{}", "{}"},
      {"{foo}\\{app}", "{foo}\\C:\\Programme\\App"},
      {"{APP}", "{APP}"},
      {"{app", "{app"},
      {"app}", "app}"},
      {"{", "{"},
      {"", ""},
      {"{ {app}", "{ app}"},
  };
  // The std::string picks that overload; a bare literal would pick the one for zero-terminated
  // text.
  for (const Case& c : cases) EXPECT_EQ(SubstituteConstants(std::string(c.text)), c.expected) << c.text;
}

TEST_F(Constants, BackslashRuleForARootDirectory) {
  ChosenDir = "D:\\";
  EXPECT_EQ(SubstituteConstants("{app}\\bin"), "D:\\bin");
  EXPECT_EQ(SubstituteConstants("{app}"), "D:\\");
  // {groupname} does not take part in the rule.
  ChosenGroup = "G\\";
  EXPECT_EQ(SubstituteConstants("{groupname}\\x"), "G\\\\x");
  // {group} does: the programs folder ends in a backslash when the group name is empty.
  ChosenGroup = "";
  // "A:\Programs", a backslash and the empty name give "A:\Programs\", which then swallows the
  // backslash before x.
  EXPECT_EQ(SubstituteConstants("{group}\\x"), "A:\\Programs\\x");
  UserProgramFilesDir = "U:\\";
  EXPECT_EQ(SubstituteConstants("{userpf}\\App"), "U:\\App");
}

TEST_F(Constants, InsertedValuesAreNotScannedAgain) {
  // The value holds its own constant, so a second scan would show as a further expansion.
  ChosenDir = "C:\\{x}\\{app}";
  EXPECT_EQ(SubstituteConstants("{app}|{app}"), "C:\\{x}\\{app}|C:\\{x}\\{app}");
  ChosenGroup = "{{";
  // The inserted "{{" keeps both braces, though in the scanned text it would shrink to one.
  EXPECT_EQ(SubstituteConstants("{groupname}{sd}"), "{{C:");
}

TEST_F(Constants, UnknownShellFoldersRaiseC100) {
  // The older shell: every shell folder is empty.
  UserFolders = {};
  CommonFolders = {};
  for (const char* text : {"{group}", "{userdesktop}", "{userstartmenu}", "{userprograms}", "{userstartup}",
                           "{sendto}", "{commondesktop}", "{commonstartmenu}", "{commonprograms}",
                           "{commonstartup}", "x{app}{userdesktop}"}) {
    try {
      SubstituteConstants(std::string(text));
      ADD_FAILURE() << text << " did not raise";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Interner Fehler C100") << text;
    }
  }
  // With the user's fonts folder empty, FontsDir steps in instead of the error.
  EXPECT_EQ(SubstituteConstants("{fonts}\\a.ttf"), "C:\\WINDOWS\\FONTS\\a.ttf");
  EXPECT_EQ(SubstituteConstants("{groupname}"), "My App");
}

TEST_F(Constants, SendToAndFontsAlwaysTakeTheUsersFolder) {
  UserFolders[sfSendTo] = "";
  // The all-users row still holds "A:\SendTo" here, but it is not used as a substitute.
  EXPECT_THROW(SubstituteConstants("{sendto}"), Exception);
  UserFolders[sfFonts] = "";
  EXPECT_EQ(SubstituteConstants("{fonts}"), "C:\\WINDOWS\\FONTS");
  // Only the programs folder of the all-users row matters for {group}.
  CommonFolders = {};
  CommonFolders[sfPrograms] = "C:\\";
  // The folder already ends in a backslash, so none is added before the group name.
  EXPECT_EQ(SubstituteConstants("{group}"), "C:\\My App");
}

TEST_F(Constants, ZeroTerminatedVariantMatches) {
  const char* text = "{app}\\x";
  EXPECT_EQ(SubstituteConstants(text), "C:\\Programme\\App\\x");
  // The cast selects the pointer overload, where null counts as an empty text.
  EXPECT_EQ(SubstituteConstants(static_cast<const char*>(nullptr)), "");
}

TEST(ConstantsEnvironment, DefaultLookupReadsTheProcessEnvironment) {
  SetEnvironmentLookup(nullptr);
  setenv("OB_CONSTANTS_TEST", "value", 1);
  EXPECT_EQ(SubstituteConstants("{%OB_CONSTANTS_TEST}|{%OB_CONSTANTS_UNSET}|"), "value||");
  // Removed again so that later tests in this process do not see it.
  unsetenv("OB_CONSTANTS_TEST");
}

}  // namespace
