// The uninstall log replayed on the real system: changes are made the way the installation makes
// them and recorded with Add, then undone in rollback or full-uninstall mode.
#include <gtest/gtest.h>

#include <windows.h>

#include <aclapi.h>
#include <shlobj.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "common/pathtext.h"
#include "common/registry.h"
#include "common/sysdirs.h"
#include "common/winplatform.h"
#include "system/dde.h"
#include "system/fileutil.h"
#include "tests/e2e/driver.h"
#include "tests/e2e/snapshot.h"
#include "tests/win/dde_testserver.h"
#include "tests/win/win_testutil.h"
#include "uninstlog/replayhelpers.h"
#include "uninstlog/simplestringlist.h"
#include "uninstlog/undolog.h"

namespace {

const char* const SharedDllsKey = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
const char* const SelfRegKey = "Software\\OmbrelTest\\SelfReg";
const char* const FontValue = "Ombrel Undo Test (TrueType)";
const char* const Win95FontsKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Fonts";

std::string TestName() { return testing::UnitTest::GetInstance()->current_test_info()->name(); }

bool FileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void PutFile(const std::string& path, const std::string& content) {
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  DWORD written = 0;
  WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
  CloseHandle(file);
}

// A Linux path of the build as Wine sees it.
std::string WinePath(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return "Z:" + path;
}

void SetValue(HKEY root, const std::string& subKey, const std::string& name, DWORD type, const std::string& data) {
  TRegKey key;
  ASSERT_EQ(key.Create(root, subKey, KEY_SET_VALUE), ERROR_SUCCESS) << subKey;
  RegSetValueExA(key.Get(), name.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                 static_cast<DWORD>(data.size()));
}

std::string Dword(uint32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); }

using e2e::AddRegistry;
using e2e::AddTree;
using e2e::Snapshot;

// Answers every message box of this process from a second thread until stopped: questions by
// the answer function (given the box's text), anything else with OK.
class BoxWatcher {
public:
  explicit BoxWatcher(std::function<int(const std::string& text)> answer = {})
      : answer_(std::move(answer)), thread_([this] { Watch(); }) {}
  ~BoxWatcher() { Stop(); }

  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  std::vector<e2e::MessageBoxContent> Boxes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return boxes_;
  }

private:
  void Watch() {
    while (!stop_) {
      const HWND box = e2e::WaitForMessageBox(GetCurrentProcessId(), 100);
      if (!box) continue;
      const e2e::MessageBoxContent content = e2e::ReadMessageBox(box);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        boxes_.push_back(content);
      }
      const bool question = GetDlgItem(box, IDYES) != nullptr;
      e2e::PressButton(box, question ? (answer_ ? answer_(content.Text) : IDNO) : IDOK);
      for (int i = 0; i < 100 && IsWindow(box); ++i) Sleep(20);
    }
  }

  std::function<int(const std::string&)> answer_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<e2e::MessageBoxContent> boxes_;
  std::thread thread_;
};

