/*
 * Exercises the file helpers on real files in scratch directories and on the machine's registry
 * and WININIT.INI, then checks the state they leave behind. Restart replacements are tested in two
 * steps: the scheduled entries are compared first, then e2e::CarryOutRestartTasks performs them
 * and the files are checked. The Windows 95 route needs a different platform answer from the NT
 * one, so it runs in a child process started by the last test and is skipped elsewhere.
 */
#include "system/fileutil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/errors.h"
#include "common/random.h"
#include "common/registry.h"
#include "common/pathtext.h"
#include "common/sysdirs.h"
#include "common/winplatform.h"
#include "system/namecode.h"
#include "tests/e2e/driver.h"
#include "tests/win/win_testutil.h"

namespace {

TEST(MakeUniqueName, SkipsTakenFileAndDirectoryNames) {
  TScratchDir scratch;
  SeedRandom(1234);
  // Draws the number that MakeUniqueName will draw after the same seed. The search tries start + 1
  // first: with that name taken by a file and start + 2 by a directory, start + 3 is the first
  // free one.
  const uint32_t start = RandomBelow(NameCodeCount);
  auto nameOf = [&](uint32_t i) { return scratch / ("ob-" + NameCode(i) + ".tmp"); };
  WriteTextFile(nameOf(start + 1), "taken");
  CreateDirectoryA(nameOf(start + 2).c_str(), nullptr);

  // Seeding again rewinds the generator, as the draw above has already moved it on.
  SeedRandom(1234);
  const std::string name = MakeUniqueName(scratch.Path(), ".tmp");
  EXPECT_EQ(name, nameOf(start + 3));
  EXPECT_FALSE(PathExists(name));  // nothing is created
}

// The file the installation writes is renamed through its open handle: into a name in the user's
// code page, but never over a file that is there.
TEST(RenameOpenFile, RenamesTheOpenFileButReplacesNothing) {
  TScratchDir scratch;
  // The literal is split because the "e" would otherwise be read as another digit of the hex
  // escape before it.
  const std::string target = scratch / "Gr\xFC\xDF" "e.txt", taken = scratch / "taken.txt";
  WriteTextFile(taken, "keep me");
  BinaryFile file;
  const std::string temp = CreateUniqueFile(scratch.Path(), ".tmp", file);
  file.WriteExact("new", 3);

  DWORD error = 0;
  // A refused rename must leave the handle usable, since the second attempt goes through the same
  // one.
  EXPECT_FALSE(RenameOpenFile(file.Handle(), taken, error));
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(ReadTextFile(taken), "keep me");

  ASSERT_TRUE(RenameOpenFile(file.Handle(), target, error)) << error;
  file.Close();
  EXPECT_FALSE(PathExists(temp));
  EXPECT_EQ(ReadTextFile(target), "new");
}

class DeletePathTreeTest : public ::testing::Test {
protected:
  // root\a.tmp, root\b.TMP, root\keep.txt (read-only), root\sub.tmp\inner.txt (read-only),
  // root\sub.tmp\deeper\x (read-only directory holding a read-only file)
  void SetUp() override {
    root_ = scratch_ / "tree";
    // Parents come before their children, as CreateDirectoryA makes one level at a time; the empty
    // string is the root itself.
    for (const char* dir : {"", "\\sub.tmp", "\\sub.tmp\\deeper"}) CreateDirectoryA((root_ + dir).c_str(), nullptr);
    for (const char* file : {"\\a.tmp", "\\b.TMP", "\\keep.txt", "\\sub.tmp\\inner.txt", "\\sub.tmp\\deeper\\x"})
      WriteTextFile(root_ + file, "x");
    // Attributes are set last, because a read-only file could no longer be opened for writing.
    for (const char* readOnly : {"\\keep.txt", "\\sub.tmp\\inner.txt", "\\sub.tmp\\deeper\\x", "\\sub.tmp\\deeper"})
      SetFileAttributesA((root_ + readOnly).c_str(), FILE_ATTRIBUTE_READONLY);
  }
  bool Exists(const char* relative) const { return PathExists(root_ + relative); }

