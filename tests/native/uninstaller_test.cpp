// The uninstaller's rules: the command line that hands the uninstallation to the copy, the names
// it derives from its own, and the folders it tries once more at the end.
#include <gtest/gtest.h>

#include "uninstaller/copyargs.h"
#include "uninstaller/onceonly.h"
#include "uninstaller/retrydirs.h"
#include "uninstaller/uninstnames.h"

namespace {

// Writing and parsing must be inverses. The values cover a path with spaces, the largest 32-bit
// process id, a pipe value that needs more than 32 bits, and zero for both numbers.
TEST(UninstallCopyArguments, ReadBackWhatTheOriginalWrites) {
  for (const CopyArguments& given : {CopyArguments{"C:\\Programme\\Mein Programm\\unins000.exe", 4294967295u, 1844674407370955161u},
                                     CopyArguments{"C:\\APP\\unins001.exe", 0, 0}}) {
    const auto read = ParseCopyArguments(CopyCommandLineTail(given));
    // Stops here on failure, because the lines below dereference the result.
    ASSERT_TRUE(read) << CopyCommandLineTail(given);
    EXPECT_EQ(read->Original, given.Original);
    EXPECT_EQ(read->ProcessId, given.ProcessId);
    EXPECT_EQ(read->ResultPipe, given.ResultPipe);
  }
  // Pins the exact text, which the round trip alone would not notice if writer and parser changed
  // together.
  EXPECT_EQ(CopyCommandLineTail({"C:\\A B\\u.exe", 42, 7}), "/ORIGINAL=\"C:\\A B\\u.exe\" /PID=42 /RESULT=7");
}

// The result is empty unless all three switches are present and each value is valid; a partial
// match counts as an ordinary start. Numbers are plain decimal digits within their width, so
// 4294967295 is accepted as an id and 4294967296 is not.
TEST(UninstallCopyArguments, AnythingElseStartsTheOriginal) {
  const struct {
    const char* tail;
    bool isCopy;
  } cases[] = {
      {"", false},
      {"/SILENT", false},
      {"/ORIGINAL=C:\\A\\u.exe /RESULT=4", false},                   // no process id
      {"/PID=12 /RESULT=4", false},                                    // no original
      {"/ORIGINAL=C:\\A\\u.exe /PID=12", false},                       // no result pipe
      {"/ORIGINAL= /PID=12 /RESULT=4", false},                         // an empty path
      {"/ORIGINAL=C:\\A\\u.exe /PID= /RESULT=4", false},               // an empty id
      {"/ORIGINAL=C:\\A\\u.exe /PID=12x /RESULT=4", false},            // not a number
      {"/ORIGINAL=C:\\A\\u.exe /PID=-1 /RESULT=4", false},             // no sign
      {"/ORIGINAL=C:\\A\\u.exe /PID=4294967296 /RESULT=4", false},     // beyond 32 bits
      {"/ORIGINAL=C:\\A\\u.exe /PID=1 /RESULT=99999999999999999999", false},  // beyond 64 bits
      {"/original=C:\\A\\u.exe /pid=12 /result=4", true},              // switches in any letter case
      {"/PID=12 /QUIET /RESULT=4 /ORIGINAL=C:\\A\\u.exe", true},       // in any order, others ignored
  };
  for (const auto& c : cases) EXPECT_EQ(ParseCopyArguments(c.tail).has_value(), c.isCopy) << c.tail;
  // Leading zeros do not mean octal, which would give 10 here.
  EXPECT_EQ(ParseCopyArguments("/PID=0012 /RESULT=3 /ORIGINAL=C:\\A\\u.exe")->ProcessId, 12u);
  EXPECT_TRUE(IsCopySwitch("/result=3"));
  EXPECT_FALSE(IsCopySwitch("/QUIET"));
}

TEST(UninstallNames, TheLogLiesBesideTheProgramWithItsOwnExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\App\\unins000.exe", "C:\\App\\unins000.dat"},
      {"C:\\Mein.Programm\\unins007.EXE", "C:\\Mein.Programm\\unins007.dat"},  // a dot in a folder
      {"C:\\Mein.Programm\\uninst", "C:\\Mein.Programm\\uninst.dat"},          // no extension
      {"unins000.exe", "unins000.dat"},
  };
  for (const auto& [program, log] : cases) EXPECT_EQ(LogFileNameOf(program), log) << program;
}

TEST(UninstallNames, OneMutexPerLogWhateverItsLetterCase) {
  const std::string name = UninstallMutexName("C:\\Programme\\Wörter\\unins000.dat");
  // Backslashes become slashes because Windows reads a backslash in a mutex name as the end of a
  // namespace prefix. Upper-casing has to cover the umlaut too, or two spellings of one path would
  // give two mutexes.
  EXPECT_EQ(name, "OmbrelUninstall:C:/PROGRAMME/WÖRTER/UNINS000.DAT");
  EXPECT_EQ(UninstallMutexName("c:\\programme\\wÖrter\\UNINS000.dat"), name);
  EXPECT_NE(UninstallMutexName("C:\\Programme\\Wörter\\unins001.dat"), name);
}

