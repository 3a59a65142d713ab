// Paths whose names the code page cannot hold, made usable for the code-page functions: as they
// are when they fit, else through the system's short names; and the message when neither works.
#include "common/widepath.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "common/pathtext.h"
#include "common/sysdirs.h"
#include "controls/currentdir.h"
#include "tests/win/win_testutil.h"

namespace {

// A folder with a name outside the code page inside a scratch folder, removed at the end.
class ForeignFolder : public testing::Test {
protected:
  void SetUp() override {
    folder_ = WidePath(scratch_.Path()) + L"\\\u03A9mega \u4E2D\u6587";
    ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr));
  }
  void TearDown() override { RemoveDirectoryW(folder_.c_str()); }

  // Whether the code-page path names the foreign folder.
  testing::AssertionResult NamesTheFolder(const std::string& path) const {
    wchar_t longName[MAX_PATH];
    const DWORD n = GetLongPathNameW(WidePath(StripBackslash(path)).c_str(), longName, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return testing::AssertionFailure() << path << " does not exist";
    if (CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, longName, static_cast<int>(n), folder_.c_str(),
                       static_cast<int>(folder_.size())) != CSTR_EQUAL)
      return testing::AssertionFailure() << path << " names " << ShownPath(longName);
    return testing::AssertionSuccess();
  }

  TScratchDir scratch_;
  std::wstring folder_;
};

TEST(CodePagePath, KeepsPathsThatFitAsTheyAre) {
  for (const std::string path : {"C:\\Programme\\M\xFCller & S\xF6hne", "C:\\gibt\\es\\nicht", "C:\\", ""})
    EXPECT_EQ(path, CodePagePath(WidePath(path)));
}

TEST_F(ForeignFolder, AnExistingFolderIsReachedByItsShortName) {
  const std::string path = CodePagePath(folder_);
  EXPECT_TRUE(NamesTheFolder(path));
  EXPECT_TRUE(IsDirectory(path));
}

TEST_F(ForeignFolder, ANameBelowItThatFitsIsKeptAfterTheShortName) {
  const std::string path = CodePagePath(folder_ + L"\\neu\\datei.txt");
  ASSERT_TRUE(path.ends_with("\\neu\\datei.txt")) << path;
  EXPECT_TRUE(NamesTheFolder(path.substr(0, path.size() - 14)));
}

TEST_F(ForeignFolder, WithoutAShortNameTheMessageShowsThePath) {
  const std::wstring missing = folder_ + L"\\\u0141ukasz";
  std::string unused;
  EXPECT_FALSE(TryCodePagePath(missing, unused));
  const std::string shown = scratch_.Path() + "\\?mega ??\\?ukasz";
  EXPECT_EQ(MessageOf([&] { CodePagePath(missing); }), NoShortNameText(shown));
  EXPECT_NE(std::string::npos, NoShortNameText(shown).find("\"" + shown + "\""));
}

TEST_F(ForeignFolder, TheTemporaryFolderAndTheCurrentDirectoryAreReachable) {
  {
    const TEnvOverride restored("TMP", "");
    ASSERT_TRUE(SetEnvironmentVariableW(L"TMP", folder_.c_str()));
    const std::string temp = TempDirPath();
    EXPECT_TRUE(temp.ends_with("\\")) << temp;
    EXPECT_TRUE(NamesTheFolder(temp));
  }
  const std::string saved = CurrentDirectory();
  ASSERT_TRUE(SetCurrentDirectoryW(folder_.c_str()));
  const std::string current = CurrentDirectory();
  SetCurrentDirectoryA(saved.c_str());
  EXPECT_TRUE(NamesTheFolder(current));
}

}  // namespace