  TScratchDir scratch_;
  std::string root_;
};

TEST_F(DeletePathTreeTest, WholeTreeWithReadOnlyEntries) {
  // The flags in order: the path is a directory to be removed itself, files are deleted,
  // subdirectories are included.
  EXPECT_TRUE(DeletePathTree(root_, true, true, true));
  EXPECT_FALSE(PathExists(root_));
}

TEST_F(DeletePathTreeTest, PatternDeletesMatchingFilesAndSubdirectories) {
  // The pattern ignores case, so b.TMP goes too. It selects entries of the top level only: sub.tmp
  // matches and goes with its whole contents, though inner.txt does not match.
  EXPECT_TRUE(DeletePathTree(root_ + "\\*.tmp", false, true, true));
  EXPECT_FALSE(Exists("\\a.tmp"));
  EXPECT_FALSE(Exists("\\b.TMP"));
  EXPECT_FALSE(Exists("\\sub.tmp"));
  EXPECT_TRUE(Exists("\\keep.txt"));
}

TEST_F(DeletePathTreeTest, WithoutSubdirectoriesTheDirectoryCannotGo) {
  // A failure does not stop the work: a.tmp is deleted although the remaining sub.tmp keeps the
  // root from being removed.
  EXPECT_FALSE(DeletePathTree(root_, true, true, false));
  EXPECT_FALSE(Exists("\\a.tmp"));
  EXPECT_TRUE(Exists("\\sub.tmp\\inner.txt"));
}

TEST_F(DeletePathTreeTest, OnlyAnEmptyDirectoryWithoutDeletingFiles) {
  // With files left alone the root is not empty, so its removal fails and nothing changes; an
  // empty directory passes with the same flags.
  EXPECT_FALSE(DeletePathTree(root_, true, false, false));
  EXPECT_TRUE(Exists("\\a.tmp"));
  const std::string empty = scratch_ / "empty";
  CreateDirectoryA(empty.c_str(), nullptr);
  EXPECT_TRUE(DeletePathTree(empty, true, false, false));
  EXPECT_FALSE(PathExists(empty));
}

TEST_F(DeletePathTreeTest, HookRemovesEveryDirectory) {
  struct Calls {
    std::vector<std::string> dirs;
  } calls;
  // The hook does the removal in place of DeletePathTree and reaches its state through param. For
  // "deeper" it returns false without calling RemoveDirectoryA.
  auto hook = [](const std::string& dir, void* param) {
    static_cast<Calls*>(param)->dirs.push_back(dir);
    return dir.find("deeper") == std::string::npos && RemoveDirectoryA(dir.c_str());
  };
  EXPECT_FALSE(DeletePathTree(root_, true, true, true, hook, &calls));  // the hook refuses "deeper"
  // Children are offered before their parents. After the refusal the hook is still called for
  // sub.tmp and the root, whose removal fails because they are not empty.
  EXPECT_EQ(calls.dirs, (std::vector<std::string>{root_ + "\\sub.tmp\\deeper", root_ + "\\sub.tmp", root_}));
  EXPECT_TRUE(Exists("\\sub.tmp\\deeper"));
  EXPECT_FALSE(Exists("\\a.tmp"));
}

TEST(GetFileTimeOf, FilesOnly) {
  TScratchDir scratch;
  const std::string file = scratch / "f.txt";
  WriteTextFile(file, "x");
  const FILETIME stamp{0x12345600, 0x01C0A000};
  {
    HANDLE handle = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // Only the last-write time is set, so the comparison also proves which of a file's times is
    // returned.
    SetFileTime(handle, nullptr, nullptr, &stamp);
    CloseHandle(handle);
  }
  FILETIME time{1, 1};
  EXPECT_TRUE(GetFileTimeOf(file, time));
  EXPECT_EQ(time.dwLowDateTime, stamp.dwLowDateTime);
  EXPECT_EQ(time.dwHighDateTime, stamp.dwHighDateTime);
  for (const std::string& notAFile : {scratch.Path(), scratch / "missing"}) {
    // Nonzero values beforehand show that a failure clears the result; a directory counts as a
    // failure just like a missing file.
    time = FILETIME{1, 1};
    EXPECT_FALSE(GetFileTimeOf(notAFile, time)) << notAFile;
    EXPECT_EQ(time.dwLowDateTime | time.dwHighDateTime, 0u);
  }
}

TEST(ReadFixedVersionInfo, TheTestLibrarysResource) {
  VS_FIXEDFILEINFO info{};
  ASSERT_TRUE(ReadFixedVersionInfo(TestExeDir() + "versiondll.dll", info));
  EXPECT_EQ(info.dwSignature, 0xFEEF04BDu);
  // Each DWORD holds two parts of the version, the higher one in the upper word: 0x00010002 and
  // 0x00030004 together are 1.2.3.4.
  EXPECT_EQ(info.dwFileVersionMS, 0x00010002u);
  EXPECT_EQ(info.dwFileVersionLS, 0x00030004u);
  EXPECT_EQ(info.dwProductVersionMS, 0x00050006u);
  EXPECT_EQ(info.dwProductVersionLS, 0x00070008u);
  EXPECT_EQ(info.dwFileFlags, static_cast<DWORD>(VS_FF_PRERELEASE));
  EXPECT_EQ(info.dwFileType, static_cast<DWORD>(VFT_DLL));

  TScratchDir scratch;
  WriteTextFile(scratch / "plain.dll", "no resources here");
  EXPECT_FALSE(ReadFixedVersionInfo(scratch / "plain.dll", info));
  EXPECT_FALSE(ReadFixedVersionInfo(scratch / "missing.dll", info));
}

// A usable count goes up by one and keeps its type: "7" becomes "8". Without a positive count the
// result is 1, or 2 if the file existed already, which counts as one earlier user. Unreadable
// text, binary data over four bytes and other types are replaced by a REG_DWORD. Shorter binary
// data is read as a little-endian number and written back with four bytes: {1, 2, 3} becomes {2,
// 2, 3, 0}.
TEST(CountUpSharedFile, KeepsTheStoredType) {
  const char* keyPath = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
  struct Case {
    const char* file;
    DWORD type;  // REG_NONE: no value before
    std::vector<BYTE> before;
    bool existed;
    DWORD typeAfter;
    std::vector<BYTE> after;
  };
  // The terminating null is part of the data, as the size of a REG_SZ value includes it.
  auto text = [](const char* s) { return std::vector<BYTE>(s, s + strlen(s) + 1); };
  const std::vector<BYTE> one{1, 0, 0, 0}, two{2, 0, 0, 0};
  const Case cases[] = {
      {"C:\\ObSys\\sz.dll", REG_SZ, text("7"), false, REG_SZ, text("8")},
      {"C:\\ObSys\\szzero.dll", REG_SZ, text("0"), true, REG_SZ, text("2")},
      {"C:\\ObSys\\negative.dll", REG_SZ, text("-3"), false, REG_SZ, text("1")},
      {"C:\\ObSys\\notanumber.dll", REG_SZ, text("abc"), false, REG_DWORD, one},
      {"C:\\ObSys\\notanumber2.dll", REG_SZ, text("abc"), true, REG_DWORD, two},
      {"C:\\ObSys\\dword.dll", REG_DWORD, {3, 0, 0, 0}, false, REG_DWORD, {4, 0, 0, 0}},
      {"C:\\ObSys\\dwordzero.dll", REG_DWORD, {0, 0, 0, 0}, true, REG_DWORD, two},
      {"C:\\ObSys\\absent.dll", REG_NONE, {}, false, REG_DWORD, one},
      {"C:\\ObSys\\absent2.dll", REG_NONE, {}, true, REG_DWORD, two},
      {"C:\\ObSys\\bin1.dll", REG_BINARY, {5}, false, REG_BINARY, {6, 0, 0, 0}},
      {"C:\\ObSys\\bin3.dll", REG_BINARY, {1, 2, 3}, false, REG_BINARY, {2, 2, 3, 0}},
      {"C:\\ObSys\\bin5.dll", REG_BINARY, {1, 2, 3, 4, 5}, false, REG_DWORD, one},
      {"C:\\ObSys\\multi.dll", REG_MULTI_SZ, {'7', 0, 0}, false, REG_DWORD, one},
  };
  TRegKey key;
  ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, keyPath, KEY_ALL_ACCESS), ERROR_SUCCESS);
  for (const Case& c : cases) {
    if (c.type != REG_NONE)
      RegSetValueExA(key.Get(), c.file, 0, c.type, c.before.data(), static_cast<DWORD>(c.before.size()));
    CountUpSharedFile(c.file, c.existed);
    // The size is both input and output of the query, so it is set to the buffer's size again for
    // each case.
    DWORD type = 0, size = 64;
    BYTE data[64];
    ASSERT_EQ(RegQueryValueExA(key.Get(), c.file, nullptr, &type, data, &size), ERROR_SUCCESS) << c.file;
    EXPECT_EQ(type, c.typeAfter) << c.file;
    EXPECT_EQ(std::vector<BYTE>(data, data + size), c.after) << c.file;
    RegDeleteValueA(key.Get(), c.file);
  }
}

