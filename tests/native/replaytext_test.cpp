/*
 * Pins down the helpers for replaying an uninstall log by comparing their results with literal
 * values. The list test follows one list through growing, shrinking and clearing, so its steps
 * depend on each other. The other tests call functions that take text or bytes and return a value:
 * path pieces, shared file counts in their registry forms, Program Manager commands and the text
 * of a question.
 */
#include <gtest/gtest.h>

#include "uninstlog/replaytext.h"
#include "uninstlog/simplestringlist.h"

namespace {

TEST(SimpleStringList, GrowsByEightAndAddsOnlyUnseenEntries) {
  TSimpleStringList list;
  for (int i = 0; i < 9; ++i) list.Add("d" + std::to_string(i));
  EXPECT_EQ(list.Count(), 9);
  // The ninth entry no longer fits into the first eight places, so the capacity goes from 8 to 16.
  EXPECT_EQ(list.Capacity(), 16);
  list.AddUnique("d3");
  list.AddUnique("D3");  // case matters
  EXPECT_EQ(list.Count(), 10);
  EXPECT_EQ(list[9], "D3");

  // A capacity below the count cuts entries off the end: of ten, "d0" to "d3" remain.
  list.SetCapacity(4);
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(list[3], "d3");
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Capacity(), 0);
  list.AddUnique("x");
  EXPECT_EQ(list[0], "x");
}

TEST(ReplayText, PathPieces) {
  // A root keeps its backslash, since "C:" alone would mean the current directory of that drive.
  const std::pair<const char*, const char*> directories[] = {
      {"C:\\App\\f.txt", "C:\\App"}, {"C:\\f.txt", "C:\\"}, {"C:\\App\\Sub", "C:\\App"},
      {"\\\\srv\\share\\x", "\\\\srv\\share"}, {"C:f.txt", "C:"}, {"f.txt", ""}};
  for (const auto& [path, directory] : directories) EXPECT_EQ(DirectoryOf(path), directory) << path;

  EXPECT_TRUE(IsBelowDir("C:\\A\\B", "C:\\A"));
  // A common prefix is not enough; a backslash must follow it. The directory is not below itself,
  // and case counts.
  EXPECT_FALSE(IsBelowDir("C:\\AB", "C:\\A"));
  EXPECT_FALSE(IsBelowDir("C:\\A", "C:\\A"));
  EXPECT_FALSE(IsBelowDir("c:\\a\\b", "C:\\A"));

  // The extension is matched in either case and only at the end of the path.
  EXPECT_EQ(HelpCompanions("C:\\X\\app.hlp"), (std::vector<std::string>{"C:\\X\\app.GID", "C:\\X\\app.FTS"}));
  EXPECT_EQ(HelpCompanions("C:\\X\\A.HLP"), (std::vector<std::string>{"C:\\X\\A.GID", "C:\\X\\A.FTS"}));
  EXPECT_TRUE(HelpCompanions("C:\\X.HLP\\app").empty());
  EXPECT_TRUE(HelpCompanions("C:\\X\\app.hlpx").empty());
  EXPECT_TRUE(HelpCompanions("C:\\X\\app.txt").empty());
}

TEST(ReplayText, SharedCountsKeepTheirTypeOrFallBackToTwo) {
  struct Case {
    uint32_t type;
    std::string data;
    bool readOk;
    int64_t value;
    // Data that cannot be used gives 2 and also changes the type to a DWORD, so the count is not
    // written back in its old form.
    uint32_t writtenAs;
  };
  const Case cases[] = {
      {CountTypeText, "5", true, 5, CountTypeText},
      {CountTypeText, "-1", true, -1, CountTypeText},
      {CountTypeText, "abc", true, 2, CountTypeDword},
      {CountTypeText, "", true, 2, CountTypeDword},
      {CountTypeText, "5 ", true, 2, CountTypeDword},
      {CountTypeText, "99999999999", true, 2, CountTypeDword},
      {CountTypeBinary, std::string("\x03", 1), true, 3, CountTypeBinary},
      {CountTypeBinary, std::string("\x01\x01\0\0", 4), true, 257, CountTypeBinary},
      {CountTypeBinary, std::string("\x01\0\0\0\0", 5), true, 2, CountTypeDword},
      {CountTypeBinary, "", true, 2, CountTypeDword},
      {CountTypeDword, std::string("\x07\0\0\0", 4), true, 7, CountTypeDword},
      {CountTypeDword, std::string("\x07\0", 2), true, 2, CountTypeDword},
      {2 /* expandable text */, "4", true, 2, CountTypeDword},
      {CountTypeDword, std::string("\x07\0\0\0", 4), false, 2, CountTypeDword},
  };
  for (const Case& c : cases) {
    const SharedCount count = DecodeSharedCount(c.type, c.data, c.readOk);
    EXPECT_EQ(count.Value, c.value) << c.type << " '" << c.data << "'";
    EXPECT_EQ(count.Type, c.writtenAs) << c.type << " '" << c.data << "'";
  }
  // Text is written with its closing zero, hence two bytes for "4". The binary form is
  // little-endian: 258 is 0102h, so 02 01 00 00.
  EXPECT_EQ(EncodeSharedCount({4, CountTypeText}), std::string("4\0", 2));
  EXPECT_EQ(EncodeSharedCount({258, CountTypeBinary}), std::string("\x02\x01\0\0", 4));
  EXPECT_EQ(EncodeSharedCount({1, CountTypeDword}), std::string("\x01\0\0\0", 4));
  EXPECT_EQ(ParseInteger("+12"), 12);
  EXPECT_EQ(ParseInteger("+-12"), std::nullopt);
}

TEST(ReplayText, ProgmanCommandsAndGroupDescriptions) {
  EXPECT_EQ(ProgmanDeleteItemCommand("My App", "Readme"),
            "[ShowGroup(\"My App\",5)][DeleteItem(\"Readme\")]");
  EXPECT_EQ(ProgmanDeleteGroupCommand("My App"), "[DeleteGroup(\"My App\")]");

  // The field after the second comma decides: 0 is empty, 10 or nothing is not. Without that comma
  // there is no answer.
  const std::pair<const char*, std::optional<bool>> descriptions[] = {
      {"\"My App\",C:\\WIN\\MYAPP.GRP,0,0,0,0,0,0\r\n", true},
      {"\"My App\",C:\\WIN\\MYAPP.GRP,3,1\r\n\"Item\",...", false},
      {"\"My App\",C:\\WIN\\MYAPP.GRP,10", false},
      {"\"My App\",C:\\WIN\\MYAPP.GRP,", false},
      {"\"My App\",C:\\WIN\\MYAPP.GRP", std::nullopt},
      {"\"My App", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, empty] : descriptions) EXPECT_EQ(ProgmanGroupIsEmpty(text), empty) << text;
}

TEST(ReplayText, QuestionIsInTheWindowsCodePage) {
  const std::string question = SharedFileQuestion("C:\\WIN\\SYSTEM\\X.DLL");
  // F6h is the single byte for ö in code page 1252; UTF-8 would have two bytes here.
  EXPECT_NE(question.find("ben\xF6tigt"), std::string::npos);
  EXPECT_NE(question.find("?\r\n\r\nC:\\WIN\\SYSTEM\\X.DLL\r\n\r\nWenn"), std::string::npos);
}

}  // namespace
