// Installations by the real setup.exe for a test: the test lists files with their contents and
// whatever other entries it needs; the fixture compresses the files into slices beside Setup (or
// elsewhere, or into one single file), starts setup.exe, walks the wizard to "Installieren", and
// then waits for what the installation shows. The application directory lies in the test's
// scratch folder; the wizard's directory and group pages are skipped.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "formats/slices/slice_writer.h"
#include "tests/e2e/snapshot.h"
#include "tests/e2e/wizard_fixture.h"
#include "uninstlog/undolog.h"

namespace e2e {

class InstallTest : public WizardTest {
protected:
  void SetUp() override;
  void TearDown() override;

  // "Testprogramm" installing into AppDir(), with uninstall support off and no entries.
  SetupData& Data() { return data_; }
  const SetupData& Data() const { return data_; }
  // The application directory (no trailing backslash); it does not exist before the installation.
  std::string AppDir() const { return Scratch() + "App"; }

  // Adds a file entry for dest (constants allowed) holding contents, replaced normally; the entry
  // may be changed until the slices are written.
  FileRecord& AddFile(const std::string& dest, const std::string& contents);
  // Compresses the files into slices of at most diskSize bytes (0: one slice) in folder (empty:
  // beside Setup), and completes the entries' sizes, checksums and locations.
  void WriteSlices(uint32_t diskSize = 0, const std::string& folder = "");
  // Writes setup data and file data into one file beside a setup.exe that has no SETUP.0, and
  // returns the command line that starts Setup on it ("/SL" file data-offset files-offset).
  std::string WriteSingleFile(const std::string& name = "bundle.bin");
  // The contents given for file entry i.
  const std::string& Contents(size_t i) const { return contents_.at(i); }

  // Starts setup.exe on Data() and presses Next on each page up to Installieren, inclusive.
  void StartInstallation(const std::string& windowsVersion = "", const std::string& args = "");
  // Starts setup.exe; with skipSetupData on whatever setup files SetupFolder() holds already.
  void StartPrepared(const std::string& windowsVersion, const std::string& args, bool skipSetupData);

  // Waits until the wizard is back after the installation, on its finished page (or on the page
  // named, such as the information shown after the installation); a failure names what came instead.
  testing::AssertionResult FinishesInstallation(const std::string& page = "Setup fertig");
  // Presses Beenden on the finished page and expects Setup to end with the exit code given (3010
  // when a restart is needed and not chosen).
  void CloseFinishedWizard(DWORD expectedExitCode = 0);
  // Answers every message box that Setup shows by `answer` (given what it shows; 0 presses the
  // box's default choice: Abort when offered, else OK) until Setup ends; returns the boxes seen.
  std::vector<MessageBoxContent> AnswerBoxesUntilExit(std::function<int(const MessageBoxContent&)> answer = {});
  // The next box of Setup; a failure (and an empty content) when none comes.
  MessageBoxContent NextBox(HWND& box);

  // The progress window and its gauge, read like the system's progress bar.
  HWND ProgressWindow() { return FindNamedWindow(Process().Id(), "InstallForm"); }
  int GaugePosition();

  // The test's part of the system as a whole: the scratch folder (application directory
  // included) and the registry keys and WIN.INI sections the test names through Watch*.
  Snapshot TakeSnapshot() const;
  void WatchRegistry(HKEY root, const std::string& subKey) { keys_.push_back({root, subKey}); }
  void WatchWinIniSection(const std::string& section) { winIniSections_.push_back(section); }
  // A registry key of the test's own below HKEY_CURRENT_USER\Software (removed at the end).
  const std::string& TestKey() const { return testKey_; }

private:
  void RemoveTestState();
  // Compresses every file entry's contents with the writer and completes the entries.
  void StoreFiles(FileDataWriter& writer);

  SetupData data_;
  std::vector<std::string> contents_;
  std::vector<std::pair<HKEY, std::string>> keys_;
  std::vector<std::string> winIniSections_;
  std::string testKey_;
};

// The contents of a file of the build machine, such as a library the build made for the tests
// (a path like OB_SELFREG_DLL); "<missing>" when it cannot be read.
std::string BuildFileContents(const char* hostPath);
// Whether the file holds exactly these contents; a failure tells sizes, not the (binary) bytes.
testing::AssertionResult FileHolds(const std::string& path, const std::string& contents);

// The records (ukRemoveFile) for file in the uninstall log that Setup saved as logFile; a
// failure is added when the log cannot be read.
std::vector<UndoRecord> SavedFileRecords(const std::string& logFile, const std::string& file);

// Bytes that do not compress (the same for the same seed), so that their compressed size is about
// their size and slice boundaries fall where a test plans them.
std::string Noise(size_t size, uint32_t seed);
// The temporary files of the installation ("ob-*.tmp") anywhere below folder, by full name.
std::vector<std::string> TemporaryFilesBelow(const std::string& folder);

// Every record of a saved uninstall log, oldest first, as "kind extra-data [string 0] [string 1]..."
// with as many strings as the kind carries; empty (and a failure) when the log cannot be read.
std::vector<std::string> SavedRecordTexts(const std::string& logFile);

// Entries for Data(), valid on every Windows the tests run Setup under.
DirRecord DirEntry(const std::string& path, uint8_t flags);
DeleteRecord DeleteEntry(const std::string& path, uint8_t kind);
IniRecord IniEntry(const std::string& file, const std::string& section, const std::string& key,
                   const std::string& value, uint8_t flags);
// Below HKEY_CURRENT_USER.
RegistryRecord RegistryEntry(const std::string& subKey, const std::string& name, uint8_t kind,
                             const std::string& data, uint8_t flags);
RunRecord RunEntry(const std::string& program, const std::string& arguments, const std::string& startIn,
                   uint8_t flags);

// The folder without its trailing backslash.
std::string WithoutTrailingBackslash(const std::string& folder);

}  // namespace e2e