// The rename list of the session manager, as raw bytes; empty when there is none.
std::string PendingRenames() {
  TRegKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager", KEY_READ) != ERROR_SUCCESS)
    return {};
  // The first query only asks for the size, the second fetches the data. The nulls between the
  // entries stay in the string, since its length comes from the size.
  DWORD size = 0;
  if (RegQueryValueExA(key.Get(), "PendingFileRenameOperations", nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS)
    return {};
  std::string data(size, '\0');
  RegQueryValueExA(key.Get(), "PendingFileRenameOperations", nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()),
                   &size);
  data.resize(size);
  return data;
}

TEST(RestartReplace, NTSchedulesThroughTheSessionManager) {
  ASSERT_TRUE(PlatformIsNT());
  TScratchDir scratch;
  const std::string temp = scratch / "ob-new.tmp", dest = scratch / "target.dll", doomed = scratch / "ob-old.tmp";
  WriteTextFile(temp, "new");
  WriteTextFile(dest, "old");
  WriteTextFile(doomed, "x");

  RestartReplace(temp, dest);
  RestartReplace(doomed, "");
  // Entries are pairs of source and target. The "!" allows an existing target to be replaced, and
  // an empty target means deletion. The nulls are added as characters, because a literal would end
  // at the first one.
  const std::string added = std::string("\\??\\") + temp + '\0' + "!\\??\\" + dest + '\0' + "\\??\\" + doomed +
                            '\0' + '\0';
  const std::string after = PendingRenames();
  ASSERT_GE(after.size(), added.size());
  // Only the end of the list is compared, since earlier entries may precede these. The extra 1
  // skips the null that closes the whole list.
  EXPECT_EQ(after.substr(after.size() - added.size() - 1, added.size()), added);

  ASSERT_TRUE(e2e::CarryOutRestartTasks());
  EXPECT_EQ(ReadTextFile(dest), "new");
  EXPECT_FALSE(PathExists(temp));
  EXPECT_FALSE(PathExists(doomed));
  EXPECT_EQ(PendingRenames(), "");
}

