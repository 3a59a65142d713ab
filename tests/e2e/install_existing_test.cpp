// Installing over a file that is already there: whether Setup keeps it or replaces it, the
// questions it asks on the way, files in use, and what the uninstall log then says of the file.
#include <gtest/gtest.h>

#include <vector>

#include "tests/e2e/install_fixture.h"

namespace e2e {
namespace {

// versiondll.dll carries the file version 1.2.3.4.
constexpr int32_t V1_2 = 0x00010002, V3_4 = 0x00030004;
constexpr int64_t SecondInFileTime = 10000000;

const char* const AdviceSkipFile =
    "Drücken Sie Wiederholen, um es erneut zu versuchen, Ignorieren, um diese Datei zu übergehen (nicht empfohlen), "
    "oder Abbruch, um die Installation abzubrechen.";

// The entry's FileTime (local time) moved by some seconds and converted to UTC, as the file
// system keeps it.
FILETIME EntryTimeShifted(const FileRecord& entry, int seconds) {
  const FILETIME local{entry.FileTimeLow, entry.FileTimeHigh};
  FILETIME utc{};
  EXPECT_TRUE(LocalFileTimeToFileTime(&local, &utc));
  const uint64_t moved = (static_cast<uint64_t>(utc.dwHighDateTime) << 32 | utc.dwLowDateTime) + seconds * SecondInFileTime;
  return {static_cast<DWORD>(moved), static_cast<DWORD>(moved >> 32)};
}

// Sets the last-write time and checks that the file system keeps it exactly.
bool SetLastWriteTime(const std::string& path, const FILETIME& time) {
  const HANDLE file =
      CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES | FILE_READ_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  FILETIME kept{};
  const bool set = SetFileTime(file, nullptr, nullptr, &time) && GetFileTime(file, nullptr, nullptr, &kept);
  CloseHandle(file);
  return set && CompareFileTime(&time, &kept) == 0;
}

// The names of Setup's temporary files ("ob-*.tmp") in a folder.
std::vector<std::string> TemporaryFilesIn(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA((folder + "\\ob-*.tmp").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do names.push_back(found.cFileName);
  while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

// The boxes that an existing destination can bring up before it is replaced.
enum class Question { Newer, Overwrite, ReadOnly };

std::string QuestionText(Question question) {
  switch (question) {
    case Question::Newer:
      return "Eine vorhandene Datei ist neuer als die, die Setup zu installieren versucht. Es wird empfohlen, die "
             "vorhandene Datei beizubehalten.\r\n\r\nMöchten Sie die vorhandene Datei beibehalten?";
    case Question::Overwrite:
      return "Die Datei ist bereits vorhanden.\r\n\r\nSoll sie überschrieben werden?";
    case Question::ReadOnly:
      return "Die existierende Datei ist schreibgeschützt.\r\n\r\nDrücken Sie Wiederholen, um den Schreibschutz zu "
             "entfernen und versuchen Sie es erneut, Ignorieren, um diese Datei zu übergehen oder Abbruch, um die "
             "Installation abzubrechen.";
  }
  return {};
}

const char* QuestionName(Question question) {
  switch (question) {
    case Question::Newer: return "newer-question";
    case Question::Overwrite: return "overwrite-question";
    case Question::ReadOnly: return "read-only-question";
  }
  return "";
}

struct Reply {
  Question question;
  int button;
};

struct ExistingCase {
  const char* name;
  uint8_t replaceMode;
  uint8_t fileFlags;
  uint8_t fileFlags2;
  int32_t versionMS, versionLS;  // the entry's; the existing file has 1.2.3.4
  int existingLater;             // seconds the existing file's time lies after the entry's FileTime
  bool readOnly;
  std::vector<Reply> replies;    // the boxes expected in order, with the button pressed on each
  bool replaced;
};

void PrintTo(const ExistingCase& c, std::ostream* out) { *out << c.name; }

constexpr uint8_t HasVersion = ff2HasVersion, CompareTime = ff2HasVersion | ff2CompareTimeIfSameVersion;
// Where the time must not matter, the existing file's is an hour later: compared, it would count.
constexpr int Later = 3600;

const ExistingCase ExistingCases[] = {
    // Kept without a question, not even the entry's own, and without a look at its data.
    {"IfMissingKeepsWithoutAsking", ReplaceIfMissing, ffConfirmReplace, HasVersion, V1_2, V3_4 + 1, Later, true, {}, false},
    {"OlderIsReplaced", ReplaceNormal, 0, HasVersion, V1_2, V3_4 + 1, Later, false, {}, true},
    // The high part decides before the low part.
    {"OlderInTheHighPartIsReplaced", ReplaceNormal, 0, HasVersion, V1_2 + 1, 0, Later, false, {}, true},
    {"NewerAskedYesKeeps", ReplaceNormal, 0, HasVersion, V1_2, V3_4 - 1, Later, false, {{Question::Newer, IDYES}}, false},
    {"NewerInTheHighPartAskedNoReplaces", ReplaceNormal, 0, HasVersion, V1_2 - 1, 0x7FFFFFFF, Later, false,
     {{Question::Newer, IDNO}}, true},
    {"NewerAskedNoThenOverwriteNoKeeps", ReplaceNormal, ffConfirmReplace, HasVersion, V1_2, V3_4 - 1, Later, false,
     {{Question::Newer, IDNO}, {Question::Overwrite, IDNO}}, false},
    {"UnlessNewerKeepsNewerSilently", ReplaceUnlessNewer, 0, HasVersion, V1_2, V3_4 - 1, Later, false, {}, false},
    {"WithoutHasVersionNewerIsReplaced", ReplaceNormal, 0, 0, V1_2, V3_4 - 1, Later, false, {}, true},
    {"AlwaysReplacesNewer", ReplaceAlways, 0, HasVersion, V1_2, V3_4 - 1, Later, false, {}, true},
    // An earlier time, which would replace it if it were compared.
    {"EqualVersionKeptSilently", ReplaceNormal, 0, HasVersion, V1_2, V3_4, -Later, false, {}, false},
    {"EqualVersionEqualTimeKept", ReplaceNormal, 0, CompareTime, V1_2, V3_4, 0, false, {}, false},
    {"EqualVersionLaterTimeAskedYesKeeps", ReplaceNormal, 0, CompareTime, V1_2, V3_4, 2, false,
     {{Question::Newer, IDYES}}, false},
    {"EqualVersionLaterTimeUnlessNewerKept", ReplaceUnlessNewer, 0, CompareTime, V1_2, V3_4, 2, false, {}, false},
    {"EqualVersionEarlierTimeReplaced", ReplaceNormal, 0, CompareTime, V1_2, V3_4, -2, false, {}, true},
    {"ConfirmReplaceNoKeeps", ReplaceNormal, ffConfirmReplace, 0, 0, 0, Later, false, {{Question::Overwrite, IDNO}}, false},
    {"ReadOnlyRetryReplaces", ReplaceNormal, 0, 0, 0, 0, Later, true, {{Question::ReadOnly, IDRETRY}}, true},
    {"ReadOnlyIgnoreKeeps", ReplaceNormal, 0, 0, 0, 0, Later, true, {{Question::ReadOnly, IDIGNORE}}, false},
};

class ExistingDestination : public InstallTest, public testing::WithParamInterface<ExistingCase> {};

TEST_P(ExistingDestination, IsKeptOrReplacedAsTheEntrySays) {
  const ExistingCase& c = GetParam();
  Data().Header.Flags |= hfWithUninstall;
  FileRecord& entry = AddFile("{app}\\bibliothek.dll", "die neue Bibliothek");
  entry.ReplaceMode = c.replaceMode;
  entry.FileFlags = c.fileFlags;
  entry.FileFlags2 = c.fileFlags2;
  entry.VersionMS = c.versionMS;
  entry.VersionLS = c.versionLS;
  WriteSlices();
  // A kept file's data are never looked for: without the slice, looking would ask for a disk.
  if (!c.replaced) {
    ASSERT_TRUE(DeleteFileA((SetupFolder() + "SETUP.1").c_str()));
  }

  const std::string dest = AppDir() + "\\bibliothek.dll";
  const std::string old = BuildFileContents(OB_VERSION_DLL);
  ASSERT_TRUE(CreateDirectoryA(AppDir().c_str(), nullptr));
  ASSERT_TRUE(PutFileContents(dest, old));
  ASSERT_TRUE(SetLastWriteTime(dest, EntryTimeShifted(entry, c.existingLater)));
  if (c.readOnly) {
    ASSERT_TRUE(SetFileAttributesA(dest.c_str(), FILE_ATTRIBUTE_READONLY));
  }
  ASSERT_NO_FATAL_FAILURE(StartInstallation());

  for (const Reply& reply : c.replies) {
    HWND box = nullptr;
    const MessageBoxContent shown = NextBox(box);
    ASSERT_TRUE(box) << "expected: " << QuestionText(reply.question);
    EXPECT_EQ(dest + "\r\n\r\n" + QuestionText(reply.question), shown.Text);
    const bool question = reply.question == Question::Overwrite;
    EXPECT_EQ(question ? "Confirm" : "Error", shown.Caption);
    EXPECT_EQ(question ? BoxIcon::Question : BoxIcon::Exclamation, shown.Icon);
    if (reply.question == Question::Newer) {
      EXPECT_EQ(IDYES, shown.DefaultButton) << "keeping is the default";
    }
    Shot(QuestionName(reply.question));
    ASSERT_TRUE(Answer(box, reply.button));
  }
  ASSERT_TRUE(FinishesInstallation());
  EXPECT_TRUE(FileHolds(dest, c.replaced ? Contents(0) : old));
  EXPECT_EQ(c.readOnly && !c.replaced, (GetFileAttributesA(dest.c_str()) & FILE_ATTRIBUTE_READONLY) != 0);
  EXPECT_TRUE(TemporaryFilesIn(AppDir()).empty());
  ASSERT_NO_FATAL_FAILURE(CloseFinishedWizard());

  const std::vector<UndoRecord> records = SavedFileRecords(AppDir() + "\\unins000.dat", dest);
  if (c.replaced) {
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(ffExistedBefore, records[0].ExtraData);
    EXPECT_EQ("", records[0].String(1));
  } else {
    EXPECT_TRUE(records.empty()) << "a kept file is not Setup's to remove";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ExistingDestination, testing::ValuesIn(ExistingCases),
                         [](const testing::TestParamInfo<ExistingCase>& info) { return info.param.name; });

// The destination opened by another program without sharing, as a running program holds it.
class HeldOpen {
public:
  explicit HeldOpen(const std::string& path)
      : handle_(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {}
  ~HeldOpen() { Close(); }
  HeldOpen(const HeldOpen&) = delete;
  HeldOpen& operator=(const HeldOpen&) = delete;
  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  void Close() {
    if (Valid()) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

private:
  HANDLE handle_;
};

using FileInUse = InstallTest;

// Without ReplaceOnRestart the failed deletion is the file's error: Retry tries again (with a new
// temporary file, the previous one gone), Ignore leaves the old file as it was.
TEST_F(FileInUse, WithoutReplaceOnRestartRetryAndIgnoreLeaveTheOldFile) {
  Data().Header.Flags |= hfWithUninstall;
  AddFile("{app}\\programm.exe", "neue Fassung");
  WriteSlices();
  const std::string dest = AppDir() + "\\programm.exe";
  ASSERT_TRUE(CreateDirectoryA(AppDir().c_str(), nullptr));
  ASSERT_TRUE(PutFileContents(dest, "alte Fassung"));
  HeldOpen inUse(dest);
  ASSERT_TRUE(inUse.Valid());
  ASSERT_NO_FATAL_FAILURE(StartInstallation());

  const std::string expected = dest + "\r\n\r\nEin Fehler trat während des Löschens einer vorhandenen Datei auf.\r\n\r\n" +
                               "Die Datei wird von einem anderen Programm verwendet (Fehler 32).\r\n\r\n" + AdviceSkipFile;
  for (const int button : {IDRETRY, IDIGNORE}) {
    HWND box = nullptr;
    const MessageBoxContent shown = NextBox(box);
    ASSERT_TRUE(box);
    EXPECT_EQ(expected, shown.Text);
    EXPECT_EQ(3u, shown.Buttons.size());
    EXPECT_TRUE(TemporaryFilesIn(AppDir()).empty()) << "the temporary file outlived the failed attempt";
    if (button == IDRETRY) Shot("in-use");
    ASSERT_TRUE(Answer(box, button));
  }
  ASSERT_TRUE(FinishesInstallation());
  inUse.Close();
  EXPECT_EQ("alte Fassung", FileContents(dest));
  EXPECT_TRUE(TemporaryFilesIn(AppDir()).empty());
  ASSERT_NO_FATAL_FAILURE(CloseFinishedWizard());
  EXPECT_TRUE(SavedFileRecords(AppDir() + "\\unins000.dat", dest).empty());
}

// With ReplaceOnRestart the new contents wait beside the file for the next restart, which the
// finished page offers; the library is not registered while its old contents are in place.
class RestartReplacement : public InstallTest {
protected:
  void SetUp() override {
    InstallTest::SetUp();
    RegDeleteTreeA(HKEY_CURRENT_USER, SelfRegKey);
  }
  void TearDown() override {
    InstallTest::TearDown();
    RegDeleteTreeA(HKEY_CURRENT_USER, SelfRegKey);
  }
  static constexpr const char* SelfRegKey = "Software\\OmbrelTest\\SelfReg";
};

TEST_F(RestartReplacement, NewContentsWaitForTheRestart) {
  Data().Header.Flags |= hfWithUninstall;
  FileRecord& entry = AddFile("{app}\\server.dll", BuildFileContents(OB_SELFREG_DLL));
  entry.FileFlags = ffReplaceOnRestart | ffRegisterServer;
  WriteSlices();
  const std::string dest = AppDir() + "\\server.dll";
  const std::string old = BuildFileContents(OB_VERSION_DLL);
  ASSERT_TRUE(CreateDirectoryA(AppDir().c_str(), nullptr));
  ASSERT_TRUE(PutFileContents(dest, old));
  HeldOpen inUse(dest);
  ASSERT_TRUE(inUse.Valid());
  ASSERT_NO_FATAL_FAILURE(StartInstallation());

  ASSERT_TRUE(FinishesInstallation());
  inUse.Close();  // the replacement is scheduled: now nothing but the restart makes it
  EXPECT_TRUE(FileHolds(dest, old));
  const std::vector<std::string> waiting = TemporaryFilesIn(AppDir());
  ASSERT_EQ(1u, waiting.size());
  EXPECT_EQ(std::string("ob-XXXXX.tmp").size(), waiting[0].size()) << waiting[0];
  const std::string pending = AppDir() + "\\" + waiting[0];
  EXPECT_TRUE(FileHolds(pending, Contents(0)));
  EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, SelfRegKey)) << "registered before it is in place";

  EXPECT_EQ("Um die Installation von Testprogramm abzuschließen, muß Setup Ihren Rechner neu starten. Möchten Sie "
            "nun neu starten?",
            Text("FinishedLabel"));
  ASSERT_TRUE(Shown("YesRadio"));
  ASSERT_TRUE(Shown("NoRadio"));
  Shot("restart-question");
  ASSERT_TRUE(Click(Control("NoRadio")));
  // Beenden with Yes selected would restart the whole Wine session.
  ASSERT_TRUE(WaitUntil([&] { return IsChecked(Control("NoRadio")) && !IsChecked(Control("YesRadio")); }, WaitMs));
  ASSERT_NO_FATAL_FAILURE(CloseFinishedWizard(3010));

  const std::vector<UndoRecord> records = SavedFileRecords(AppDir() + "\\unins000.dat", dest);
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ(ffExistedBefore | ffUnregister, records[0].ExtraData);
  EXPECT_EQ(pending, records[0].String(1));

  ASSERT_TRUE(CarryOutRestartTasks());
  EXPECT_TRUE(FileHolds(dest, Contents(0)));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(pending.c_str())) << "the waiting file is still there";
}

}  // namespace
}  // namespace e2e
