/*
 * Checks the rules for the installation directory and the program group that a user types in,
 * through CheckDirectoryText and CheckGroupText. Both take the text by reference and may write a
 * tidied form back, and both reach the outside only through a CheckHost. RecordingHost plays that
 * part: a test fills its tables of drives, directories and answers, runs one check, then looks at
 * the result, the text, and the recorded queries and messages. Many tests also fix the order of
 * the checks, by showing which message wins or which query was never made.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "wizard/checks.h"

namespace {

// Records every call; answers from its tables.
class RecordingHost : public CheckHost {
public:
  // Keeps the default button too, since the space question and the exists question differ in it.
  struct Question {
    std::string caption, text;
    bool yesIsDefault;
  };

  // The check asks with an upper-case letter, so the keys must be upper case.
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
    // freeBytes stays untouched when the drive is absent.
    if (it == drives.end()) return false;
    freeBytes = it->second;
    return true;
  }
  bool IsDirectory(const std::string& path) override {
    // Recorded before the lookup, so queries for directories that do not exist show up as well.
    directoryQueries.push_back(path);
    for (const std::string& d : directories)
      if (d == path) return true;
    return false;
  }
  void ErrorBox(const std::string& text) override { errors.push_back(text); }
  bool QuestionBox(const std::string& caption, const std::string& text, bool yesIsDefault) override {
    // Taken before the push, so the first question reads answers[0]. With no answer left the
    // result is No, which lets a test leave answers empty to refuse.
    const size_t index = questions.size();
    questions.push_back({caption, text, yesIsDefault});
    return index < answers.size() && answers[index];
  }
  // Tells only that the user saw nothing; drive and directory queries do not count.
  bool Silent() const { return errors.empty() && questions.empty(); }
};

const char UncMessage[] =
    "Setup kann nicht in einen UNC-Pfadnamen installieren. Wenn Sie auf ein Netzwerklaufwerk installieren "
    "wollen, müssen Sie dem Netzwerkpfad einen Laufwerksbuchstaben zuordnen.";
const char FullPathMessage[] =
    "Sie müssen einen vollen Pfadnamen inkl. Laufwerksbuchstaben eingeben; zum Beispiel:\r\nC:\\MEINPROG";
const char DriveMessage[] = "Das ausgewählte Laufwerk existiert nicht. Bitte wählen Sie ein anderes aus.";
// The characters are those of ForbiddenDirChars in the same order, spaced by single blanks. The
// backslash is missing because it separates the names of a path.
const char NewerDirCharsMessage[] =
    "Der Verzeichnisname darf keines der folgenden Zeichen enthalten: \r\n\r\n/ : * ? \" < > |";
const char OlderDirCharsMessage[] =
    "Der Verzeichnisname darf keines der folgenden Zeichen enthalten: \r\n\r\n/ : * ? \" < > | , ( ) [ ]";
const char EmptyGroupMessage[] = "Sie müssen einen Programmgruppennamen eingeben.";
const char NewerGroupCharsMessage[] =
    "Der Programmgruppenname darf keines der folgenden Zeichen enthalten: \r\n\r\n/ : * ? \" < > | ,";
// Unlike the newer list this one starts with the backslash, so the older shell takes no nested
// groups.
const char OlderGroupCharsMessage[] =
    "Der Programmgruppenname darf keines der folgenden Zeichen enthalten: \r\n\r\n\\ / : * ? \" < > | ,";

const char RootMessage[] =
    "Setup kann nicht direkt in das Stammverzeichnis eines Laufwerks installieren. Bitte geben Sie ein "
    "Verzeichnis an; zum Beispiel:\r\nC:\\MEINPROG";

// 10 GiB, more than any 32-bit space requirement, so the space question cannot come up in tests
// about something else.
constexpr uint64_t Plenty = 10ull << 30;

// Blanks in the input are dropped before the joining, so "a  b" does not end up with a wider gap.
// Three characters give five: "/:*" becomes "/ : *".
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
  // Where char is signed these bytes are negative, and a plain comparison with the blank would
  // take them for control characters.
  EXPECT_EQ(TrimBlanksAndControls("\xE4x\xA0"), "\xE4x\xA0");  // bytes above 127 are kept
}

TEST(CheckDirectory, AcceptsAFreshDirectoryAndWritesTheTrimmedTextBack) {
  RecordingHost host;
  host.drives['C'] = Plenty;
  std::string dir = "  C:\\Programme\\Demo\t";
  // The arguments after the text are: newer shell, bytes needed, and whether to leave out the
  // question about an existing directory.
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
    // The added blank shows that the trimmed text is written back even when the check fails.
    std::string dir = std::string(" ") + text;
    EXPECT_FALSE(CheckDirectoryText(dir, true, 0, false, host)) << text;
    EXPECT_EQ(dir, text);  // trimmed, nothing else
    EXPECT_EQ(host.errors, std::vector<std::string>{UncMessage}) << text;
    // The refusal must come before the drive is asked.
    EXPECT_TRUE(host.driveQueries.empty());
  }
}

// "C:/APP" gets the message about the full path, not the one about forbidden characters, so the
// form of the path is tested first.
TEST(CheckDirectory, NeedsDriveColonBackslashAndOneMoreCharacter) {
  for (const char* text : {"C:", "", "C:APP", "CC\\APP", "C:/APP", "APP", "\\APP\\X"}) {
    RecordingHost host;
    host.drives['C'] = Plenty;
    std::string dir = text;
    EXPECT_FALSE(CheckDirectoryText(dir, true, 0, false, host)) << text;
    EXPECT_EQ(host.errors, std::vector<std::string>{FullPathMessage}) << text;
  }
}

// The text may hold several backslashes after the colon and still gets this message, so the root
// test has to run before the one for two backslashes. It also runs before the drive test, as d: is
// not in the table.
TEST(CheckDirectory, DriveRootGetsTheRootMessage) {
  for (const char* text : {"C:\\", "c:\\", " C:\\\\\\\\ ", "d:\\\\"}) {
    RecordingHost host;
    host.drives['C'] = Plenty;
    std::string dir = text;
    EXPECT_FALSE(CheckDirectoryText(dir, true, 0, false, host)) << text;
    EXPECT_EQ(host.errors, std::vector<std::string>{RootMessage}) << text;
  }
}

TEST(CheckDirectory, LengthLimitOfTheEdit) {
  // 3 + 252 = 255 characters, exactly the limit.
  const std::string longest = "C:\\" + std::string(252, 'a');
  RecordingHost host;
  host.drives['C'] = Plenty;
  std::string dir = "  " + longest + "  ";  // the blanks around do not count
  EXPECT_TRUE(CheckDirectoryText(dir, true, 0, false, host));
  EXPECT_TRUE(host.Silent());

  // The lengths are 256, one too many, and 4091, far beyond the limit.
  for (const std::string& text : {longest + "b", "C:\\" + std::string(4088, 'a')}) {
    RecordingHost refused;
    refused.drives['C'] = Plenty;
    dir = text;
    EXPECT_FALSE(CheckDirectoryText(dir, true, 0, false, refused));
    EXPECT_EQ(refused.errors, std::vector<std::string>{"Der Verzeichnisname darf höchstens 255 Zeichen lang sein."});
    EXPECT_EQ(dir, text);  // nothing cut behind the user's back
    EXPECT_TRUE(refused.driveQueries.empty());
  }
}

TEST(CheckDirectory, PathTricksAreRefusedNamingTheName) {
  const std::string dots = "Der Verzeichnisname darf die Namen \".\" und \"..\" nicht enthalten.";
  // The message ends with the offending name alone, not with the whole path.
  const auto trailing = [](const char* name) {
    return std::string("Ein Name im Verzeichnisnamen darf nicht mit einem Punkt oder einem Leerzeichen enden: "
                       "\r\n\r\n\"") + name + "\"";
  };
  // The name is quoted in the case it was typed in, although the comparison ignores case.
  const auto device = [](const char* name) {
    return std::string("Der Verzeichnisname darf keinen Gerätenamen wie CON, PRN, AUX, NUL, COM1 bis COM9 oder LPT1 "
                       "bis LPT9 enthalten: \r\n\r\n\"") + name + "\"";
  };
  struct Case {
    const char* dir;
    std::string message;
  };
  // Each name between backslashes is judged, not just the last. "." and ".." have their own
  // message although they end in a dot, while "..." counts as a name with a trailing dot. A device
  // name is recognised by the part before the dot, without trailing blanks: "Aux .log" gives
  // "Aux".
  const Case cases[] = {
      {"C:\\.", dots},
      {"C:\\..", dots},
      {"C:\\a\\..\\b", dots},
      {"C:\\a\\.\\", dots},
      {"C:\\Programme\\Test.", trailing("Test.")},
      {"C:\\Programme \\Test", trailing("Programme ")},
      {"C:\\a\\...", trailing("...")},
      {"C:\\con", device("con")},
      {"C:\\nul\\x", device("nul")},
      {"C:\\lpt1.txt", device("lpt1.txt")},
      {"C:\\Daten\\COM9", device("COM9")},
      {"C:\\Aux .log", device("Aux .log")},
  };
  for (const Case& c : cases) {
    RecordingHost host;
    host.drives['C'] = Plenty;
    std::string dir = c.dir;
    EXPECT_FALSE(CheckDirectoryText(dir, true, 0, false, host)) << c.dir;
    EXPECT_EQ(host.errors, std::vector<std::string>{c.message}) << c.dir;
    // A refused name must not lead to any drive access.
    EXPECT_TRUE(host.driveQueries.empty()) << c.dir;
  }
  // Names that only resemble them are fine.
  for (const char* text : {"C:\\.config", "C:\\a.b\\c", "C:\\console", "C:\\COM10", "C:\\LPT0", "C:\\nul2\\x",
                           "C:\\Programme\\Test\\", "C:\\a b"}) {
    RecordingHost host;
    host.drives['C'] = Plenty;
    std::string dir = text;
    EXPECT_TRUE(CheckDirectoryText(dir, true, 0, false, host)) << text;
    EXPECT_TRUE(host.Silent()) << text;
  }
}

// The first three characters are left out of the search, or the colon of "C:\" would refuse every
// path.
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
    // Typed as d, asked as D: only the query uses the upper-case letter.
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
  // Each first character is no letter from A to Z; "@" is the one just before "A". Drive "1"
  // exists in the table, so the refusal must come from the letter test and not from the lookup.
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
  // The query must carry the text without its final backslash, the same form that the question
  // shows and the caller gets back.
  EXPECT_EQ(host.directoryQueries, std::vector<std::string>{"C:\\Demo"});
  ASSERT_EQ(host.questions.size(), 1u);
  EXPECT_EQ(host.questions[0].caption, "Verzeichnis existiert bereits");
  EXPECT_EQ(host.questions[0].text,
            "Das Verzeichnis C:\\Demo existiert bereits.\r\n\r\nMöchten Sie dennoch in dieses Verzeichnis "
            "installieren?");
  EXPECT_TRUE(host.questions[0].yesIsDefault);
}

// No at this question refuses the directory, so the user can choose another one.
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
  // With the warning off, the directory is not even looked up.
  EXPECT_TRUE(host.directoryQueries.empty());
}

TEST(CheckDirectory, NotEnoughSpaceAsksWithNoAsDefault) {
  RecordingHost host;
  // Both figures are rounded down to whole KB: 2047 / 1024 gives 1, and 10245 / 1024 gives 10.
  host.drives['C'] = 2047;  // 1 KB
  std::string dir = "C:\\Demo";
  EXPECT_FALSE(CheckDirectoryText(dir, true, 10 * 1024 + 5, false, host));
  ASSERT_EQ(host.questions.size(), 1u);
  EXPECT_EQ(host.questions[0].caption, "Nicht genügend Plattenspeicher");
  EXPECT_EQ(host.questions[0].text,
            "Setup benötigt mindestens 10 KB freien Festplattenspeicher zur Installation, das ausgewählte "
            "Laufwerk hat nur 1 KB verfügbar.\r\n\r\nMöchten Sie dennoch fortfahren?");
  EXPECT_FALSE(host.questions[0].yesIsDefault);
  // The missing answer counts as No, so the check stops here and never gets to the exists test.
  EXPECT_TRUE(host.directoryQueries.empty());
}

TEST(CheckDirectory, NotEnoughSpaceAnsweredYesGoesOnToTheExistsQuestion) {
  RecordingHost host;
  host.drives['C'] = 0;
  host.directories = {"C:\\Demo"};
  // The answers are used in order: the first for the space question, the second for the existing
  // directory.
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
    // Cut to 32 bits, 5 GiB would become 1 GiB, less than the 3 GiB needed, and a question would
    // appear.
    host.drives['C'] = 5ull << 30;
    std::string dir = "C:\\Demo";
    EXPECT_TRUE(CheckDirectoryText(dir, true, 3u << 30, false, host));
    EXPECT_TRUE(host.Silent());
  }
  {
    // 4 GiB - 1 needed, 3 GiB free.
    RecordingHost host;
    // Read as signed, 0xFFFFFFFF would be -1 and would always seem to fit. Printed in KB it is
    // 4294967295 / 1024 = 4194303.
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

// The second argument says that no icons are wanted. The name is then neither judged nor changed;
// even its outer blanks stay.
TEST(CheckGroup, NoIconsTickedSkipsEverything) {
  RecordingHost host;
  std::string group = "  \\\\bad:name ";
  EXPECT_TRUE(CheckGroupText(group, true, true, host));
  EXPECT_EQ(group, "  \\\\bad:name ");
  EXPECT_TRUE(host.Silent());
}

// The outer blanks go first, then the backslashes at both ends, and the double one inside shrinks
// to one. That leaves "Tools\Extra", a group within a group.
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

// Four, three and two backslashes in a row. In a directory a doubled backslash is refused; in a
// group name it is merely tidied.
TEST(CheckGroup, RunsOfBackslashesCollapse) {
  RecordingHost host;
  std::string group = "A\\\\\\\\B\\\\\\C\\\\";
  EXPECT_TRUE(CheckGroupText(group, false, true, host));
  EXPECT_EQ(group, "A\\B\\C");
}

// Blanks, controls and backslashes alone leave nothing, so emptiness has to be tested after the
// tidying. The caller gets the empty text back.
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
    // The first check may have rewritten group, so the second starts from the original text again.
    group = text;
    EXPECT_FALSE(CheckGroupText(group, false, false, older)) << text;
    EXPECT_EQ(older.errors, std::vector<std::string>{OlderGroupCharsMessage}) << text;
  }
  RecordingHost host;
  std::string group = "Demo (Version 2) [alt]";
  EXPECT_TRUE(CheckGroupText(group, false, false, host));  // brackets are fine in groups
}

TEST(CheckGroup, LengthLimitOfTheEdit) {
  RecordingHost host;
  // 63 characters is the longest name accepted; the loop below tries 64 and 2000.
  std::string group = std::string(63, 'g');
  EXPECT_TRUE(CheckGroupText(group, false, true, host));
  EXPECT_TRUE(host.Silent());
  for (const std::string& text : {std::string(64, 'g'), std::string(2000, 'g')}) {
    RecordingHost refused;
    group = text;
    EXPECT_FALSE(CheckGroupText(group, false, true, refused));
    EXPECT_EQ(refused.errors, std::vector<std::string>{"Der Programmgruppenname darf höchstens 63 Zeichen lang sein."});
    // A name that is too long is refused whole, never shortened to fit.
    EXPECT_EQ(group, text);
  }
}

TEST(CheckGroup, PathTricksAreRefused) {
  const std::string dots = "Der Programmgruppenname darf die Namen \".\" und \"..\" nicht enthalten.";
  struct Case {
    const char* group;
    std::string message;
  };
  // The same rules as for directories, with the group's own wording. The blank in "Tools \x"
  // stands inside the text, where trimming the ends does not reach it, so it has to be refused.
  const Case cases[] = {
      {"..\\..\\..\\Windows", dots},
      {".", dots},
      {"..", dots},
      {"Tools\\.\\x", dots},
      {"Hello.", "Ein Name im Programmgruppennamen darf nicht mit einem Punkt oder einem Leerzeichen enden: \r\n\r\n\"Hello.\""},
      {"Tools \\x", "Ein Name im Programmgruppennamen darf nicht mit einem Punkt oder einem Leerzeichen enden: \r\n\r\n\"Tools \""},
      {"Tools\\PRN", "Der Programmgruppenname darf keinen Gerätenamen wie CON, PRN, AUX, NUL, COM1 bis COM9 oder LPT1 bis "
                      "LPT9 enthalten: \r\n\r\n\"PRN\""},
  };
  for (const Case& c : cases) {
    RecordingHost host;
    std::string group = c.group;
    EXPECT_FALSE(CheckGroupText(group, false, true, host)) << c.group;
    EXPECT_EQ(host.errors, std::vector<std::string>{c.message}) << c.group;
  }
}

TEST(UnusableCharText, NamesCodePointAndPosition) {
  // The first argument selects the group's wording, the last is the position as shown to the user.
  // The code point is padded to four hex digits, so 0x3A9 prints as U+03A9, while 0x1F600 keeps
  // its five.
  EXPECT_EQ(UnusableCharText(false, 0x3A9, 4),
            "Das Zeichen U+03A9 an Stelle 4 des Verzeichnisnamens kann Setup nicht verwenden. Bitte ersetzen Sie es.");
  EXPECT_EQ(UnusableCharText(true, 0x1F600, 1),
            "Das Zeichen U+1F600 an Stelle 1 des Programmgruppennamens kann Setup nicht verwenden. Bitte ersetzen Sie "
            "es.");
}

}  // namespace