TEST(RestartReplace, FailureNamesTheFunctionAndCode) {
  try {
    RestartReplace("", "C:\\x.dll");
    // Without this line a call that throws nothing would pass the test.
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "MoveFileEx fehlgeschlagen; Code 3");
  }
}

// The Windows 95 route: WININIT.INI in the Windows directory.
TEST(SysWininitChild, RenameSectionOfWininit) {
  if (!IsChildRole("win95")) GTEST_SKIP() << "runs as a child of RestartReplace.Windows95FamilyRewritesWininit";
  ASSERT_FALSE(PlatformIsNT());
  TScratchDir scratch;
  const std::string temp = scratch / "ob-new.tmp", dest = scratch / "target.dll", doomed = scratch / "ob-old.tmp";
  WriteTextFile(temp, "new");
  WriteTextFile(dest, "old");
  WriteTextFile(doomed, "x");
  const std::string ini = AppendBackslash(WindowsDirPath()) + "WININIT.INI";
  // Starting without the file makes its whole contents predictable for the first comparison.
  DeleteFileA(ini.c_str());

  RestartReplace(temp, dest);
  // The target stands on the left and the source on the right, both as short paths.
  const std::string first = ShortPathOf(dest) + "=" + ShortPathOf(temp) + "\r\n";
  EXPECT_EQ(ReadTextFile(ini), "[rename]\r\n" + first);

  // A section written through the profile functions may sit in the system's cache: it is flushed first.
  WritePrivateProfileStringA("other", "k", "v", ini.c_str());
  RestartReplace(doomed, "");
  const std::string contents = ReadTextFile(ini);
  // NUL as the target means deletion. The match must start at offset 10, right behind "[rename]"
  // and its line break, so the new entry follows the first one inside the section and comes before
  // [other].
  const size_t entry = contents.find(first + "NUL=" + ShortPathOf(doomed) + "\r\n");
  EXPECT_EQ(entry, std::string("[rename]\r\n").size()) << contents;
  EXPECT_NE(contents.find("[other]\r\nk=v"), std::string::npos) << contents;
  EXPECT_GT(contents.find("[other]"), entry) << contents;

  ASSERT_TRUE(e2e::CarryOutRestartTasks());
  EXPECT_EQ(ReadTextFile(dest), "new");
  EXPECT_FALSE(PathExists(temp));
  EXPECT_FALSE(PathExists(doomed));
  // Once its tasks are done the file itself must be gone, the [other] section included.
  EXPECT_FALSE(PathExists(ini));
}

TEST(RestartReplace, Windows95FamilyRewritesWininit) {
  // The platform answer differs from the one the NT test requires, hence a separate program with
  // the role that the child test checks for.
  ExpectChildPasses("obsys_wininit.exe", "win95", "SysWininitChild.*");
}

}  // namespace
