#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "wizard/checks.h"

namespace {

// Records every call; answers from its tables.
class RecordingHost : public CheckHost {
public:
  struct Question {
    std::string caption, text;
    bool yesIsDefault;
  };

  std::map<char, uint64_t> drives;              // drive letter -> free bytes; absent: no such drive
  std::vector<std::string> directories;          // existing directories
  std::vector<bool> answers;                     // answers to the questions, in order (missing: No)

  std::vector<char> driveQueries;
  std::vector<std::string> directoryQueries;
  std::vector<std::string> errors;
  std::vector<Question> questions;

  bool DriveFreeBytes(char driveLetter, uint64_t& freeBytes) override {
    driveQueries.push_back(driveLetter);
    const auto it = drives.find(driveLetter);
    if (it == drives.end()) return false;
    freeBytes = it->second;
    return true;
  }
  bool IsDirectory(const std::string& path) override {
    directoryQueries.push_back(path);
    for (const std::string& d : directories)
      if (d == path) return true;
    return false;
  }
  void ErrorBox(const std::string& text) override { errors.push_back(text); }
  bool QuestionBox(const std::string& caption, const std::string& text, bool yesIsDefault) override {
    const size_t index = questions.size();
    questions.push_back({caption, text, yesIsDefault});
    return index < answers.size() && answers[index];
  }
  bool Silent() const { return errors.empty() && questions.empty(); }
};

const char UncMessage[] =
    "Setup kann nicht in einen UNC-Pfadnamen installieren. Wenn Sie auf ein Netzwerklaufwerk installieren "
    "wollen, müssen Sie dem Netzwerkpfad einen Laufwerksbuchstaben zuordnen.";
const char FullPathMessage[] =
    "Sie müssen einen vollen Pfadnamen inkl. Laufwerksbuchstaben eingeben; zum Beispiel:\r\nC:\\MEINPROG";
const char DriveMessage[] = "Das ausgewählte Laufwerk existiert nicht. Bitte wählen Sie ein anderes aus.";
const char NewerDirCharsMessage[] =
    "Der Verzeichnisname darf keines der folgenden Zeichen enthalten: \r\n\r\n/ : * ? \" < > |";
const char OlderDirCharsMessage[] =
    "Der Verzeichnisname darf keines der folgenden Zeichen enthalten: \r\n\r\n/ : * ? \" < > | , ( ) [ ]";
const char EmptyGroupMessage[] = "Sie müssen einen Programmgruppennamen eingeben.";
const char NewerGroupCharsMessage[] =
    "Der Programmgruppenname darf keines der folgenden Zeichen enthalten: \r\n\r\n/ : * ? \" < > | ,";
const char OlderGroupCharsMessage[] =
    "Der Programmgruppenname darf keines der folgenden Zeichen enthalten: \r\n\r\n\\ / : * ? \" < > | ,";

constexpr uint64_t Plenty = 10ull << 30;

TEST(SpacedCharList, JoinsWithSingleBlanksLeavingBlanksOut) {
  EXPECT_EQ(SpacedCharList("/:*"), "/ : *");
  EXPECT_EQ(SpacedCharList(" a  b "), "a b");
  EXPECT_EQ(SpacedCharList("x"), "x");
  EXPECT_EQ(SpacedCharList("   "), "");
  EXPECT_EQ(SpacedCharList(""), "");
}

TEST(ForbiddenChars, SetsOfBothShellsInMessageOrder) {
  EXPECT_EQ(ForbiddenDirChars(true), "/:*?\"<>|");
  EXPECT_EQ(ForbiddenDirChars(false), "/:*?\"<>|,()[]");
  EXPECT_EQ(ForbiddenGroupChars(true), "/:*?\"<>|,");
  EXPECT_EQ(ForbiddenGroupChars(false), "\\/:*?\"<>|,");
  EXPECT_EQ(ForbiddenDirChars(true).size(), 8u);
  EXPECT_EQ(ForbiddenDirChars(false).size(), 13u);
  EXPECT_EQ(ForbiddenGroupChars(true).size(), 9u);
  EXPECT_EQ(ForbiddenGroupChars(false).size(), 10u);
}

TEST(TrimBlanksAndControls, BothEndsOnly) {
  EXPECT_EQ(TrimBlanksAndControls(" \t C:\\A B\r\n"), "C:\\A B");
  EXPECT_EQ(TrimBlanksAndControls("   "), "");
  EXPECT_EQ(TrimBlanksAndControls("\xE4x\xA0"), "\xE4x\xA0");  // bytes above 127 are kept
}

TEST(CheckDirectory, AcceptsAFreshDirectoryAndWritesTheTrimmedTextBack) {
  RecordingHost host;
  host.drives['C'] = Plenty;
  std::string dir = "  C:\\Programme\\Demo\t";
  EXPECT_TRUE(CheckDirectoryText(dir, true, 1000, false, host));
  EXPECT_EQ(dir, "C:\\Programme\\Demo");
  EXPECT_TRUE(host.Silent());
  EXPECT_EQ(host.driveQueries, std::vector<char>{'C'});
  EXPECT_EQ(host.directoryQueries, std::vector<std::string>{"C:\\Programme\\Demo"});
}

TEST(CheckDirectory, TwoBackslashesAnywhereAreUnc) {
  for (const char* text : {"\\\\server\\share\\app", "C:\\A\\\\B", "C:\\A\\\\"}) {
    RecordingHost host;
    host.drives['C'] = Plenty;
    std::string dir = std::string(" ") + text;
    EXPECT_FALSE(CheckDirectoryText(dir, true, 0, false, host)) << text;
    EXPECT_EQ(dir, text);  // trimmed, nothing else
    EXPECT_EQ(host.errors, std::vector<std::string>{UncMessage}) << text;
    EXPECT_TRUE(host.driveQueries.empty());
  }
}

TEST(CheckDirectory, NeedsDriveColonBackslashAndOneMoreCharacter) {
  for (const char* text : {"C:\\", "C:", "", "C:APP", "CC\\APP", "C:/APP", "APP", "\\APP\\X"}) {
    RecordingHost host;
    host.drives['C'] = Plenty;
    std::string dir = text;
    EXPECT_FALSE(CheckDirectoryText(dir, true, 0, false, host)) << text;
    EXPECT_EQ(host.errors, std::vector<std::string>{FullPathMessage}) << text;
  }
}

TEST(CheckDirectory, ForbiddenCharactersFromTheFourthOnByShell) {
  {
    RecordingHost host;
    host.drives['C'] = Plenty;
    std::string dir = "C:\\Demo, Teil 2";
    EXPECT_TRUE(CheckDirectoryText(dir, true, 0, false, host));  // the newer shell takes a comma
    EXPECT_TRUE(host.Silent());
  }
  for (const char* text : {"C:\\Demo, Teil 2", "C:\\Demo (2)", "C:\\Demo[2]"}) {
    RecordingHost host;
    host.drives['C'] = Plenty;
    std::string dir = text;
    EXPECT_FALSE(CheckDirectoryText(dir, false, 0, false, host)) << text;
    EXPECT_EQ(host.errors, std::vector<std::string>{OlderDirCharsMessage}) << text;
    EXPECT_TRUE(host.driveQueries.empty());
  }
  for (const char* text : {"C:\\A:B", "C:\\A/B", "C:\\A*", "C:\\A?", "C:\\\"A\"", "C:\\<A>", "C:\\A|B"}) {
    RecordingHost host;
    host.drives['C'] = Plenty;
    std::string dir = text;
    EXPECT_FALSE(CheckDirectoryText(dir, true, 0, false, host)) << text;
    EXPECT_EQ(host.errors, std::vector<std::string>{NewerDirCharsMessage}) << text;
  }
}

TEST(CheckDirectory, DriveLetterIsUpperCasedAndMustAnswer) {
  {
    RecordingHost host;
    host.drives['D'] = Plenty;
    std::string dir = "d:\\Demo";
    EXPECT_TRUE(CheckDirectoryText(dir, true, 0, false, host));
    EXPECT_EQ(host.driveQueries, std::vector<char>{'D'});
    EXPECT_EQ(dir, "d:\\Demo");  // the text keeps its case
  }
  {
    RecordingHost host;  // no drive answers
    std::string dir = "Q:\\Demo\\";
    EXPECT_FALSE(CheckDirectoryText(dir, true, 0, false, host));
    EXPECT_EQ(host.errors, std::vector<std::string>{DriveMessage});
    EXPECT_EQ(dir, "Q:\\Demo\\");  // the backslash goes only after the drive check
  }
  for (const char* text : {"1:\\Demo", "\xC4:\\Demo", "@:\\Demo"}) {
    RecordingHost host;
    host.drives['1'] = Plenty;
    std::string dir = text;
    EXPECT_FALSE(CheckDirectoryText(dir, true, 0, false, host)) << text;
    EXPECT_EQ(host.errors, std::vector<std::string>{DriveMessage}) << text;
    EXPECT_TRUE(host.driveQueries.empty()) << text;
  }
}

TEST(CheckDirectory, TrailingBackslashIsRemovedBeforeTheSpaceAndExistsTests) {
  RecordingHost host;
  host.drives['C'] = Plenty;
  host.directories = {"C:\\Demo"};
  host.answers = {true};
  std::string dir = "C:\\Demo\\";
  EXPECT_TRUE(CheckDirectoryText(dir, true, 0, false, host));
  EXPECT_EQ(dir, "C:\\Demo");
  EXPECT_EQ(host.directoryQueries, std::vector<std::string>{"C:\\Demo"});
  ASSERT_EQ(host.questions.size(), 1u);
  EXPECT_EQ(host.questions[0].caption, "Verzeichnis existiert bereits");
  EXPECT_EQ(host.questions[0].text,
            "Das Verzeichnis C:\\Demo existiert bereits.\r\n\r\nMöchten Sie dennoch in dieses Verzeichnis "
            "installieren?");
  EXPECT_TRUE(host.questions[0].yesIsDefault);
}

TEST(CheckDirectory, ExistingDirectoryAnsweredNoStays) {
  RecordingHost host;
  host.drives['C'] = Plenty;
  host.directories = {"C:\\Demo"};
  host.answers = {false};
  std::string dir = "C:\\Demo";
  EXPECT_FALSE(CheckDirectoryText(dir, true, 0, false, host));
}

TEST(CheckDirectory, NoDirExistsWarningAsksNothing) {
  RecordingHost host;
  host.drives['C'] = Plenty;
  host.directories = {"C:\\Demo"};
  std::string dir = "C:\\Demo";
  EXPECT_TRUE(CheckDirectoryText(dir, true, 0, true, host));
  EXPECT_TRUE(host.Silent());
  EXPECT_TRUE(host.directoryQueries.empty());
}

TEST(CheckDirectory, NotEnoughSpaceAsksWithNoAsDefault) {
  RecordingHost host;
  host.drives['C'] = 2047;  // 1 KB
  std::string dir = "C:\\Demo";
  EXPECT_FALSE(CheckDirectoryText(dir, true, 10 * 1024 + 5, false, host));
  ASSERT_EQ(host.questions.size(), 1u);
  EXPECT_EQ(host.questions[0].caption, "Nicht genügend Plattenspeicher");
  EXPECT_EQ(host.questions[0].text,
            "Setup benötigt mindestens 10 KB freien Festplattenspeicher zur Installation, das ausgewählte "
            "Laufwerk hat nur 1 KB verfügbar.\r\n\r\nMöchten Sie dennoch fortfahren?");
  EXPECT_FALSE(host.questions[0].yesIsDefault);
  EXPECT_TRUE(host.directoryQueries.empty());
}

TEST(CheckDirectory, NotEnoughSpaceAnsweredYesGoesOnToTheExistsQuestion) {
  RecordingHost host;
  host.drives['C'] = 0;
  host.directories = {"C:\\Demo"};
  host.answers = {true, true};
  std::string dir = "C:\\Demo";
  EXPECT_TRUE(CheckDirectoryText(dir, true, 1, false, host));
  ASSERT_EQ(host.questions.size(), 2u);
  EXPECT_EQ(host.questions[1].caption, "Verzeichnis existiert bereits");
}

TEST(CheckDirectory, SpaceIsComparedAndPrintedUnsignedIn64Bits) {
  {
    // 3 GiB needed (above 2^31), 5 GiB free: enough, no question.
    RecordingHost host;
    host.drives['C'] = 5ull << 30;
    std::string dir = "C:\\Demo";
    EXPECT_TRUE(CheckDirectoryText(dir, true, 3u << 30, false, host));
    EXPECT_TRUE(host.Silent());
  }
  {
    // 4 GiB - 1 needed, 3 GiB free.
    RecordingHost host;
    host.drives['C'] = 3ull << 30;
    std::string dir = "C:\\Demo";
    EXPECT_FALSE(CheckDirectoryText(dir, true, 0xFFFFFFFFu, false, host));
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0].text,
              "Setup benötigt mindestens 4194303 KB freien Festplattenspeicher zur Installation, das "
              "ausgewählte Laufwerk hat nur 3145728 KB verfügbar.\r\n\r\nMöchten Sie dennoch fortfahren?");
  }
  {
    // Equal is enough.
    RecordingHost host;
    host.drives['C'] = 4096;
    std::string dir = "C:\\Demo";
    EXPECT_TRUE(CheckDirectoryText(dir, true, 4096, false, host));
    EXPECT_TRUE(host.Silent());
  }
}