class Replay : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.Path().empty());
    root_ = temp_.Path().substr(0, temp_.Path().size() - 1);
    regSub_ = "Software\\OmbrelUndoTest\\" + TestName();
    section_ = "OmbrelUndo" + TestName();
  }

  void TearDown() override {
    DeleteRegKeyTree(HKEY_CURRENT_USER, regSub_);
    DeleteRegKeyTree(HKEY_LOCAL_MACHINE, regSub_);
    DeleteRegKeyTree(HKEY_CURRENT_USER, SelfRegKey);
    WriteProfileStringA(section_.c_str(), nullptr, nullptr);
    WriteProfileStringA("Fonts", FontValue, nullptr);
    TRegKey fonts;
    if (fonts.Open(HKEY_LOCAL_MACHINE, Win95FontsKey, KEY_SET_VALUE) == ERROR_SUCCESS)
      RegDeleteValueA(fonts.Get(), FontValue);
    TRegKey shared;
    if (shared.Open(HKEY_LOCAL_MACHINE, SharedDllsKey, KEY_ALL_ACCESS) == ERROR_SUCCESS)
      for (const std::string& file : sharedFiles_) RegDeleteValueA(shared.Get(), file.c_str());
  }

  std::string Path(const std::string& relative) const { return root_ + "\\" + relative; }

  Snapshot Take() const {
    Snapshot shot;
    AddTree(shot, root_, "T");
    AddRegistry(shot, HKEY_CURRENT_USER, regSub_, "HKCU");
    AddRegistry(shot, HKEY_LOCAL_MACHINE, regSub_, "HKLM");
    shot["selfreg"] = e2e::RegistryKeyExists(HKEY_CURRENT_USER, SelfRegKey) ? "registered" : "";
    for (const std::string& file : sharedFiles_) shot["shared " + file] = e2e::RegistryValue(HKEY_LOCAL_MACHINE, SharedDllsKey, file);
    char text[4096] = {};
    GetProfileSectionA(section_.c_str(), text, sizeof text);
    shot["win.ini section"] = text;
    char font[260] = {};
    GetProfileStringA("Fonts", FontValue, "", font, sizeof font);
    shot["win.ini font"] = font;
    return shot;
  }

  // The state before the installation: things that belong to the user or to other programs.
  void MakeSystemBefore() {
    ASSERT_TRUE(CreateDirectoryA(Path("pre").c_str(), nullptr));
    PutFile(Path("pre\\old.txt"), "old");
    PutFile(Path("pre\\inuse.dll"), "running");
    for (const char* name : {"pre\\shared_sz.dll", "pre\\shared_bin.dll", "pre\\shared_dw.dll"}) PutFile(Path(name), "s");
    Shared(Path("pre\\shared_sz.dll"), REG_SZ, std::string("5\0", 2));
    Shared(Path("pre\\shared_bin.dll"), REG_BINARY, Dword(2));
    Shared(Path("pre\\shared_dw.dll"), REG_DWORD, Dword(3));
    sharedFiles_.push_back(Path("app\\shared_new.dll"));
    WritePrivateProfileStringA("Keep", "a", "1", Path("app.ini").c_str());
    SetValue(HKEY_CURRENT_USER, regSub_ + "\\Existing", "keep", REG_SZ, std::string("1\0", 2));
    TRegKey uninstallParent;
    ASSERT_EQ(uninstallParent.Create(HKEY_LOCAL_MACHINE, regSub_ + "\\Uninstall", KEY_READ), ERROR_SUCCESS);
  }

  void Shared(const std::string& file, DWORD type, const std::string& data) {
    SetValue(HKEY_LOCAL_MACHINE, SharedDllsKey, file, type, data);
    sharedFiles_.push_back(file);
  }

  void MakeDir(const std::string& relative, uint32_t flags) {
    ASSERT_TRUE(CreateDirectoryA(Path(relative).c_str(), nullptr)) << relative;
    log_.Add(ukRemoveTree, {Path(relative)}, flags);
  }

  // Writes the file and records it the way the file installation does.
  void InstallFile(const std::string& relative, const std::string& content, uint32_t flags,
                   const std::string& fontValue = "", const std::string& fontFile = "") {
    const std::string dest = Path(relative);
    const bool existed = FileExists(dest);
    if (existed) replaced_["file T\\" + relative] = content;
    PutFile(dest, content);
    if (flags & ffSharedCount) CountUpSharedFile(dest, existed);
    log_.Add(ukRemoveFile, {dest, "", fontValue, fontFile}, flags | (existed ? ffExistedBefore : 0));
  }

  void InstallSelfRegisteringLibrary(const std::string& relative) {
    const std::string dest = Path(relative);
    ASSERT_TRUE(CopyFileA(WinePath(OB_SELFREG_DLL).c_str(), dest.c_str(), FALSE));
    HMODULE library = LoadLibraryA(dest.c_str());
    ASSERT_NE(library, nullptr);
    const auto registerServer =
        reinterpret_cast<HRESULT(WINAPI*)()>(reinterpret_cast<void*>(GetProcAddress(library, "DllRegisterServer")));
    ASSERT_NE(registerServer, nullptr);
    EXPECT_EQ(registerServer(), S_OK);
    FreeLibrary(library);
    log_.Add(ukRemoveFile, {dest, "", "", ""}, ffUnregister);
  }

  void InstallFont(const std::string& relative) {
    const std::string dest = Path(relative);
    // The system knows this face already and would not add it again: give the copy a name of
    // its own (same length, in the one-byte and the UTF-16 name records).
    std::string font = e2e::FileContents("Z:\\usr\\share\\wine\\fonts\\marlett.ttf");
    ReplaceAll(font, "Marlett", "Ombrelu");
    ReplaceAll(font, std::string("\0M\0a\0r\0l\0e\0t\0t", 14), std::string("\0O\0m\0b\0r\0e\0l\0u", 14));
    PutFile(dest, font);
    ASSERT_GT(AddFontResourceA(dest.c_str()), 0);
    WriteProfileStringA("Fonts", FontValue, dest.c_str());
    log_.Add(ukRemoveFile, {dest, "", FontValue, dest}, ffFont);
  }

  // The installation: records in the order its phases append them.
  void Install() {
    // Uninstall-time deletions, last entry first: the application's data folder.
    log_.Add(ukRemoveTree, {Path("app\\data")}, tfUninstallOnly | tfRemoveDir);
    log_.Add(ukRemoveTree, {Path("app\\data\\*")}, tfUninstallOnly | tfDeleteFiles | tfRecurse);
    // Directories, three deep.
    MakeDir("app", tfRemoveDir | tfNotifyShell);
    MakeDir("app\\a", tfRemoveDir);
    MakeDir("app\\a\\b", tfRemoveDir);
    MakeDir("app\\a\\b\\c", tfRemoveDir);
    // The uninstall registration.
    SetValue(HKEY_LOCAL_MACHINE, regSub_ + "\\Uninstall\\App", "DisplayName", REG_SZ, std::string("App\0", 4));
    log_.Add(ukRemoveRegKey, {regSub_ + "\\Uninstall\\App"}, 0x80000002);
    // Files.
    InstallFile("app\\new.txt", "new", 0);
    InstallFile("app\\a\\b\\c\\deep.txt", "deep", 0);
    InstallFile("app\\app.hlp", "help", 0);
    PutFile(Path("app\\app.GID"), "made by the help system");
    InstallFile("pre\\old.txt", "replaced", 0);
    InstallFile("pre\\shared_sz.dll", "s2", ffSharedCount);
    InstallFile("pre\\shared_bin.dll", "s2", ffSharedCount);
    InstallFile("pre\\shared_dw.dll", "s2", ffSharedCount);
    InstallFile("app\\shared_new.dll", "s2", ffSharedCount);
    InstallSelfRegisteringLibrary("app\\selfreg.dll");
    InstallFont("app\\undotest.ttf");
    // A file in use: the new version waits under a temporary name for the next restart.
    pending_ = MakeUniqueName(Path("pre"), ".tmp");
    PutFile(pending_, "new version");
    RestartReplace(pending_, Path("pre\\inuse.dll"));
    log_.Add(ukRemoveFile, {Path("pre\\inuse.dll"), pending_, "", ""}, ffExistedBefore);
    // Icons: a shell link and its companion.
    PutFile(Path("app\\App.lnk"), "link");
    log_.Add(ukRemoveFile, {Path("app\\App.lnk"), ""}, ffNotifyShell);
    // INI entries: a private file and WIN.INI.
    const std::string ini = Path("app.ini");
    WritePrivateProfileStringA("Sec", "k", "v", ini.c_str());
    log_.Add(ukRemoveIniSection, {ini, "Sec"}, sfOnlyIfEmpty);
    log_.Add(ukRemoveIniKey, {ini, "Sec", "k"}, 0);
    WritePrivateProfileStringA("Keep", "b", "2", ini.c_str());
    log_.Add(ukRemoveIniSection, {ini, "Keep"}, sfOnlyIfEmpty);
    log_.Add(ukRemoveIniKey, {ini, "Keep", "b"}, 0);
    WriteProfileStringA(section_.c_str(), "key", "value");
    log_.Add(ukRemoveIniSection, {"", section_}, sfOnlyIfEmpty);
    log_.Add(ukRemoveIniKey, {"", section_, "key"}, 0);
    // Registry entries.
    SetValue(HKEY_CURRENT_USER, regSub_ + "\\New\\Deep", "v", REG_SZ, std::string("x\0", 2));
    log_.Add(ukRemoveRegKey, {regSub_ + "\\New"}, 0x80000001);
    SetValue(HKEY_CURRENT_USER, regSub_ + "\\Existing", "added", REG_SZ, std::string("x\0", 2));
    log_.Add(ukRemoveRegValue, {regSub_ + "\\Existing", "added"}, 0x80000001);
    SetValue(HKEY_CURRENT_USER, regSub_ + "\\Existing", "", REG_SZ, std::string("default\0", 8));
    log_.Add(ukRemoveRegValue, {regSub_ + "\\Existing", ""}, 0x80000001);
    TRegKey empty;
    ASSERT_EQ(empty.Create(HKEY_CURRENT_USER, regSub_ + "\\EmptyOne", KEY_READ), ERROR_SUCCESS);
    empty.Close();
    log_.Add(ukRemoveRegKeyIfEmpty, {regSub_ + "\\EmptyOne"}, 0x80000001);
  }

  e2e::TempFolder temp_;
  std::string root_, regSub_, section_;
  std::string pending_;  // the replacement waiting for the restart
  std::map<std::string, std::string> replaced_;  // snapshot entry and new content of files that existed
  std::vector<std::string> sharedFiles_;
  TUndoChanges log_;
};

