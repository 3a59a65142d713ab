/*
 * Builds a setup from a test's entries, runs it through the wizard and reads back what the
 * installation left. File entries, their locations and their contents sit in parallel vectors,
 * which the slice or single-file writers walk by index to fill in sizes and checksums. That has to
 * happen before Setup starts, since the setup data is built from the completed entries. Waits for
 * Setup also end on a message box or its exit where these can come, so that a failure names its
 * cause. Free functions below read files and uninstall logs and build entries.
 */
#include "tests/e2e/install_fixture.h"

#include <commctrl.h>

#include "compiler/writer/setup_writer.h"
#include "formats/slices/slice_writer.h"

namespace e2e {

namespace {

constexpr int CompressionLevel = 6;

}  // namespace

// Takes off one backslash at most: "C:\App\" becomes "C:\App", while a drive root "C:\" becomes
// "C:". An empty folder comes back empty.
std::string WithoutTrailingBackslash(const std::string& folder) {
  return !folder.empty() && folder.back() == '\\' ? folder.substr(0, folder.size() - 1) : folder;
}

void InstallTest::SetUp() {
  WizardTest::SetUp();
  data_ = WizardSetup();
  data_.Entries.Icons.clear();
  DataHeader& header = data_.Header;
  header.AppTitleVer = "Ombrel E2E " + TestName();
  header.DefaultAppDir = AppDir();
  // Assigned, not added, so flags that came with WizardSetup() are dropped; a test adds its own
  // afterwards with |=.
  header.Flags = hfUsesAppDir | hfNoDirPage | hfNoGroupPage | hfNoDirExistsWarning;
  testKey_ = "Software\\OmbrelE2E\\" + TestName();
  // Must follow the title and the test key, because both name what is deleted. It clears what an
  // earlier run that broke off may have left.
  RemoveTestState();
}

void InstallTest::TearDown() {
  WizardTest::TearDown();
  EndMenuBuilders(3000);
  RemoveTestState();
}

// Runs before and after each test, so keys that do not exist are normal and the results of the
// deletions are ignored.
void InstallTest::RemoveTestState() {
  RegDeleteTreeA(HKEY_CURRENT_USER, testKey_.c_str());
  const std::string uninstall = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
  // Setup may register under either root, with a number after the title; the suffixes _ob1 to _ob5
  // are cleared in both.
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
    for (int n = 1; n <= 5; ++n)
      RegDeleteTreeA(root, (uninstall + data_.Header.AppTitleVer.Text() + "_ob" + std::to_string(n)).c_str());
  // A null key name deletes the whole section.
  for (const std::string& section : winIniSections_) WriteProfileStringA(section.c_str(), nullptr, nullptr);
}

// The reference points into a vector and may dangle after the next AddFile, so change the entry
// before adding another.
FileRecord& InstallTest::AddFile(const std::string& dest, const std::string& contents) {
  FileRecord file;
  file.DestPath = dest;
  file.Versions = EveryTestedVersion;
  file.FileTimeLow = 0x2A6B0000;  // 2024-05-04 (local time)
  file.FileTimeHigh = 0x01DA9E0E;
  data_.Entries.Files.push_back(file);
  // An empty place at the same index as the file and its contents; StoreFiles fills it.
  data_.Entries.FileLocations.emplace_back();
  contents_.push_back(contents);
  return data_.Entries.Files.back();
}

// Relies on the file entries keeping the order of the AddFile calls: contents i belong to entry i
// and location i.
void InstallTest::StoreFiles(FileDataWriter& writer) {
  for (size_t i = 0; i < contents_.size(); ++i) {
    const StoredFileData stored = writer.AddFile(contents_[i], CompressionLevel);
    FileRecord& file = data_.Entries.Files[i];
    file.FileSize = stored.FileSize;
    file.PackedSize = stored.PackedSize;
    file.DataChecksum = stored.DataChecksum;
    data_.Entries.FileLocations[i] = stored.Location;
  }
  writer.Finish();
}

void InstallTest::WriteSlices(uint32_t diskSize, const std::string& folder) {
  FileDataWriter writer = FileDataWriter::Slices(WithoutTrailingBackslash(folder.empty() ? SetupFolder() : folder), diskSize);
  StoreFiles(writer);
}

std::string InstallTest::WriteSingleFile(const std::string& name) {
  const std::string dataPath = Scratch() + "filedata.part";
  {
    FileDataWriter writer = FileDataWriter::SingleFile(dataPath);
    StoreFiles(writer);
  }
  // Something before the setup data, as a program that carries its setup inside itself has.
  const std::string path = SetupFolder() + name;
  const SingleFileOffsets offsets = ::WriteSingleFile(path, std::string(777, 'P'), BuildSetupData(data_), dataPath);
  DeleteFileA(dataPath.c_str());
  return "/SL \"" + path + "\" " + std::to_string(offsets.DataOffset) + " " + std::to_string(offsets.FilesOffset);
}

void InstallTest::StartInstallation(const std::string& windowsVersion, const std::string& args) {
  StartPrepared(windowsVersion, args, false);
}

void InstallTest::StartPrepared(const std::string& windowsVersion, const std::string& args, bool skipSetupData) {
  if (skipSetupData)
    ASSERT_NO_FATAL_FAILURE(StartSetupAsWritten(windowsVersion, args));
  else
    ASSERT_NO_FATAL_FAILURE(StartSetup(data_, windowsVersion, args));
  // Each round waits for a visible wizard, notes the title, presses Next and waits for another
  // title. Two successive pages with the same title would therefore count as no progress. After
  // "Bereit zur Installation" it stops without waiting, as the wizard then hides.
  for (;;) {
    ASSERT_TRUE(WaitUntil([&] { return IsShown(Wizard()) || Process().Wait(0); }, WaitMs));
    ASSERT_FALSE(Process().Wait(0)) << "Setup ended in the wizard";
    const std::string title = Title();
    Next();
    if (title == "Bereit zur Installation") break;
    ASSERT_TRUE(WaitUntil([&] { return Title() != title; }, WaitMs)) << "Next stayed on " << title;
  }
}

testing::AssertionResult InstallTest::FinishesInstallation(const std::string& page) {
  // The wizard hides at Installieren and shows again after the installation.
  const auto back = [&] { return IsShown(Wizard()) && Title() == page && !ProgressWindow(); };
  const bool finished =
      WaitUntil([&] { return back() || WaitForMessageBox(Process().Id(), 0) || Process().Wait(0); }, 4 * WaitMs);
  // The wait also ends on a box or on Setup's exit, so the page is checked again before success is
  // reported.
  if (finished && back()) return testing::AssertionSuccess();
  if (const HWND box = WaitForMessageBox(Process().Id(), 0))
    return testing::AssertionFailure() << "Setup shows a box: " << ReadMessageBox(box).Text;
  DWORD exitCode = 0;
  if (Process().Wait(0, &exitCode)) return testing::AssertionFailure() << "Setup ended with exit code " << exitCode;
  return testing::AssertionFailure() << "the installation did not end in time (the wizard shows \"" << Title() << "\")";
}

void InstallTest::CloseFinishedWizard(DWORD expectedExitCode) {
  Next();
  DWORD exitCode = 1;
  ASSERT_TRUE(Process().Wait(WaitMs, &exitCode)) << "Beenden did not end Setup";
  EXPECT_EQ(expectedExitCode, exitCode);
}

// An exit leaves box null and ends the loop; a timeout or a box that stays adds a failure and
// returns the boxes seen so far.
std::vector<MessageBoxContent> InstallTest::AnswerBoxesUntilExit(std::function<int(const MessageBoxContent&)> answer) {
  std::vector<MessageBoxContent> seen;
  for (;;) {
    HWND box = nullptr;
    const bool happened = WaitUntil(
        [&] {
          box = WaitForMessageBox(Process().Id(), 0);
          return box || Process().Wait(0);
        },
        4 * WaitMs);
    if (!happened) {
      ADD_FAILURE() << "Setup neither showed a box nor ended";
      return seen;
    }
    if (!box) return seen;
    const MessageBoxContent content = ReadMessageBox(box);
    seen.push_back(content);
    int id = answer ? answer(content) : 0;
    // Reached with no answer function or when it returns 0: a box with an Abort button gets
    // IDABORT, one with only OK gets IDOK.
    if (id == 0) id = GetDlgItem(box, IDABORT) ? IDABORT : IDOK;
    if (!Answer(box, id)) {
      ADD_FAILURE() << "the box did not go: " << content.Text;
      return seen;
    }
  }
}

// Leaves the box open, so the caller can inspect Setup behind it and must then answer it. On
// failure box is null, which callers test before going on.
MessageBoxContent InstallTest::NextBox(HWND& box) {
  box = WaitForMessageBox(Process().Id(), 4 * WaitMs);
  if (!box) {
    ADD_FAILURE() << "Setup showed no box";
    return {};
  }
  return ReadMessageBox(box);
}

int InstallTest::GaugePosition() {
  const HWND form = ProgressWindow();
  const HWND gauge = form ? FindControl(form, "ProgressGauge") : nullptr;
  // The message carries no pointers, so it works across processes. -1 means no gauge, as 0 is a
  // real position.
  return gauge ? static_cast<int>(SendMessageA(gauge, PBM_GETPOS, 0, 0)) : -1;
}

Snapshot InstallTest::TakeSnapshot() const {
  Snapshot shot;
  AddTree(shot, WithoutTrailingBackslash(Scratch()), "S");
  AddRegistry(shot, HKEY_CURRENT_USER, testKey_, "HKCU\\test");
  for (const auto& [root, subKey] : keys_) AddRegistry(shot, root, subKey, subKey);
  for (const std::string& section : winIniSections_) AddIniSection(shot, "", section, "win.ini");
  return shot;
}

std::string BuildFileContents(const char* hostPath) {
  // Wine maps drive Z: to the host's root, so "/out/a.dll" is read as "Z:/out/a.dll"; other paths
  // are used as given.
  return FileContents(hostPath[0] == '/' ? std::string("Z:") + hostPath : hostPath);
}

testing::AssertionResult FileHolds(const std::string& path, const std::string& contents) {
  const std::string found = FileContents(path);
  if (found == contents) return testing::AssertionSuccess();
  if (found == "<missing>") return testing::AssertionFailure() << path << " is missing";
  return testing::AssertionFailure() << path << " holds other contents (" << found.size() << " bytes in place of "
                                     << contents.size() << ")";
}

std::vector<UndoRecord> SavedFileRecords(const std::string& logFile, const std::string& file) {
  TUndoChanges log;
  try {
    log.LoadFromFile(logFile);
  } catch (const Exception& e) {
    ADD_FAILURE() << "the uninstall log cannot be read: " << e.Message();
    return {};
  }
  std::vector<UndoRecord> records;
  // The name must match exactly, case included. An empty result without a failure means that the
  // log holds no such record.
  for (const UndoRecord& record : log.Records())
    if (record.Kind == ukRemoveFile && record.String(0) == file) records.push_back(record);
  return records;
}

// A linear congruential generator whose unsigned overflow is intended. The top byte is taken
// because the low bits repeat after short periods. Seed 0 starts at state 1, steps to 0x3C88596C
// and gives 0x3C as its first byte.
std::string Noise(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  uint32_t state = seed * 2654435761u + 1;
  for (char& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<char>(state >> 24);
  }
  return bytes;
}

std::vector<std::string> TemporaryFilesBelow(const std::string& folder) {
  std::vector<std::string> found;
  const std::string prefix = WithoutTrailingBackslash(folder) + "\\";
  WIN32_FIND_DATAA entry;
  const HANDLE find = FindFirstFileA((prefix + "*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return found;
  do {
    const std::string name = entry.cFileName;
    // Following these two would recurse without end.
    if (name == "." || name == "..") continue;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      for (std::string& below : TemporaryFilesBelow(prefix + name)) found.push_back(std::move(below));
    } else if (name.size() > 7 && name.starts_with("ob-") && name.ends_with(".tmp")) {
      found.push_back(prefix + name);
    }
  } while (FindNextFileA(find, &entry));
  FindClose(find);
  return found;
}

std::vector<std::string> SavedRecordTexts(const std::string& logFile) {
  TUndoChanges log;
  try {
    log.LoadFromFile(logFile);
  } catch (const Exception& e) {
    ADD_FAILURE() << "the uninstall log cannot be read: " << e.Message();
    return {};
  }
  std::vector<std::string> texts;
  for (const UndoRecord& record : log.Records()) {
    std::string text = std::to_string(record.Kind) + " " + std::to_string(record.ExtraData);
    // The number of strings depends on kind and extra data, and empty ones still show: a link
    // record reads "2 32 [path] []".
    for (size_t i = 0; i < RequiredStrings(record.Kind, record.ExtraData); ++i) text += " [" + record.String(i) + "]";
    texts.push_back(text);
  }
  return texts;
}

// Like the builders below, it leaves fields without a parameter at the record's defaults, for the
// caller to change on the returned entry.
DirRecord DirEntry(const std::string& path, uint8_t flags) {
  DirRecord entry;
  entry.DirPath = path;
  entry.Versions = EveryTestedVersion;
  entry.DirFlags = flags;
  return entry;
}

DeleteRecord DeleteEntry(const std::string& path, uint8_t kind) {
  DeleteRecord entry;
  entry.DeletePath = path;
  entry.Versions = EveryTestedVersion;
  entry.DeleteKind = kind;
  return entry;
}

IniRecord IniEntry(const std::string& file, const std::string& section, const std::string& key,
                   const std::string& value, uint8_t flags) {
  IniRecord entry;
  entry.IniFile = file;
  entry.Section = section;
  entry.KeyName = key;
  entry.ValueText = value;
  entry.Versions = EveryTestedVersion;
  entry.IniFlags = flags;
  return entry;
}

RegistryRecord RegistryEntry(const std::string& subKey, const std::string& name, uint8_t kind,
                             const std::string& data, uint8_t flags) {
  RegistryRecord entry;
  entry.SubKey = subKey;
  entry.ValueName = name;
  entry.ValueData = SetupString(data);
  entry.Versions = EveryTestedVersion;
  // The numeric value of HKEY_CURRENT_USER, the root under which RemoveTestState deletes the
  // test's key.
  entry.RootKey = 0x80000001;
  entry.ValueKind = kind;
  entry.RegFlags = flags;
  return entry;
}

// Nothing is checked or expanded here: "{app}\fehlt.exe" goes in as written, so a test can name a
// program that does not exist.
RunRecord RunEntry(const std::string& program, const std::string& arguments, const std::string& startIn,
                   uint8_t flags) {
  RunRecord entry;
  entry.Program = program;
  entry.Arguments = arguments;
  entry.StartIn = startIn;
  entry.Versions = EveryTestedVersion;
  entry.RunFlags = flags;
  return entry;
}

}  // namespace e2e
