// What a file entry makes of the installed file beyond its contents: a registered server, a
// shared-use counter, a registered font, removal when Setup ends, attributes, and the uninstall
// log's record of it.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "tests/e2e/install_fixture.h"

namespace e2e {
namespace {

const char* const SelfRegKey = "Software\\OmbrelTest\\SelfReg";  // written by selfreg.dll when registered
const char* const SharedDllsKey = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
const char* const Win9xFontsKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Fonts";

// Installations whose entries register things outside the application directory; each test
// names what it leaves behind, and TearDown removes it once Setup has ended.
class EntryRegistration : public InstallTest {
protected:
  void SetUp() override {
    InstallTest::SetUp();
    Data().Header.Flags |= hfWithUninstall;
    RegDeleteTreeA(HKEY_CURRENT_USER, SelfRegKey);
  }
  void TearDown() override {
    InstallTest::TearDown();
    RegDeleteTreeA(HKEY_CURRENT_USER, SelfRegKey);
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\OmbrelTest");  // refused while another key is in it
    for (const auto& cleanUp : cleanUps_) cleanUp();
  }
  void AtEnd(std::function<void()> cleanUp) { cleanUps_.push_back(std::move(cleanUp)); }

  std::string LogFile() const { return AppDir() + "\\unins000.dat"; }
  void PutExistingFile(const std::string& path, const std::string& contents) {
    CreateDirectoryA(AppDir().c_str(), nullptr);
    ASSERT_TRUE(PutFileContents(path, contents));
  }
  void Install() {
    WriteSlices();
    ASSERT_NO_FATAL_FAILURE(StartInstallation(windowsVersion_));
    ASSERT_TRUE(FinishesInstallation());
  }
  std::string windowsVersion_;

private:
  std::vector<std::function<void()>> cleanUps_;
};

// Deletes the value, and the key too when nothing is left in it.
void DeleteValue(HKEY root, const std::string& subKey, const std::string& name) {
  HKEY key;
  if (RegOpenKeyExA(root, subKey.c_str(), 0, KEY_SET_VALUE | KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return;
  RegDeleteValueA(key, name.c_str());
  DWORD subKeys = 1, values = 1;
  RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr, nullptr, nullptr, nullptr);
  RegCloseKey(key);
  if (subKeys == 0 && values == 0) RegDeleteKeyA(root, subKey.c_str());
}

// The counter of a shared file, as its REG_DWORD value; -1 when there is none of that type.
int SharedCount(const std::string& path) {
  const std::string value = RegistryValue(HKEY_LOCAL_MACHINE, SharedDllsKey, path);
  const std::string prefix = std::to_string(REG_DWORD) + ":";
  if (value.size() != prefix.size() + 4 || value.compare(0, prefix.size(), prefix) != 0) return -1;
  DWORD count = 0;
  std::copy(value.begin() + prefix.size(), value.end(), reinterpret_cast<char*>(&count));
  return static_cast<int>(count);
}

// --- Self-registering libraries: registered wherever the file came from, kept ones included.

struct ServerCase {
  const char* name;
  const char* existing;  // the library already in place (none, or one of the test libraries)
  uint8_t replaceMode;
  bool recorded;
  uint32_t recordFlags;
};

void PrintTo(const ServerCase& c, std::ostream* out) { *out << c.name; }

const ServerCase ServerCases[] = {
    {"NewLibrary", nullptr, ReplaceNormal, true, ffUnregister},
    {"ReplacedLibrary", OB_VERSION_DLL, ReplaceNormal, true, ffExistedBefore | ffUnregister},
    {"KeptLibrary", OB_SELFREG_DLL, ReplaceIfMissing, false, 0},
};

class RegisterServer : public EntryRegistration, public testing::WithParamInterface<ServerCase> {};

TEST_P(RegisterServer, LibraryIsRegisteredAfterItsInstallation) {
  const ServerCase& c = GetParam();
  FileRecord& entry = AddFile("{app}\\server.dll", BuildFileContents(OB_SELFREG_DLL));
  entry.ReplaceMode = c.replaceMode;
  entry.FileFlags = ffRegisterServer;
  const std::string dest = AppDir() + "\\server.dll";
  if (c.existing) {
    ASSERT_NO_FATAL_FAILURE(PutExistingFile(dest, BuildFileContents(c.existing)));
  }
  ASSERT_NO_FATAL_FAILURE(Install());

  EXPECT_TRUE(RegistryKeyExists(HKEY_CURRENT_USER, SelfRegKey));
  ASSERT_NO_FATAL_FAILURE(CloseFinishedWizard());
  const std::vector<UndoRecord> records = SavedFileRecords(LogFile(), dest);
  ASSERT_EQ(c.recorded ? 1u : 0u, records.size());
  if (c.recorded) {
    EXPECT_EQ(c.recordFlags, records[0].ExtraData);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RegisterServer, testing::ValuesIn(ServerCases),
                         [](const testing::TestParamInfo<ServerCase>& info) { return info.param.name; });

// --- Shared files: the counter counts the file that was there as one user, and its record is
// written also for a kept file and one that stays at uninstallation.

TEST_F(EntryRegistration, SharedFilesAreCounted) {
  const std::string fresh = AppDir() + "\\neu.dll", kept = AppDir() + "\\behalten.dll", replaced = AppDir() + "\\ersetzt.dll";
  for (const std::string& path : {fresh, kept, replaced})
    AtEnd([path] { DeleteValue(HKEY_LOCAL_MACHINE, SharedDllsKey, path); });
  AddFile("{app}\\neu.dll", "neu").FileFlags = ffCountShared;
  FileRecord& keptEntry = AddFile("{app}\\behalten.dll", "neu");
  keptEntry.ReplaceMode = ReplaceIfMissing;
  keptEntry.FileFlags = ffCountShared | ffKeepOnUninstall;
  AddFile("{app}\\ersetzt.dll", "neu").FileFlags = ffCountShared;
  ASSERT_NO_FATAL_FAILURE(PutExistingFile(kept, "alt"));
  ASSERT_NO_FATAL_FAILURE(PutExistingFile(replaced, "alt"));
  ASSERT_EQ(-1, SharedCount(kept));
  ASSERT_NO_FATAL_FAILURE(Install());

  EXPECT_EQ(1, SharedCount(fresh));
  EXPECT_EQ(2, SharedCount(kept));
  EXPECT_EQ(2, SharedCount(replaced));
  EXPECT_EQ("alt", FileContents(kept));
  EXPECT_EQ("neu", FileContents(replaced));
  ASSERT_NO_FATAL_FAILURE(CloseFinishedWizard());
  for (const std::string& path : {fresh, kept, replaced}) {
    const std::vector<UndoRecord> records = SavedFileRecords(LogFile(), path);
    ASSERT_EQ(1u, records.size()) << path;
    EXPECT_EQ(ffSharedCount, records[0].ExtraData) << path;
  }
}

// --- Fonts: registered in WIN.INI on NT and in the registry on the Windows 95 family, under the
// bare file name when the font lies in the fonts folder and under its full path elsewhere.

const char* const FontTitle = "Ombrel Testschrift (TrueType)";

std::string FontsFolder() {
  char path[MAX_PATH] = "";
  SHGetFolderPathA(nullptr, CSIDL_FONTS, nullptr, 0, path);
  return path;
}

struct FontCase {
  const char* name;
  const char* windowsVersion;
  bool inFontsFolder;
};

void PrintTo(const FontCase& c, std::ostream* out) { *out << c.name; }

const FontCase FontCases[] = {
    {"ElsewhereOnNT", "", false},
    {"InFontsFolderOnNT", "", true},
    {"ElsewhereOnWindows95", "win95", false},
};

class FontEntry : public EntryRegistration, public testing::WithParamInterface<FontCase> {};

TEST_P(FontEntry, FontIsRegisteredAndRecorded) {
  const FontCase& c = GetParam();
  const std::string font = FileContents("Z:\\usr\\share\\wine\\fonts\\marlett.ttf");
  ASSERT_NE("<missing>", font);
  const std::string fileName = "ombrel-" + TestName() + ".ttf";
  const std::string folder = c.inFontsFolder ? FontsFolder() : AppDir();
  ASSERT_FALSE(folder.empty());
  const std::string dest = folder + "\\" + fileName;
  const std::string value = c.inFontsFolder ? fileName : dest;
  AtEnd([dest] {
    DeleteFileA(dest.c_str());
    WriteProfileStringA("Fonts", FontTitle, nullptr);
    char rest[4] = "";
    if (GetProfileSectionA("Fonts", rest, sizeof rest) == 0) WriteProfileStringA("Fonts", nullptr, nullptr);
    DeleteValue(HKEY_LOCAL_MACHINE, Win9xFontsKey, FontTitle);
  });
  AddFile((c.inFontsFolder ? "{fonts}\\" : "{app}\\") + fileName, font).FontTitle = FontTitle;
  windowsVersion_ = c.windowsVersion;
  ASSERT_NO_FATAL_FAILURE(Install());

  char winIni[MAX_PATH] = "";
  GetProfileStringA("Fonts", FontTitle, "", winIni, sizeof winIni);
  const std::string registry = RegistryValue(HKEY_LOCAL_MACHINE, Win9xFontsKey, FontTitle);
  if (std::string(c.windowsVersion).empty()) {
    EXPECT_EQ(value, winIni);
    EXPECT_EQ("", registry);
  } else {
    EXPECT_EQ("", std::string(winIni));
    EXPECT_EQ(std::to_string(REG_SZ) + ":" + value + '\0', registry);
  }
  EXPECT_TRUE(FileHolds(dest, font));
  ASSERT_NO_FATAL_FAILURE(CloseFinishedWizard());
  const std::vector<UndoRecord> records = SavedFileRecords(LogFile(), dest);
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ(ffFont, records[0].ExtraData);
  EXPECT_EQ(std::string(dest + '\0' + '\0' + FontTitle + '\0' + value + '\0'), records[0].Data);
}

INSTANTIATE_TEST_SUITE_P(Cases, FontEntry, testing::ValuesIn(FontCases),
                         [](const testing::TestParamInfo<FontCase>& info) { return info.param.name; });

// --- The remaining flags side by side with a plain entry, whose record shows that records are
// written at all.

TEST_F(EntryRegistration, KeepRemoveAndAttributesFlags) {
  AddFile("{app}\\normal.txt", "normal");
  FileRecord& keep = AddFile("{app}\\bleibt.txt", "bleibt");
  keep.FileFlags = ffKeepOnUninstall;
  keep.Attributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  AddFile("{app}\\einmal.txt", "einmal").FileFlags = ffRemoveAfterInstall;
  ASSERT_NO_FATAL_FAILURE(Install());

  const DWORD attributes = GetFileAttributesA((AppDir() + "\\bleibt.txt").c_str());
  ASSERT_NE(INVALID_FILE_ATTRIBUTES, attributes);
  EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM),
            attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  EXPECT_EQ("einmal", FileContents(AppDir() + "\\einmal.txt")) << "removed before Setup ended";
  ASSERT_NO_FATAL_FAILURE(CloseFinishedWizard());

  EXPECT_EQ("<missing>", FileContents(AppDir() + "\\einmal.txt")) << "left behind when Setup ended";
  EXPECT_EQ("bleibt", FileContents(AppDir() + "\\bleibt.txt"));
  const std::vector<UndoRecord> normal = SavedFileRecords(LogFile(), AppDir() + "\\normal.txt");
  ASSERT_EQ(1u, normal.size());
  EXPECT_EQ(0u, normal[0].ExtraData);
  EXPECT_TRUE(SavedFileRecords(LogFile(), AppDir() + "\\bleibt.txt").empty());
}

}  // namespace
}  // namespace e2e
