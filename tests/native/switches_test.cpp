// The command line of unattended runs: the shared switches in any letter case and order, what each
// program knows, the parameters nothing recognises, and the answers that boxes give without a
// window.
#include <gtest/gtest.h>

#include "common/switches.h"
#include "startup/startupoptions.h"

namespace {

RunSwitches SetupSwitches(const std::vector<std::string>& params) {
  std::vector<std::string> all = {"C:\\S\\SETUP.EXE"};
  all.insert(all.end(), params.begin(), params.end());
  return ScanStartupParams(all).Switches;
}

TEST(RunSwitchesOfSetup, EachSwitchInAnyCaseAndOrder) {
  const RunSwitches s = SetupSwitches({"/passive", "/NoRestart", "/FORCERESTART", "/noicons", "/LOG=C:\\a b\\x.log",
                                       "/dir=C:\\Ziel", "/Help"});
  EXPECT_EQ(s.Ui, UiLevel::Passive);
  EXPECT_TRUE(s.NoRestart);
  EXPECT_TRUE(s.ForceRestart);
  EXPECT_TRUE(s.NoIcons);
  EXPECT_TRUE(s.Help);
  EXPECT_EQ(s.LogFile, "C:\\a b\\x.log");
  EXPECT_TRUE(s.Unknown.empty());
  // The quieter mode wins whatever the order; "/?" is the help as well.
  EXPECT_EQ(SetupSwitches({"/QUIET", "/PASSIVE"}).Ui, UiLevel::Quiet);
  EXPECT_EQ(SetupSwitches({"/PASSIVE", "/quiet"}).Ui, UiLevel::Quiet);
  EXPECT_TRUE(SetupSwitches({"/?"}).Help);
  EXPECT_EQ(SetupSwitches({}).Ui, UiLevel::Full);
}

TEST(RunSwitchesOfSetup, WhatNothingRecognisesIsListed) {
  const struct {
    std::vector<std::string> params;
    std::vector<std::string> unknown;
  } cases[] = {
      {{"/QUIETER"}, {"/QUIETER"}},
      {{"/LOG="}, {"/LOG="}},                             // a log without a file name
      {{"/quiet", "Files\\App"}, {"Files\\App"}},         // the rest of an unquoted /DIR= path
      {{"/sl", "F", "1", "2"}, {"/sl", "F", "1", "2"}},   // "/SL" is exact
      {{"/SL", "/DIR=d", "1"}, {"1"}},                    // an incomplete "/SL" alone is passed over
      {{"/SL", "F", "1", "2", "/X"}, {"/X"}},             // after single-file mode's values
  };
  for (const auto& c : cases) EXPECT_EQ(SetupSwitches(c.params).Unknown, c.unknown) << c.params.front();
}

TEST(RunSwitchesOfTheUninstaller, NoIconsNoForcedRestart) {
  RunSwitches s;
  EXPECT_TRUE(TakeRunSwitch("/Quiet", SwitchOwner::Uninstaller, s));
  EXPECT_TRUE(TakeRunSwitch("/NORESTART", SwitchOwner::Uninstaller, s));
  EXPECT_TRUE(TakeRunSwitch("/log=u.log", SwitchOwner::Uninstaller, s));
  EXPECT_FALSE(TakeRunSwitch("/NOICONS", SwitchOwner::Uninstaller, s));
  EXPECT_FALSE(TakeRunSwitch("/FORCERESTART", SwitchOwner::Uninstaller, s));
  EXPECT_FALSE(TakeRunSwitch("/DIR=C:\\x", SwitchOwner::Uninstaller, s));
  EXPECT_EQ(s.Ui, UiLevel::Quiet);
  EXPECT_EQ(s.LogFile, "u.log");
  // The help names only what the program knows.
  EXPECT_EQ(SwitchHelpText(SwitchOwner::Uninstaller).find("/NOICONS"), std::string::npos);
  EXPECT_NE(SwitchHelpText(SwitchOwner::Setup).find("/NOICONS"), std::string::npos);
  EXPECT_EQ(UnknownSwitchesText({"/X", "y"}, SwitchOwner::Setup).substr(0, 48),
            "Unbekannte Angabe auf der Befehlszeile: /X y\r\n\r\n");
}

TEST(RunSwitches, UnknownListStopsAfterTwentyAndCountsTheRest) {
  std::vector<std::string> unknown;
  for (int i = 1; i <= 10000; ++i) unknown.push_back("p" + std::to_string(i));
  std::string listed;
  for (int i = 1; i <= 20; ++i) listed += (i > 1 ? " p" : "p") + std::to_string(i);
  const std::string text = UnknownSwitchesText(unknown, SwitchOwner::Setup);
  EXPECT_EQ(text.substr(0, text.find('\r')),
            "Unbekannte Angabe auf der Befehlszeile: " + listed + " … (und 9980 weitere)");
  unknown.resize(20);
  const std::string exact = UnknownSwitchesText(unknown, SwitchOwner::Setup);
  EXPECT_EQ(exact.substr(0, exact.find('\r')), "Unbekannte Angabe auf der Befehlszeile: " + listed);
}

// Without a window: OK, Abort (the rollback), and otherwise No or Cancel.
TEST(SafeAnswers, ForEachButtonSet) {
  const std::pair<unsigned, int> cases[] = {{0x0, 1},  {0x1, 2},  {0x2, 3},  {0x3, 2},
                                            {0x4, 7},  {0x5, 2},  {0x104, 7}, {0x24, 7}};
  for (const auto& [flags, answer] : cases) EXPECT_EQ(SafeAnswerFor(flags), answer) << flags;
}

}  // namespace