TEST_F(Replay, RollbackBringsTheSystemBack) {
  MakeSystemBefore();
  Snapshot before = Take();
  Install();
  ASSERT_TRUE(e2e::RegistryKeyExists(HKEY_CURRENT_USER, SelfRegKey));

  BoxWatcher boxes;
  EXPECT_TRUE(log_.Replay(false));
  boxes.Stop();

  EXPECT_EQ(log_.First(), nullptr);
  EXPECT_TRUE(boxes.Boxes().empty());
  Snapshot after = Take();
  // Files that existed are left alone, also with the content the installation gave them.
  ASSERT_EQ(replaced_.size(), 4u);
  for (const auto& [entry, content] : replaced_) {
    EXPECT_TRUE(after[entry].ends_with(" " + content)) << entry << ": " << after[entry];
    after[entry] = before[entry];
  }
  EXPECT_EQ(after, before);
  EXPECT_FALSE(FileExists(pending_));
}

TEST_F(Replay, FullUninstallRemovesEverythingRecorded) {
  MakeSystemBefore();
  Install();
  // What the application made while it was in use, read-only files included.
  ASSERT_TRUE(CreateDirectoryA(Path("app\\data").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA(Path("app\\data\\cache").c_str(), nullptr));
  PutFile(Path("app\\data\\cache\\c.bin"), "c");
  PutFile(Path("app\\data\\settings.dat"), "s");
  SetFileAttributesA(Path("app\\data\\settings.dat").c_str(), FILE_ATTRIBUTE_READONLY);
  // A value the uninstaller empties.
  SetValue(HKEY_CURRENT_USER, regSub_ + "\\Existing", "keep", REG_SZ, std::string("data\0", 5));
  log_.Add(ukBlankRegValue, {regSub_ + "\\Existing", "keep"}, 0x80000001);
  // Uninstall programs, appended last and in reverse list order, run first and in list order.
  const std::string cmd = SystemDirPath() + "\\cmd.exe";
  for (const char* program : {"second", "first"})
    log_.Add(ukLaunchProgram,
             {cmd, "/c if exist " + Path("app\\new.txt") + " (echo " + program + " before>>" + Path("run.log") +
                       ") else (echo " + program + " after>>" + Path("run.log") + ")", ""},
             0);

  BoxWatcher boxes([](const std::string&) { return IDYES; });
  EXPECT_TRUE(log_.Replay(true));
  boxes.Stop();

  EXPECT_EQ(e2e::FileContents(Path("run.log")), "first before\r\nsecond before\r\n");
  Snapshot after = Take();
  for (const char* gone : {"app\\a", "app\\new.txt", "app\\selfreg.dll", "app\\undotest.ttf", "app\\data",
                           "app\\shared_new.dll", "pre\\old.txt", "pre\\inuse.dll"})
    EXPECT_FALSE(PathExists(Path(gone))) << gone;
  // The uninstall-time deletions come last, so the application folder still held its data
  // folder when its own record was undone.
  EXPECT_TRUE(IsDirectory(Path("app")));
  EXPECT_TRUE(FileExists(pending_));  // the uninstaller removes the installed file, not the pending one
  // Counters: down by one in the stored type; at 0 the value goes and the user is asked.
  EXPECT_EQ(e2e::RegistryValue(HKEY_LOCAL_MACHINE, SharedDllsKey, Path("pre\\shared_sz.dll")), std::string("1:5\0", 4));
  EXPECT_EQ(e2e::RegistryValue(HKEY_LOCAL_MACHINE, SharedDllsKey, Path("pre\\shared_bin.dll")), "3:" + Dword(2));
  EXPECT_EQ(e2e::RegistryValue(HKEY_LOCAL_MACHINE, SharedDllsKey, Path("pre\\shared_dw.dll")), "4:" + Dword(3));
  EXPECT_EQ(e2e::RegistryValue(HKEY_LOCAL_MACHINE, SharedDllsKey, Path("app\\shared_new.dll")), "");
  for (const char* kept : {"pre\\shared_sz.dll", "pre\\shared_bin.dll", "pre\\shared_dw.dll"})
    EXPECT_TRUE(FileExists(Path(kept))) << kept;
  const auto seen = boxes.Boxes();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Caption, "Entferne gemeinsam benutzte Dateien?");
  EXPECT_EQ(seen[0].Icon, e2e::BoxIcon::Question);
  EXPECT_NE(seen[0].Text.find("?\r\n\r\n" + Path("app\\shared_new.dll") + "\r\n\r\nWenn"), std::string::npos);
  EXPECT_EQ(e2e::RegistryValue(HKEY_CURRENT_USER, regSub_ + "\\Existing", "keep"), std::string("1:\0", 3));
  EXPECT_FALSE(e2e::RegistryKeyExists(HKEY_CURRENT_USER, regSub_ + "\\New"));
  EXPECT_FALSE(e2e::RegistryKeyExists(HKEY_CURRENT_USER, SelfRegKey));
  EXPECT_EQ(after["win.ini font"], "");
  EXPECT_EQ(after["ini T\\app.ini [Keep]"], "a=1;");
}