TEST(CheckGroup, NoIconsTickedSkipsEverything) {
  RecordingHost host;
  std::string group = "  \\\\bad:name ";
  EXPECT_TRUE(CheckGroupText(group, true, true, host));
  EXPECT_EQ(group, "  \\\\bad:name ");
  EXPECT_TRUE(host.Silent());
}

TEST(CheckGroup, NormalisedNestedGroupOnTheNewerShell) {
  RecordingHost host;
  std::string group = " \\Tools\\\\Extra\\ ";
  EXPECT_TRUE(CheckGroupText(group, false, true, host));
  EXPECT_EQ(group, "Tools\\Extra");
  EXPECT_TRUE(host.Silent());
}

TEST(CheckGroup, SameInputRefusedOnTheOlderShellForItsBackslash) {
  RecordingHost host;
  std::string group = "\\Tools\\\\Extra\\";
  EXPECT_FALSE(CheckGroupText(group, false, false, host));
  EXPECT_EQ(group, "Tools\\Extra");  // written back before the verdict
  EXPECT_EQ(host.errors, std::vector<std::string>{OlderGroupCharsMessage});
}

TEST(CheckGroup, RunsOfBackslashesCollapse) {
  RecordingHost host;
  std::string group = "A\\\\\\\\B\\\\\\C\\\\";
  EXPECT_TRUE(CheckGroupText(group, false, true, host));
  EXPECT_EQ(group, "A\\B\\C");
}