TEST(UninstallNames, LongPathsStayDistinctWithinTheLimit) {
  // 243 characters that both paths share; they differ only in the one-letter folder behind them.
  const std::string folder = "C:\\" + std::string(240, 'a');
  const std::string first = UninstallMutexName(folder + "\\x\\unins000.dat");
  const std::string second = UninstallMutexName(folder + "\\y\\unins000.dat");
  // A path that is too long is shortened to exactly the limit.
  EXPECT_EQ(first.size(), MaxMutexNameLength);
  EXPECT_EQ(second.size(), MaxMutexNameLength);
  EXPECT_NE(first, second);
  // The end of the path survives the shortening. Cutting off the end instead would drop the part
  // in which these two paths differ.
  EXPECT_TRUE(first.ends_with("/X/UNINS000.DAT")) << first;
  EXPECT_EQ(first.find('\\'), std::string::npos);
  // Letter case must not matter in the shortened form either.
  EXPECT_EQ(UninstallMutexName(folder + "\\X\\UNINS000.DAT"), first);
}

UndoRecord Record(uint8_t kind, const std::string& path, uint32_t flags) {
  UndoRecord record;
  record.Kind = kind;
  record.ExtraData = flags;
  // The terminator is added by hand, since the record is filled directly and not through the log's
  // Add.
  record.Data = path + '\0';
  return record;
}

TEST(UninstallRetryDirs, TheFoldersHoldingTheUninstallerNewestFirst) {
  // Oldest first, as the installation appended them.
  const std::vector<UndoRecord> records = {
      Record(ukRemoveTree, "C:\\Firma\\Programm", tfUninstallOnly | tfRemoveDir),  // an uninstall deletion
      Record(ukRemoveTree, "C:\\Firma\\Programm\\Cache", tfUninstallOnly | tfDeleteFiles | tfRecurse),
      Record(ukRemoveTree, "C:\\Firma", tfRemoveDir),
      Record(ukRemoveTree, "C:\\Firma\\Programm", tfRemoveDir | tfNotifyShell),
      Record(ukRemoveTree, "C:\\Firma\\Programm\\Daten", tfRemoveDir),  // below the uninstaller
      Record(ukRemoveTree, "C:\\Firmen", tfRemoveDir),                  // a name that only begins alike
      Record(ukRemoveTree, "C:\\Andere", tfRemoveDir),
      Record(ukRemoveTree, "C:\\Firma\\*.tmp", tfDeleteFiles),  // files only
      Record(ukRemoveFile, "C:\\Firma\\Programm\\a.txt", 0),
      Record(ukRemoveTree, "c:\\firma\\programm\\", tfRemoveDir),  // letter case and a trailing backslash
  };
  // The list is walked from the last record to the first. A record stays if it is a ukRemoveTree
  // with tfRemoveDir and its path is the uninstaller's folder or a parent of it.
  const std::vector<RetryDir> dirs = DirectoriesToRetry(records, "C:\\Firma\\Programm");
  std::vector<std::string> paths;
  // Joining path and notification lets one comparison check the order, the spelling and the flag.
  for (const RetryDir& dir : dirs) paths.push_back(dir.Path + (dir.NotifyShell ? " notify" : ""));
  // Repeated folders are not merged: C:\Firma\Programm appears three times, each as its record
  // spells it and with its own notify flag.
  EXPECT_EQ(paths, (std::vector<std::string>{"c:\\firma\\programm\\", "C:\\Firma\\Programm notify", "C:\\Firma",
                                             "C:\\Firma\\Programm"}));
  EXPECT_TRUE(DirectoriesToRetry(records, "D:\\Woanders").empty());
}

// Kind decides first and flags second: a launched program counts whatever its flags, a file only
// with ffSharedCount. In registry records ExtraData is a root key, so its bits must not be read as
// flags.
TEST(UninstallOnceOnly, ProgramsAndSharedCountersAreNeverUndoneTwice) {
  const struct {
    UndoRecord record;
    bool onceOnly;
  } cases[] = {
      {Record(ukLaunchProgram, "C:\\App\\aufraeumen.exe", 0), true},
      {Record(ukLaunchProgram, "C:\\App\\aufraeumen.exe", rfNoWait), true},
      {Record(ukRemoveFile, "C:\\App\\gemeinsam.dll", ffSharedCount), true},
      {Record(ukRemoveFile, "C:\\App\\gemeinsam.dll", ffSharedCount | ffExistedBefore | ffUnregister), true},
      {Record(ukRemoveFile, "C:\\App\\programm.exe", ffExistedBefore | ffUnregister | ffFont), false},
      {Record(ukRemoveTree, "C:\\App", tfRemoveDir), false},
      {Record(ukRemoveRegValue, "Software\\App", 0x08), false},  // the root key, not a flag set
      {Record(ukRemoveRegKey, "Software\\App", 0x80000001), false},
  };
  // The cast prints the kind as a number, where an eight-bit value would be streamed as a
  // character.
  for (const auto& c : cases) EXPECT_EQ(UndoIsOnceOnly(c.record), c.onceOnly) << int(c.record.Kind) << " " << c.record.ExtraData;
}

}  // namespace