TEST_F(Replay, SharedFileIsKeptWhenTheUserSaysNo) {
  PutFile(Path("lib.dll"), "x");
  sharedFiles_.push_back(Path("lib.dll"));
  CountUpSharedFile(Path("lib.dll"), false);
  log_.Add(ukRemoveFile, {Path("lib.dll"), "", "", ""}, ffSharedCount);

  BoxWatcher boxes([](const std::string&) { return IDNO; });
  EXPECT_TRUE(log_.Replay(true));
  boxes.Stop();

  EXPECT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_TRUE(FileExists(Path("lib.dll")));
  EXPECT_EQ(e2e::RegistryValue(HKEY_LOCAL_MACHINE, SharedDllsKey, Path("lib.dll")), "");  // the count is gone all the same
}

TEST_F(Replay, CountersKeepOrResetTheirType) {
  struct Case {
    const char* name;
    DWORD type;
    std::string stored;
    std::string after;  // empty: the value is deleted
    bool fileStays;
  };
  const Case cases[] = {
      {"text.dll", REG_SZ, std::string("5\0", 2), std::string("1:4\0", 4), true},
      {"junk.dll", REG_SZ, std::string("abc\0", 4), "4:" + Dword(1), true},
      {"bin.dll", REG_BINARY, std::string("\x03", 1), "3:" + Dword(2), true},
      {"dw3.dll", REG_DWORD, Dword(3), "4:" + Dword(2), true},
      {"dw1.dll", REG_DWORD, Dword(1), "", false},
      {"multi.dll", REG_MULTI_SZ, std::string("7\0\0", 3), "4:" + Dword(1), true},
  };
  for (const Case& c : cases) {
    PutFile(Path(c.name), "x");
    Shared(Path(c.name), c.type, c.stored);
    log_.Add(ukRemoveFile, {Path(c.name), "", "", ""}, ffSharedCount);
  }
  // A file without a counter is never deleted as shared.
  PutFile(Path("nocount.dll"), "x");
  log_.Add(ukRemoveFile, {Path("nocount.dll"), "", "", ""}, ffSharedCount);

  EXPECT_TRUE(log_.Replay(false));
  for (const Case& c : cases) {
    EXPECT_EQ(e2e::RegistryValue(HKEY_LOCAL_MACHINE, SharedDllsKey, Path(c.name)), c.after) << c.name;
    EXPECT_EQ(FileExists(Path(c.name)), c.fileStays) << c.name;
  }
  EXPECT_TRUE(FileExists(Path("nocount.dll")));
}