TEST(CheckGroup, EmptyAfterNormalisation) {
  for (const char* text : {"", "    ", "\t\r\n", "\\", "\\\\\\", " \\\\ "}) {
    RecordingHost host;
    std::string group = text;
    EXPECT_FALSE(CheckGroupText(group, false, true, host)) << text;
    EXPECT_EQ(group, "");
    EXPECT_EQ(host.errors, std::vector<std::string>{EmptyGroupMessage});
  }
}

TEST(CheckGroup, ForbiddenCharactersAnywhere) {
  for (const char* text : {"Demo, Tools", "A:B", "A/B", "*", "Wer?", "\"Q\"", "<x>", "a|b"}) {
    RecordingHost newer;
    std::string group = text;
    EXPECT_FALSE(CheckGroupText(group, false, true, newer)) << text;
    EXPECT_EQ(newer.errors, std::vector<std::string>{NewerGroupCharsMessage}) << text;
    RecordingHost older;
    group = text;
    EXPECT_FALSE(CheckGroupText(group, false, false, older)) << text;
    EXPECT_EQ(older.errors, std::vector<std::string>{OlderGroupCharsMessage}) << text;
  }
  RecordingHost host;
  std::string group = "Demo (Version 2) [alt]";
  EXPECT_TRUE(CheckGroupText(group, false, false, host));  // brackets are fine in groups
}

}  // namespace
