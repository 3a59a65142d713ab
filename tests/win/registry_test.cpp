/*
 * Checks the registry helpers against real keys: reading strings by type, finding values and
 * deleting a key with everything below it. The fixture creates one root key below
 * HKEY_CURRENT_USER before each of its tests and deletes that tree afterwards, so each starts with
 * an empty key. The last test works without the fixture: it reads HKEY_LOCAL_MACHINE and switches
 * the global ShellIsNew by hand.
 */
#include "common/registry.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/winplatform.h"

namespace {

// A key of its own below HKCU, removed with everything under it afterwards.
class RegistryTest : public ::testing::Test {
protected:
  // CreateSubKey and KeyExists put this before their paths, while DeleteRegKeyTree gets names
  // relative to key_.
  static constexpr const char* Root = "Software\\OmbrelSysTest";
  void SetUp() override { ASSERT_EQ(key_.Create(HKEY_CURRENT_USER, Root, KEY_ALL_ACCESS), ERROR_SUCCESS); }
  void TearDown() override {
    // Closed first, because a deleted key lingers until its last handle is closed.
    key_.Close();
    RegDeleteTreeA(HKEY_CURRENT_USER, Root);
  }
  // The size is in bytes and includes the terminating null of a string: "abc" takes 4. A failed
  // assertion leaves only this helper, not the test that called it.
  void Set(const char* name, DWORD type, const void* data, DWORD size) {
    ASSERT_EQ(RegSetValueExA(key_.Get(), name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
  }
  // A nested path creates the levels between too; only the deepest key gets a value.
  void CreateSubKey(const std::string& path) {
    TRegKey sub;
    ASSERT_EQ(sub.Create(HKEY_CURRENT_USER, std::string(Root) + "\\" + path, KEY_ALL_ACCESS), ERROR_SUCCESS);
    RegSetValueExA(sub.Get(), "v", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2);
  }
  bool KeyExists(const std::string& path) {
    TRegKey probe;
    return probe.Open(HKEY_CURRENT_USER, std::string(Root) + "\\" + path, KEY_READ) == ERROR_SUCCESS;
  }
  TRegKey key_;
};

TEST_F(RegistryTest, ReadRegStringByType) {
  const DWORD number = 5;
  // Long enough that a read cut off at a small fixed buffer would show.
  const std::string longText(1000, 'L');
  Set("sz", REG_SZ, "abc", 4);
  Set("expand", REG_EXPAND_SZ, "%WINDIR%\\x", 11);
  // "empty" stores just the terminating null and "nothing" no bytes at all; both must read as an
  // empty string.
  Set("empty", REG_SZ, "", 1);
  Set("nothing", REG_SZ, "", 0);
  Set("long", REG_SZ, longText.c_str(), DWORD(longText.size() + 1));
  Set("dword", REG_DWORD, &number, 4);
  Set("binary", REG_BINARY, "ab", 2);
  // Five bytes: the four written out and the literal's own null, which ends the list.
  Set("multi", REG_MULTI_SZ, "a\0b\0", 5);

  struct Case {
    const char* name;
    bool result;
    std::string text;  // "untouched" when the text must keep its previous value
  };
  const Case cases[] = {
      {"sz", true, "abc"},        {"expand", true, "%WINDIR%\\x"},  // returned unexpanded
      {"empty", true, ""},        {"nothing", true, ""},
      {"long", true, longText},   {"dword", false, "untouched"},
      {"binary", false, "untouched"}, {"multi", false, "untouched"},
      {"missing", false, "untouched"},
  };
  for (const Case& c : cases) {
    // Set anew for each case, so a failed read that still writes to the text is noticed.
    std::string text = "untouched";
    EXPECT_EQ(ReadRegString(key_.Get(), c.name, text), c.result) << c.name;
    EXPECT_EQ(text, c.text) << c.name;
  }
}

TEST_F(RegistryTest, UnnamedValueCountsOnlyWhenTheKeyHasOne) {
  Set("named", REG_SZ, "x", 2);
  EXPECT_TRUE(RegValuePresent(key_.Get(), "named"));
  EXPECT_FALSE(RegValuePresent(key_.Get(), "missing"));
  // The empty name means the key's unnamed value, which a new key doesn't have.
  EXPECT_FALSE(RegValuePresent(key_.Get(), ""));
  Set("", REG_SZ, "default", 8);
  EXPECT_TRUE(RegValuePresent(key_.Get(), ""));
}

TEST_F(RegistryTest, DeleteRegKeyTreeRemovesEverythingBelow) {
  ASSERT_TRUE(PlatformIsNT());  // the branch that deletes sub-keys first
  // "A" has two branches, one of them a level deeper, so the deletion has to descend and handle
  // several sub-keys per level. "Sibling" shows that it stays inside "Tree".
  for (const char* path : {"Tree\\A\\A1\\A11", "Tree\\A\\A2", "Tree\\B", "Tree\\C\\C1", "Sibling"}) CreateSubKey(path);
  EXPECT_TRUE(DeleteRegKeyTree(key_.Get(), "Tree"));
  EXPECT_FALSE(KeyExists("Tree"));
  EXPECT_TRUE(KeyExists("Sibling"));
}

TEST_F(RegistryTest, DeleteRegKeyTreeOfAMissingKeyTouchesNothing) {
  CreateSubKey("Sibling\\Child");
  EXPECT_FALSE(DeleteRegKeyTree(key_.Get(), "Missing"));
  EXPECT_TRUE(KeyExists("Sibling\\Child"));
}

// In registry calls an empty sub-key name means the open key itself, so without the refusal the
// whole root could go.
TEST_F(RegistryTest, DeleteRegKeyTreeRefusesAnEmptyName) {
  CreateSubKey("Sibling\\Child");
  EXPECT_FALSE(DeleteRegKeyTree(key_.Get(), ""));
  EXPECT_TRUE(KeyExists("Sibling\\Child"));
}

TEST(CurrentVersionStrings, ReadOnlyOnTheNewerShell) {
  TRegKey key;
  std::string expected;
  ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", KEY_READ), ERROR_SUCCESS);
  ASSERT_TRUE(ReadRegString(key.Get(), "ProgramFilesDir", expected));

  // The assertions that can end the test come before this change; the expectations after it don't,
  // so the old value is always put back.
  const bool saved = ShellIsNew;
  ShellIsNew = true;
  EXPECT_EQ(ProgramFilesPath(), expected);
  EXPECT_EQ(CommonFilesPath(), expected + "\\Common Files");
  EXPECT_EQ(CurrentVersionString("NoSuchValue"), "");
  ShellIsNew = false;
  EXPECT_EQ(ProgramFilesPath(), "");
  ShellIsNew = saved;
}

}  // namespace