TEST_F(Replay, FailuresCountButDoNotStopTheReplay) {
  // Oldest first: a key to remove, a file held open, a server that was never registered, and a
  // shared counter whose key this process may not write.
  SetValue(HKEY_CURRENT_USER, regSub_ + "\\Gone", "v", REG_SZ, std::string("x\0", 2));
  log_.Add(ukRemoveRegKey, {regSub_ + "\\Gone"}, 0x80000001);
  PutFile(Path("held.txt"), "x");
  log_.Add(ukRemoveFile, {Path("held.txt"), ""}, 0);
  ASSERT_TRUE(CopyFileA(WinePath(OB_SELFREG_DLL).c_str(), Path("selfreg.dll").c_str(), FALSE));
  log_.Add(ukRemoveFile, {Path("selfreg.dll"), "", "", ""}, ffUnregister);
  log_.Add(ukRemoveFile, {Path("shared.dll"), "", "", ""}, ffSharedCount);
  log_.Add(ukRemoveRegKey, {regSub_ + "\\AlreadyGone"}, 0x80000001);

  const HANDLE held = CreateFileA(Path("held.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // Deny this user the right to set values in the SharedDLLs key for the duration of the replay.
  HKEY shared;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, SharedDllsKey, 0, nullptr, 0, READ_CONTROL | WRITE_DAC, nullptr,
                            &shared, nullptr),
            ERROR_SUCCESS);
  PACL oldDacl = nullptr;
  PSECURITY_DESCRIPTOR oldDescriptor = nullptr;
  ASSERT_EQ(GetSecurityInfo(shared, SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr, nullptr, &oldDacl, nullptr,
                            &oldDescriptor),
            ERROR_SUCCESS);
  EXPLICIT_ACCESSA deny{};
  char everyone[] = "EVERYONE";
  BuildExplicitAccessWithNameA(&deny, everyone, KEY_SET_VALUE, DENY_ACCESS, NO_INHERITANCE);
  PACL denyingDacl = nullptr;
  ASSERT_EQ(SetEntriesInAclA(1, &deny, oldDacl, &denyingDacl), ERROR_SUCCESS);
  ASSERT_EQ(SetSecurityInfo(shared, SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr, nullptr, denyingDacl, nullptr),
            ERROR_SUCCESS);

  BoxWatcher boxes;
  const bool result = log_.Replay(false);
  boxes.Stop();
  SetSecurityInfo(shared, SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr, nullptr, oldDacl, nullptr);
  LocalFree(denyingDacl);
  LocalFree(oldDescriptor);
  RegCloseKey(shared);
  CloseHandle(held);

  EXPECT_FALSE(result);
  const auto seen = boxes.Boxes();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Caption, "Deinstallation");
  EXPECT_EQ(seen[0].Text,
            "Fehler beim \xD6" "ffnen von Registrierungsschl\xFC" "ssel:\r\nHKEY_LOCAL_MACHINE\\" +
                std::string(SharedDllsKey) + ".");
  EXPECT_EQ(seen[0].Icon, e2e::BoxIcon::Stop);
  EXPECT_FALSE(FileExists(Path("selfreg.dll")));  // unregistering failed, the file still goes
  EXPECT_TRUE(FileExists(Path("held.txt")));
  EXPECT_FALSE(e2e::RegistryKeyExists(HKEY_CURRENT_USER, regSub_ + "\\Gone"));  // the oldest record still ran
  EXPECT_EQ(log_.Last(), nullptr);
}

