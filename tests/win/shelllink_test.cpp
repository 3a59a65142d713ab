// Shortcut files written by CreateShellLink, read back through the shell's own link object: every
// property given arrives, the optional ones left empty are not set, and a name that does not fit
// the system's path length is refused before anything is written, and one that cannot be saved is
// an error.
#include "system/shelllink.h"

#include <gtest/gtest.h>

#include <objbase.h>

#include <functional>
#include <thread>

#include "common/errors.h"
#include "tests/e2e/linkreader.h"
#include "tests/win/win_testutil.h"

namespace {

bool FolderHoldsNothing(const std::string& folder) {
  WIN32_FIND_DATAA entry;
  const HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return true;
  bool empty = true;
  do {
    const std::string name = entry.cFileName;
    if (name != "." && name != "..") empty = false;
  } while (FindNextFileA(find, &entry));
  FindClose(find);
  return empty;
}

class ShellLinkTest : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    WriteTextFile(target_, "MZ");
  }
  void TearDown() override { CoUninitialize(); }

  TScratchDir scratch_;
  const std::string target_ = scratch_ / "programm.exe";
};

TEST_F(ShellLinkTest, PropertiesReadBackAsGivenAndUnsetOnesStayUnset) {
  struct Case {
    const char* name;  // link file name in the scratch folder
    const char* description;
    const char* arguments;
    const char* workingDirectory;
    const char* iconFile;
    int32_t iconIndex;
    bool minimized;
  };
  const std::string work = scratch_ / "Arbeit";
  const std::string icons = scratch_ / "symbole.dll";
  const Case cases[] = {
      {"Alles.lnk", "Alles", "/a \"b c\" -d", work.c_str(), icons.c_str(), 3, true},
      {"Nichts.lnk", "Nichts", "", "", "", 7, false},
      {"Nur Arbeitsordner.lnk", "Nur Arbeitsordner", "-x", work.c_str(), "", 0, false},
      {"Größe über Symbol.lnk", "Größe über Symbol", "", "", icons.c_str(), 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = scratch_ / c.name;
    CreateShellLink(file, c.description, target_, c.arguments, c.workingDirectory, c.iconFile, c.iconIndex,
                    c.minimized);
    const std::optional<e2e::LinkProperties> link = e2e::ReadShellLink(file);
    ASSERT_TRUE(link.has_value()) << "no link written";
    EXPECT_EQ(target_, link->Path);
    EXPECT_EQ(c.arguments, link->Arguments);
    EXPECT_EQ(c.workingDirectory, link->WorkingDirectory);
    EXPECT_EQ(c.iconFile, link->IconFile);
    EXPECT_EQ(*c.iconFile ? c.iconIndex : 0, link->IconIndex);
    EXPECT_EQ(c.minimized ? SW_SHOWMINNOACTIVE : SW_SHOWNORMAL, link->ShowCmd);
    EXPECT_EQ(c.description, link->Description);
  }
}

// 259 characters and the terminator fill the name buffer; one more is refused, naming the file.
TEST_F(ShellLinkTest, NameLengthUpToTheSystemsPathLimit) {
  const std::string folder = scratch_ / "Lang";
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  const auto nameOfLength = [&](size_t length) {
    return folder + "\\" + std::string(length - folder.size() - 1 - 4, 'n') + ".lnk";
  };
  const std::string longest = nameOfLength(259);
  ASSERT_EQ(259u, longest.size());
  CreateShellLink(longest, "n", target_, "", "", "", 0, false);
  ASSERT_TRUE(e2e::ReadShellLink(longest).has_value());
  ASSERT_TRUE(DeleteFileA(longest.c_str()));

  const std::string tooLong = nameOfLength(260);
  EXPECT_EQ("Der Name der Verknüpfung \"" + tooLong + "\" ist zu lang",
            MessageOf([&] { CreateShellLink(tooLong, "n", target_, "", "", "", 0, false); }));
  EXPECT_TRUE(FolderHoldsNothing(folder));
}

// A link that cannot be saved (here: its folder does not exist) is an error naming it, not a
// silent success.
TEST_F(ShellLinkTest, ALinkThatCannotBeSavedIsAnError) {
  const std::string file = scratch_ / "Fehlt\\link.lnk";
  const std::string message = MessageOf([&] { CreateShellLink(file, "link", target_, "", "", "", 0, false); });
  EXPECT_TRUE(message.starts_with("Die Verknüpfung \"" + file + "\" konnte nicht gespeichert werden (0x")) << message;
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(file.c_str()));
}

// A thread that has not initialised COM gets no link object.
TEST_F(ShellLinkTest, WithoutComOnTheThreadNoLinkObject) {
  const std::string file = scratch_ / "ohne.lnk";
  std::string message;
  std::thread([&] { message = MessageOf([&] { CreateShellLink(file, "ohne", target_, "", "", "", 0, false); }); })
      .join();
  EXPECT_EQ("CoCreateInstance fehlgeschlagen", message);
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(file.c_str()));
}

}  // namespace