TEST_F(Replay, RemoveTreeHonoursItsFlags) {
  // Uninstall-only deletions wait for the uninstaller; pattern deletions take matching files and,
  // with recursion, matching folders.
  for (const char* dir : {"d", "d\\x.tmp", "d\\keep"}) ASSERT_TRUE(CreateDirectoryA(Path(dir).c_str(), nullptr));
  for (const char* file : {"d\\a.tmp", "d\\b.txt", "d\\x.tmp\\inner.txt", "d\\keep\\k.tmp"}) PutFile(Path(file), "x");
  SetFileAttributesA(Path("d\\a.tmp").c_str(), FILE_ATTRIBUTE_READONLY);
  log_.Add(ukRemoveTree, {Path("d\\*.tmp")}, tfUninstallOnly | tfDeleteFiles | tfRecurse);
  EXPECT_TRUE(log_.Replay(false));
  EXPECT_TRUE(FileExists(Path("d\\a.tmp")));

  log_.Add(ukRemoveTree, {Path("d\\*.tmp")}, tfUninstallOnly | tfDeleteFiles | tfRecurse);
  EXPECT_TRUE(log_.Replay(true));
  EXPECT_FALSE(PathExists(Path("d\\a.tmp")));
  EXPECT_FALSE(PathExists(Path("d\\x.tmp")));
  EXPECT_TRUE(FileExists(Path("d\\b.txt")));
  EXPECT_TRUE(FileExists(Path("d\\keep\\k.tmp")));

  // A directory that still holds foreign files stays, and that is no failure.
  log_.Add(ukRemoveTree, {Path("d")}, tfRemoveDir | tfNotifyShell);
  EXPECT_TRUE(log_.Replay(false));
  EXPECT_TRUE(IsDirectory(Path("d")));
}

TEST_F(Replay, PendingReplacementOfAnExistingFileIsDropped) {
  PutFile(Path("shared.dll"), "old");
  Shared(Path("shared.dll"), REG_DWORD, Dword(3));
  PutFile(Path("ob-pend1.tmp"), "new");
  log_.Add(ukRemoveFile, {Path("shared.dll"), Path("ob-pend1.tmp"), "", ""},
           ffExistedBefore | ffSharedCount | ffUnregister | ffNotifyShell);
  EXPECT_TRUE(log_.Replay(false));
  EXPECT_FALSE(PathExists(Path("ob-pend1.tmp")));
  EXPECT_EQ(e2e::FileContents(Path("shared.dll")), "old");
  EXPECT_EQ(e2e::RegistryValue(HKEY_LOCAL_MACHINE, SharedDllsKey, Path("shared.dll")), "4:" + Dword(2));
}

TEST(ReplayHelpers, HelpCompanionsGoEvenWithoutTheHelpFile) {
  e2e::TempFolder temp;
  const std::string dir = temp.Path();
  PutFile(dir + "Guide.GID", "g");
  PutFile(dir + "Guide.FTS", "f");
  TSimpleStringList changed;
  EXPECT_TRUE(DeleteFileAndCompanions(dir + "Guide.hlp", true, changed));
  EXPECT_FALSE(PathExists(dir + "Guide.GID"));
  EXPECT_FALSE(PathExists(dir + "Guide.FTS"));
  EXPECT_EQ(changed.Count(), 0);  // nothing was deleted that the shell must hear of

  PutFile(dir + "x.txt", "x");
  EXPECT_TRUE(DeleteFileAndCompanions(dir + "x.txt", true, changed));
  ASSERT_EQ(changed.Count(), 1);
  EXPECT_EQ(changed[0], dir.substr(0, dir.size() - 1));
}

TEST(ReplayHelpers, RemoveDirWaitingRecordsWhatItRemoved) {
  e2e::TempFolder temp;
  const std::string dir = temp.Path() + "outer";
  ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA((dir + "\\inner").c_str(), nullptr));
  TSimpleStringList removed;
  EXPECT_TRUE(RemoveDirWaiting(dir + "\\inner", removed));
  EXPECT_FALSE(RemoveDirWaiting(dir + "\\inner", removed));
  EXPECT_TRUE(RemoveDirWaiting(dir, removed));
  ASSERT_EQ(removed.Count(), 2);
  EXPECT_EQ(removed[1], dir);
}

TEST(ReplayHelpers, IniSectionEmptyReadsTheNamedFileOrWinIni) {
  e2e::TempFolder temp;
  const std::string ini = temp.Path() + "t.ini";
  WritePrivateProfileStringA("Full", "k", "v", ini.c_str());
  EXPECT_FALSE(IniSectionEmpty("Full", ini));
  EXPECT_TRUE(IniSectionEmpty("Missing", ini));
  WriteProfileStringA("OmbrelUndoIniProbe", "k", "v");
  EXPECT_FALSE(IniSectionEmpty("OmbrelUndoIniProbe", ""));
  WriteProfileStringA("OmbrelUndoIniProbe", nullptr, nullptr);
  EXPECT_TRUE(IniSectionEmpty("OmbrelUndoIniProbe", ""));
}

TEST(ReplayHelpers, UnregisterServerNeedsTheExportAndItsSuccess) {
  e2e::TempFolder temp;
  const std::string dll = temp.Path() + "selfreg.dll";
  ASSERT_TRUE(CopyFileA(WinePath(OB_SELFREG_DLL).c_str(), dll.c_str(), FALSE));
  SetValue(HKEY_CURRENT_USER, SelfRegKey, "Registered", REG_SZ, std::string("yes\0", 4));
  EXPECT_TRUE(UnregisterServer(dll));
  EXPECT_FALSE(e2e::RegistryKeyExists(HKEY_CURRENT_USER, SelfRegKey));
  EXPECT_FALSE(UnregisterServer(dll));  // its own report of failure
  EXPECT_FALSE(UnregisterServer(SystemDirPath() + "\\version.dll"));  // no such export
  EXPECT_FALSE(UnregisterServer(temp.Path() + "missing.dll"));
}

TEST(ReplayHelpers, PumpMessagesDispatchesWhatIsWaiting) {
  MSG message;
  PostThreadMessageA(GetCurrentThreadId(), WM_APP, 0, 0);
  PumpMessages();
  EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_APP, WM_APP, PM_NOREMOVE));
}

// Wine's program manager removes items; it refuses a group's description, so a group record
// cannot tell whether the group is empty and leaves it, silently and without failure.
TEST_F(Replay, ProgramManagerItemsGoAndGroupFailuresStaySilent) {
  const std::string group = "OmbrelUndo" + TestName();
  char programs[MAX_PATH] = {};
  ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, programs, CSIDL_PROGRAMS, FALSE));
  const std::string groupDir = std::string(programs) + "\\" + group;
  {
    TDDE dde;
    TDDEString progman(dde, "PROGMAN");
    TDDEConversation conversation(dde, progman.Get(), progman.Get());
    dde.ExecuteString(conversation.Get(), "[CreateGroup(\"" + group + "\")]", false);
    log_.Add(ukRemoveProgmanEntry, {group, ""}, 0);
    dde.ExecuteString(conversation.Get(), "[AddItem(\"" + SystemDirPath() + "\\cmd.exe\",\"Item\")]", false);
    log_.Add(ukRemoveProgmanEntry, {group, "Item"}, 0);
  }
  ASSERT_TRUE(FileExists(groupDir + "\\Item.lnk"));
  PutFile(Path("x.txt"), "x");
  log_.Add(ukRemoveFile, {Path("x.txt"), ""}, 0);  // the replay goes on after the group record

  BoxWatcher boxes;
  EXPECT_TRUE(log_.Replay(true));
  boxes.Stop();
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_FALSE(FileExists(groupDir + "\\Item.lnk"));
  EXPECT_FALSE(FileExists(Path("x.txt")));
  RemoveDirectoryA(groupDir.c_str());
}

// The font's registration goes from the store of the platform: the Fonts key of the registry on
// the Windows 95 family, WIN.INI elsewhere; the other store is left alone. Runs here and again
// in a child that Wine shows Windows 95.
TEST_F(Replay, FontRegistrationGoesFromThePlatformsStore) {
  const bool win95 = IsChildRole("win95");
  ASSERT_EQ(PlatformIsNT(), !win95);
  InstallFont("font.ttf");
  SetValue(HKEY_LOCAL_MACHINE, Win95FontsKey, FontValue, REG_SZ, std::string("font.ttf\0", 9));

  EXPECT_TRUE(log_.Replay(true));
  EXPECT_EQ(e2e::RegistryValue(HKEY_LOCAL_MACHINE, Win95FontsKey, FontValue).empty(), win95);
  EXPECT_EQ(Take()["win.ini font"].empty(), !win95);
  EXPECT_FALSE(RemoveFontResourceA(Path("font.ttf").c_str()));  // the replay removed the resource already
  EXPECT_FALSE(PathExists(Path("font.ttf")));

  if (!win95) ExpectChildPasses("obundo_win95.exe", "win95", "Replay.FontRegistrationGoesFromThePlatformsStore");
}

// Wine's program manager refuses a group's description, so a server of the tests' own registers
// the same service name and answers it. Wine broadcasts the initiation to the top-level windows
// in z-order and the client keeps the first acknowledgement: the newest server window, this
// one, comes first (the recorded requests show that it was asked, not Wine's).
TEST_F(Replay, ProgramManagerGroupGoesOnlyWhenEmpty) {
  struct Case {
    std::string group, description;
    bool deleted;
  };
  const Case cases[] = {
      {"Ob Empty", "\"Ob Empty\",OBEMPTY.GRP,0\r\n", true},
      {"Ob Full", "\"Ob Full\",OBFULL.GRP,2\r\n\"Readme\",\"\",README.TXT,0,0,0,0\r\n", false},
      {"Ob Ten", "\"Ob Ten\",OBTEN.GRP,10\r\n", false},
      {"Ob Odd", "\"Ob Odd\" OBODD.GRP 0\r\n", false},  // a separator is missing: the record is dropped
  };
  std::map<std::string, std::string> replies;
  for (const Case& c : cases) replies[c.group] = c.description;
  {
    // Wine's server is up first, so the order of registration decides.
    TDDE dde;
    TDDEString progman(dde, "PROGMAN");
    TDDEConversation wines(dde, progman.Get(), progman.Get());
  }
  TTestDdeServer server("PROGMAN", replies);

  std::vector<std::string> expected;
  BoxWatcher boxes;
  for (const Case& c : cases) {
    // A replay each: Wine's DDEML refuses the second request of one conversation.
    log_.Add(ukRemoveProgmanEntry, {c.group, ""}, 0);
    log_.Add(ukRemoveProgmanEntry, {c.group, "Item"}, 0);
    EXPECT_TRUE(log_.Replay(true)) << c.group;
    expected.push_back("execute [ShowGroup(\"" + c.group + "\",5)][DeleteItem(\"Item\")]");
    expected.push_back("request " + c.group);
    if (c.deleted) expected.push_back("execute [DeleteGroup(\"" + c.group + "\")]");
  }
  boxes.Stop();
  EXPECT_EQ(server.Received(), expected);
  EXPECT_TRUE(boxes.Boxes().empty());
}

// The uninstaller's gauge: one report after each record, once its change is undone and the
// record has left the log.
TEST_F(Replay, EachRecordIsReportedOnceItIsUndone) {
  for (const char* name : {"a", "b"}) {
    SetValue(HKEY_CURRENT_USER, regSub_, name, REG_SZ, std::string("x\0", 2));
    log_.Add(ukRemoveRegValue, {regSub_, name}, 0x80000001);
  }
  std::vector<std::string> reports;
  log_.OnRecordUndone = [&] {
    reports.push_back(std::to_string(log_.Records().size()) +
                      (e2e::RegistryValue(HKEY_CURRENT_USER, regSub_, "a").empty() ? " a gone" : " a there") +
                      (e2e::RegistryValue(HKEY_CURRENT_USER, regSub_, "b").empty() ? " b gone" : " b there"));
  };
  EXPECT_TRUE(log_.Replay(true));
  EXPECT_EQ(reports, (std::vector<std::string>{"1 a there b gone", "0 a gone b gone"}));
}

}  // namespace
