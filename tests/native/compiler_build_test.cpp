/*
 * Builds small setups from manifests in a scratch folder, then checks the output through two
 * readers: the installer's own loader and the compiler's verify pass. Most tests write source
 * files, build, and compare the loaded records or the reported faults with exact values. The
 * layout they rely on is SETUP.0 for the setup data and numbered slices for the file data, or one
 * file holding both. Several tests build first to learn sizes or offsets, then use those numbers
 * to place a boundary or a piece of damage. Noise bytes keep packed data large enough to fill the
 * small slices.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <set>

#include "common/errors.h"
#include "compiler/file_time.h"
#include "compiler/setup_reader.h"
#include "compiler/verify.h"
#include "formats/slices/slice_format.h"
#include "startup/winversion.h"
#include "tests/native/compiler_test_support.h"
#include "tests/native/format_fixtures.h"

namespace fs = std::filesystem;

namespace {

// Loads with the installer's own loader, as Windows 95 4.0 would run it.
SetupData LoadAsWin95(const fs::path& file, uint32_t offset = 0) {
  // These are globals that the loader runs under, so they must be set before LoadSetupData. They
  // keep these values after the return. The version has the major number in the high byte: 0x0400
  // is 4.0.
  IsNT = false;
  WindowsVersion = 0x0400;
  IsWin4 = true;
  SetupData data;
  LoadSetupData(file.string(), offset, data);
  return data;
}

// Returns a set because directory iteration has no defined order, so callers can compare with a
// plain list of names. It does not descend into subfolders, and it throws if the folder does not
// exist.
std::set<std::string> FileNames(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

// Sets the manifest keys to values that differ from each other where fields could be mixed up,
// such as the one, two and three byte texts or the three different arguments. A value that lands
// in a neighbouring field then fails a comparison.
TEST(Build, EveryFieldOfTheManifestReachesTheInstallersReader) {
  CompilerScratch scratch;
  scratch.Write("bin/app.exe", "not really a program");
  scratch.Write("lic.txt", "L");
  scratch.Write("before.txt", "BB");
  scratch.Write("after.txt", "AAA");
  scratch.Build(R"(
[setup]
app_title = "T"
app_title_ver = "T 2"
footer_text = "F"
default_app_dir = "{pf}\\T"
default_group = "G"
uninstall_icon_title = "U"
min_win_version = { win = "4.0", nt = "4.0" }
below_win_version = { win = "4.10", nt = "5.1" }
background_color = "appworkspace"
with_uninstall = false
uses_app_dir = false
no_dir_page = true
no_dir_exists_warning = true
no_group_page = true
offer_no_icons = true
restart_always = true
solid_background = true
uninstall_icon_always = true
replace_uninstall_key = true
license_file = "lic.txt"
info_before_file = "before.txt"
info_after_file = "after.txt"

[[dirs]]
dir_path = "{app}\\D"
min_win_version = { win = "3.95", nt = "4.0" }
below_win_version = { win = "4.01", nt = "0" }
keep_on_uninstall = true
remove_after_install = true
remove_even_if_existed = true

[[files]]
source = "bin/app.exe"
dest_path = "{app}\\A.EXE"
font_title = "Fnt"
file_time = 1999-12-31T23:59:58.5
version = "1.2.3.4"
attributes = ["readonly", "hidden", "system", "archive"]
replace_mode = "replace_unless_newer"
confirm_replace = true
keep_on_uninstall = true
replace_on_restart = true
remove_after_install = true
register_server = true
count_shared = true
is_readme = true
is_uninstaller = true
compare_time_if_same_version = true

[[icons]]
icon_path = "{group}\\I"
target_path = "{app}\\A.EXE"
arguments = "/x"
start_in = "{app}"
icon_file = "{app}\\i.ico"
icon_index = -3
keep_on_uninstall = true
start_minimized = true
only_if_target_exists = true

[[ini]]
ini_file = "{win}\\x.ini"
section = "S"
key_name = "K"
value_text = "V"
only_if_key_missing = true
remove_key_on_uninstall = true
remove_section_on_uninstall = true
remove_section_if_empty_on_uninstall = true
write_key = false

[[registry]]
root_key = "HKCR"
sub_key = "K1"
value_name = "N1"
value_kind = "expand_string"
value_data = "%PATH%"
only_if_value_missing = true
remove_value_on_uninstall = true
clear_value_on_uninstall = true
remove_reg_key_on_uninstall = true
remove_reg_key_if_empty_on_uninstall = true

[[registry]]
root_key = "HKLM"
sub_key = "K2"
value_kind = "dword"
value_data = -2

[[registry]]
root_key = "HKCU"
sub_key = "K3"
value_kind = "binary"
value_data = "00 01 fe"

[[install_delete]]
delete_path = "{app}\\*.tmp"
delete_kind = "delete_dir_if_empty"

[[uninstall_delete]]
delete_path = "{app}\\logs"
delete_kind = "delete_files_and_dirs"

[[run]]
program = "{app}\\A.EXE"
arguments = "/run"
start_in = "{tmp}"
no_wait = true

[[uninstall_run]]
program = "{app}\\A.EXE"
arguments = "/uninstall"
)");
  // The manifest's version ranges must include Windows 4.0, which this load pretends to run on.
  // The header allows 4.0 up to but not including 4.10, and the folder entry 3.95 up to but not
  // including 4.01.
  const SetupData d = LoadAsWin95(scratch.Root() / "out/SETUP.0");
  const DataHeader& h = d.Header;
  EXPECT_EQ(h.AppTitle.Text(), "T");
  EXPECT_EQ(h.AppTitleVer.Text(), "T 2");
  EXPECT_EQ(h.FooterText.Text(), "F");
  EXPECT_EQ(h.DefaultAppDir.Text(), "{pf}\\T");
  EXPECT_EQ(h.DefaultGroup.Text(), "G");
  EXPECT_EQ(h.UninstallIconTitle.Text(), "U");
  // The NT version fills the high word and the Windows version the low word, each with the major
  // number in its upper byte.
  EXPECT_EQ(h.Versions.MinWinVersion, 0x04000400u);
  EXPECT_EQ(h.Versions.BelowWinVersion, 0x050A040Au);  // one digit counts tenths: "5.1" is 5.10
  // The high bit marks a system colour, and the low part is its Windows index: COLOR_APPWORKSPACE
  // is 12, or 0x0C.
  EXPECT_EQ(h.BackgroundColor, static_cast<int32_t>(0x8000000C));
  // The comparison is exact, so an extra bit fails as well as a missing one. The keys set to
  // false, with_uninstall and uses_app_dir, must leave no bit here.
  EXPECT_EQ(h.Flags, hfNoDirPage | hfNoDirExistsWarning | hfNoGroupPage | hfOfferNoIcons | hfRestartAlways);
  EXPECT_EQ(h.Flags2, hf2SolidBackground | hf2UninstallIconAlways | hf2ReplaceUninstallKey);
  // The manifest names files, but the loaded data carries their contents.
  EXPECT_EQ(d.LicenseText, "L");
  EXPECT_EQ(d.InfoBeforeText, "BB");
  EXPECT_EQ(d.InfoAfterText, "AAA");

  ASSERT_EQ(d.Entries.Dirs.size(), 1u);
  EXPECT_EQ(d.Entries.Dirs[0].DirPath.Text(), "{app}\\D");
  // Unlike the header, the two halves differ here, so swapped words would show: NT 4.0 gives
  // 0x0400 and Windows 3.95 gives 0x035F, since 95 is 0x5F.
  EXPECT_EQ(d.Entries.Dirs[0].Versions.MinWinVersion, 0x0400035Fu);
  EXPECT_EQ(d.Entries.Dirs[0].Versions.BelowWinVersion, 0x00000401u);
  EXPECT_EQ(d.Entries.Dirs[0].DirFlags, dfKeepOnUninstall | dfRemoveAfterInstall | dfRemoveEvenIfExisted);

  // Exactly one record, because with_uninstall = false keeps the uninstaller out of the file list.
  // With it on, the uninstaller adds a record of its own.
  ASSERT_EQ(d.Entries.Files.size(), 1u);
  const FileRecord& f = d.Entries.Files[0];
  EXPECT_EQ(f.DestPath.Text(), "{app}\\A.EXE");
  EXPECT_EQ(f.FontTitle.Text(), "Fnt");
  // The last argument is in nanoseconds, so the manifest's .5 second becomes 500'000'000. File
  // times count units of 100 ns, which makes it 5,000,000 ticks.
  const uint64_t time = WallClockFileTime(1999, 12, 31, 23, 59, 58, 500'000'000);
  EXPECT_EQ(f.FileTimeLow, static_cast<uint32_t>(time));
  EXPECT_EQ(f.FileTimeHigh, static_cast<uint32_t>(time >> 32));
  // Pins the helper's own result to a literal. Without this, an error in WallClockFileTime could
  // agree with the same error in the build and go unnoticed.
  EXPECT_EQ(time, 125'911'583'985'000'000ull);  // 1999-12-31 23:59:58.5 as a file time
  EXPECT_EQ(f.VersionMS, 0x00010002);
  EXPECT_EQ(f.VersionLS, 0x00030004);
  EXPECT_EQ(f.FileSize, 20u);
  EXPECT_EQ(f.DataChecksum, 0x4EFA0794u);  // Adler-32 of "not really a program"
  EXPECT_GT(f.PackedSize, 8);
  // The sum of the Windows attribute bits: readonly 1, hidden 2, system 4 and archive 0x20.
  EXPECT_EQ(f.Attributes, 0x27u);
  EXPECT_EQ(f.ReplaceMode, ReplaceUnlessNewer);
  // Eight flag keys of the file entry fill this byte completely. The ninth,
  // compare_time_if_same_version, goes into FileFlags2, where ff2HasVersion is also expected
  // because the entry gives a version.
  EXPECT_EQ(f.FileFlags, 0xFF);
  EXPECT_EQ(f.FileFlags2, ff2CompareTimeIfSameVersion | ff2HasVersion);
  EXPECT_EQ(d.Entries.FileLocations[0].FirstDisk, 1);
  // The first file's data begins right behind the slice's 12-byte header, so offsets in a sliced
  // setup count from the start of the slice file.
  EXPECT_EQ(d.Entries.FileLocations[0].StartOffset, 12);

  // at() throws when the list is empty, so a lost entry ends the test with a failure instead of
  // reading out of bounds.
  const IconRecord& i = d.Entries.Icons.at(0);
  EXPECT_EQ(i.IconPath.Text(), "{group}\\I");
  EXPECT_EQ(i.TargetPath.Text(), "{app}\\A.EXE");
  EXPECT_EQ(i.Arguments.Text(), "/x");
  EXPECT_EQ(i.StartIn.Text(), "{app}");
  EXPECT_EQ(i.IconFile.Text(), "{app}\\i.ico");
  EXPECT_EQ(i.IconIndex, -3);
  EXPECT_EQ(i.IconFlags, icKeepOnUninstall | icStartMinimized | icOnlyIfTargetExists);

  const IniRecord& n = d.Entries.IniEntries.at(0);
  EXPECT_EQ(n.IniFile.Text(), "{win}\\x.ini");
  EXPECT_EQ(n.Section.Text(), "S");
  EXPECT_EQ(n.KeyName.Text(), "K");
  EXPECT_EQ(n.ValueText.Text(), "V");
  // The four keys set to true give four bits. write_key = false must not add one.
  EXPECT_EQ(n.IniFlags, inOnlyIfKeyMissing | inRemoveKeyOnUninstall | inRemoveSectionOnUninstall |
                            inRemoveSectionIfEmptyOnUninstall);

  ASSERT_EQ(d.Entries.Registry.size(), 3u);
  const RegistryRecord& r = d.Entries.Registry[0];
  // The root keys are stored as the Windows predefined handle values: HKCR 0x80000000, HKCU
  // 0x80000001 and HKLM 0x80000002.
  EXPECT_EQ(r.RootKey, 0x80000000u);
  EXPECT_EQ(r.SubKey.Text(), "K1");
  EXPECT_EQ(r.ValueName.Text(), "N1");
  EXPECT_EQ(r.ValueKind, rvExpandString);
  EXPECT_EQ(r.ValueData.Text(), "%PATH%");
  // Five flag keys are set for this entry, and together they fill the low five bits.
  EXPECT_EQ(r.RegFlags, 0x1F);
  EXPECT_EQ(d.Entries.Registry[1].RootKey, 0x80000002u);
  EXPECT_EQ(d.Entries.Registry[1].ValueKind, rvDWord);
  // A dword is stored as four little-endian bytes, so -2, which is 0xFFFFFFFE, starts with FE.
  EXPECT_EQ(d.Entries.Registry[1].ValueData.Bytes(), std::string("\xFE\xFF\xFF\xFF", 4));
  EXPECT_EQ(d.Entries.Registry[2].RootKey, 0x80000001u);
  // The length must be given explicitly: the data starts with a 0 byte, and a string made from the
  // bare literal would be empty.
  EXPECT_EQ(d.Entries.Registry[2].ValueData.Bytes(), std::string("\x00\x01\xFE", 3));

  EXPECT_EQ(d.Entries.InstallDeletes.at(0).DeletePath.Text(), "{app}\\*.tmp");
  EXPECT_EQ(d.Entries.InstallDeletes.at(0).DeleteKind, DeleteDirIfEmpty);
  EXPECT_EQ(d.Entries.UninstallDeletes.at(0).DeleteKind, DeleteFilesAndDirs);
  EXPECT_EQ(d.Entries.Runs.at(0).Program.Text(), "{app}\\A.EXE");
  EXPECT_EQ(d.Entries.Runs.at(0).Arguments.Text(), "/run");
  EXPECT_EQ(d.Entries.Runs.at(0).StartIn.Text(), "{tmp}");
  EXPECT_EQ(d.Entries.Runs.at(0).RunFlags, rnNoWait);
  EXPECT_EQ(d.Entries.UninstallRuns.at(0).Arguments.Text(), "/uninstall");
  // This entry does not set no_wait, so it shows that the flag of the run entry above does not
  // leak into the uninstall list.
  EXPECT_EQ(d.Entries.UninstallRuns.at(0).RunFlags, 0);
}

// A diskSize of 0 leaves out the [output] section, so the build uses its default slice size. The
// uninstaller is switched off so that f1.bin is the first file and the offsets can be computed
// from its packed size alone.
std::string SpanningManifest(uint32_t diskSize) {
  const std::string output = diskSize ? "[output]\ndisk_size = " + std::to_string(diskSize) + "\n" : "";
  return "[setup]\napp_title = \"S\"\nwith_uninstall = false\n" + output +
         "[[files]]\nsource = \"f*.bin\"\ndest_dir = \"{app}\"\n";
}

// Three incompressible files; the slice size is chosen from their packed sizes so that the data
// meets each boundary case exactly.
TEST(Build, SpansSlicesAtExactBoundaries) {
  // The probe build only serves to learn the packed size of file 1. The cases depend on later
  // builds packing the same bytes to the same size.
  CompilerScratch scratch;
  scratch.Write("f1.bin", NoiseBytes(3000, 1));
  scratch.Write("f2.bin", NoiseBytes(1000, 2));
  scratch.Write("f3.bin", NoiseBytes(500, 3));
  scratch.Build(SpanningManifest(0), "probe");
  const auto probe = LoadAsWin95(scratch.Root() / "probe/SETUP.0").Entries.Files;
  // Adds the 12-byte slice header, the 4-byte header in front of each file's data, and the packed
  // data itself.
  const uint32_t end1 = 12 + 4 + static_cast<uint32_t>(probe[0].PackedSize);  // where file 2 would start

  struct Case {
    const char* name;
    uint32_t diskSize;
    int firstOfFile2;
    // -1 means the offset is not checked, because in that case it depends on how far file 1
    // reaches into its last slice.
    int32_t offsetOfFile2;
  } cases[] = {
      {"file 1 ends exactly at the end of slice 1", end1, 2, 12},
      {"3 bytes left: the data header moves to the next slice", end1 + 3, 2, 12},
      {"4 bytes left: the data header stays, the stream starts in slice 2", end1 + 4, 1, static_cast<int32_t>(end1)},
      {"file 1 spans three slices", 1200, 3, -1},
  };
  // The 4-byte data header is not split between slices. With 3 bytes left it moves to slice 2, at
  // offset 12 behind the slice header. With 4 left it fits exactly, so file 2 starts at end1 in
  // slice 1 though its stream follows in slice 2. At 1200 bytes a slice holds 1188 bytes of data,
  // so about 3000 bytes need three slices.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = "out" + std::to_string(c.diskSize);
    const BuildResult result = scratch.Build(SpanningManifest(c.diskSize), out);
    const VerifyReport report = VerifySetup(LocateSetup(scratch.Root() / out, 0, std::nullopt));
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(report.Faults.empty()) << report.Faults.front();
    EXPECT_EQ(report.FilesChecked, 3u);
    const auto loaded = LoadAsWin95(scratch.Root() / out / "SETUP.0").Entries;
    EXPECT_EQ(loaded.FileLocations[0].FirstDisk, 1);
    EXPECT_EQ(loaded.FileLocations[1].FirstDisk, c.firstOfFile2);
    if (c.offsetOfFile2 >= 0) {
      EXPECT_EQ(loaded.FileLocations[1].StartOffset, c.offsetOfFile2);
    }
    // In the first three cases the slice is at least as long as file 1 needs, so the file also
    // ends in slice 1.
    EXPECT_EQ(loaded.FileLocations[0].LastDisk, c.diskSize == 1200 ? 3 : 1);
    // Counts from 1 because the size limit is checked on the data slices and not on SETUP.0.
    for (int n = 1; n <= result.SliceCount; ++n)
      EXPECT_LE(fs::file_size(scratch.Root() / out / ("SETUP." + std::to_string(n))), c.diskSize);
  }
}

TEST(Build, SameManifestAndSourcesGiveIdenticalBytes) {
  CompilerScratch scratch;
  // The noise part grows from 0 to 7700 bytes while the run of x stays at 5000, so the files
  // differ in size and in how well they pack.
  for (int i = 0; i < 12; ++i) scratch.Write("d/f" + std::to_string(i), NoiseBytes(700 * i, i) + std::string(5000, 'x'));
  const std::string manifest = "[setup]\napp_title = \"D\"\n[output]\ndisk_size = 9000\n"
                               "[[files]]\nsource = \"d/*\"\ndest_dir = \"{app}\"\n";
  const BuildResult one = scratch.Build(manifest, "one", 1);
  const BuildResult many = scratch.Build(manifest, "many", 4);
  // Makes sure the output really spans several slices. The equal counts must hold before the loop
  // below, which takes its range from the first build only.
  ASSERT_GT(one.SliceCount, 2);
  ASSERT_EQ(one.SliceCount, many.SliceCount);
  for (int n = 0; n <= one.SliceCount; ++n) {
    const std::string name = "SETUP." + std::to_string(n);
    EXPECT_EQ(CompilerScratch::Read(scratch.Root() / "one" / name), CompilerScratch::Read(scratch.Root() / "many" / name))
        << name;
  }
}

// Every byte of every output file matters: flipping any one of them is reported.
TEST(Build, VerifyFindsAFlippedByteAnywhere) {
  // The small slice size spreads the data over several files, and the set includes an empty file,
  // a well-packing one and a noisy one. The licence text puts more content into the setup data.
  CompilerScratch scratch;
  scratch.Write("a.txt", std::string(600, 'a') + "end");
  scratch.Write("b.bin", NoiseBytes(500, 7));
  scratch.Write("c.txt", "");
  const BuildResult result = scratch.Build(R"(
[setup]
app_title = "V"
license_file = "a.txt"
[output]
disk_size = 200
[[files]]
source = "*.*"
dest_dir = "{app}"
)");
  ASSERT_GE(result.SliceCount, 3);
  const fs::path dir = scratch.Root() / "out";
  // The intact build must verify without faults first. Otherwise each flip below would seem to be
  // found whatever verify did.
  ASSERT_TRUE(VerifySetup(LocateSetup(dir, 0, std::nullopt)).Faults.empty());
  for (const auto& output : result.Outputs) {
    std::string bytes = CompilerScratch::Read(output);
    for (size_t at = 0; at < bytes.size(); ++at) {
      // XOR with 0xFF inverts all eight bits, so the byte is certain to change. The same XOR after
      // the check restores it, which leaves one wrong byte at a time.
      bytes[at] ^= static_cast<char>(0xFF);
      // The stream is a temporary that closes at the end of the statement, so the bytes are on
      // disk before verify reads them. Binary mode keeps newline bytes unchanged.
      std::ofstream(output, std::ios::binary) << bytes;
      try {
        EXPECT_FALSE(VerifySetup(LocateSetup(dir, 0, std::nullopt)).Faults.empty())
            << output.filename() << " byte " << at;
      } catch (const EAbort&) {
        // The installer's loader ended with FatalError: also a fault found.
      }
      bytes[at] ^= static_cast<char>(0xFF);
    }
    // The file on disk still has its last byte flipped at this point. Writing the restored bytes
    // keeps that damage out of the checks on the next file.
    std::ofstream(output, std::ios::binary) << bytes;
  }
  // A slice that is one byte short, or the data of a file moved by one byte, is found as well.
  const fs::path slice2 = dir / "SETUP.2";
  std::string bytes = CompilerScratch::Read(slice2);
  std::ofstream(slice2, std::ios::binary) << bytes.substr(0, bytes.size() - 1);
  EXPECT_FALSE(VerifySetup(LocateSetup(dir, 0, std::nullopt)).Faults.empty());
}

// The checks verify makes beyond reading each file's data, each naming the slice at fault.
TEST(Build, VerifyNamesTheSliceAtFault) {
  // Each case damages a fresh build in its own way and returns the text that verify must report
  // for it.
  CompilerScratch scratch;
  scratch.Write("a.bin", NoiseBytes(700, 1));
  scratch.Write("b.bin", NoiseBytes(300, 2));
  const std::string manifest =
      "[setup]\napp_title = \"V\"\n[output]\ndisk_size = 200\n[[files]]\nsource = \"*.bin\"\ndest_dir = \"{app}\"\n";
  struct Case {
    const char* name;
    // The second argument is the number of the last slice, which is known only after the build, so
    // the expected file name is made inside the function.
    std::function<std::string(const fs::path& dir, int last)> damage;  // returns the fault expected
  } cases[] = {
      {"a slice is missing",
       [](const fs::path& dir, int) {
         fs::remove(dir / "SETUP.2");
         return std::string("SETUP.2 is missing");
       }},
      {"a slice is one byte short",
       [](const fs::path& dir, int) {
         // The header still records the full 200 bytes, so cutting one byte makes it disagree with
         // the real file size.
         fs::resize_file(dir / "SETUP.2", 199);
         return std::string("SETUP.2: the slice header gives 200 bytes, the file has 199");
       }},
      {"bytes after the last file's data",
       [](const fs::path& dir, int last) {
         const fs::path slice = dir / SliceFileName(last);
         std::string bytes = CompilerScratch::Read(slice) + "extra";
         // Bytes 8 to 11 of the slice header hold the file's size, little-endian. Updating them
         // keeps the size check satisfied, so the five added bytes must be found by comparing with
         // where the last file's data ends.
         bytes.replace(8, 4, Le32(static_cast<uint32_t>(bytes.size())));
         std::ofstream(slice, std::ios::binary) << bytes;
         return SliceFileName(last) + ": 5 bytes after the last file's data";
       }},
      {"a further slice that no data reaches",
       [](const fs::path& dir, int last) {
         // A copy of slice 1 has a consistent header of its own, so what is wrong with it is that
         // no file's data extends that far.
         fs::copy_file(dir / "SETUP.1", dir / SliceFileName(last + 1));
         return SliceFileName(last + 1) + " exists, but no file's data reaches it";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Building anew into the same folder replaces what the previous case removed or changed.
    const BuildResult result = scratch.Build(manifest);
    ASSERT_GE(result.SliceCount, 3);
    const std::string expected = c.damage(scratch.Root() / "out", result.SliceCount);
    const auto faults = VerifySetup(LocateSetup(scratch.Root() / "out", 0, std::nullopt)).Faults;
    // Damage may cause further faults, so it is enough that one message contains the expected
    // text.
    EXPECT_TRUE(std::any_of(faults.begin(), faults.end(),
                            [&](const VerifyFault& fault) { return fault.Message.find(expected) != std::string::npos; }))
        << "expected: " << expected << "\nfirst fault: " << (faults.empty() ? "none" : faults.front().Message);
  }
}

// Every file whose data lies in a missing or damaged slice fails for the same reason: one fault
// counts them and says what to do.
TEST(Build, VerifyGivesOneFaultPerCauseWithAHint) {
  CompilerScratch scratch;
  // Numbering from 100 gives all names the same length. A file takes about 154 bytes with its data
  // header, so a 700-byte slice holds parts of several files and one damaged slice affects more
  // than one.
  for (int i = 0; i < 40; ++i) scratch.Write("d/f" + std::to_string(100 + i), NoiseBytes(150, i));
  const std::string manifest =
      "[setup]\napp_title = \"V\"\n[output]\ndisk_size = 700\n[[files]]\nsource = \"d/*\"\ndest_dir = \"{app}\"\n";
  const struct {
    const char* name;
    std::function<void(const fs::path&)> damage;
    const char* message;
    const char* hint;
  } cases[] = {
      {"a missing slice", [](const fs::path& dir) { fs::remove(dir / "SETUP.3"); }, "SETUP.3 is missing",
       "copy every slice"},
      {"a slice cut short", [](const fs::path& dir) { fs::resize_file(dir / "SETUP.3", 650); }, "SETUP.3: the slice header",
       "copy the build's output folder anew"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GE(scratch.Build(manifest).SliceCount, 5);
    c.damage(scratch.Root() / "out");
    const auto faults = VerifySetup(LocateSetup(scratch.Root() / "out", 0, std::nullopt)).Faults;
    // A single fault must stand for all the files that depend on slice 3. The checks below look
    // for the cause, the count of further files and the hint within it.
    ASSERT_EQ(faults.size(), 1u) << faults.front().Message << "\nthen: " << faults.back().Message;
    EXPECT_NE(faults[0].Message.find(c.message), std::string::npos) << faults[0].Message;
    EXPECT_NE(faults[0].Message.find("more files for the same reason"), std::string::npos) << faults[0].Message;
    EXPECT_NE(faults[0].Hint.find(c.hint), std::string::npos) << faults[0].Hint;
  }
}

// A folder without SETUP.0 that holds a setup in one file: verify names that file.
TEST(Build, VerifyOfAFolderPointsToItsSingleFile) {
  // Compares two folders without SETUP.0: one where the hint must name the single file, and an
  // empty one where it must say that there is no setup.
  CompilerScratch scratch;
  scratch.Write("a.txt", "alpha");
  BuildOptions options = scratch.Options();
  options.SingleFileName = "SETUP.DAT";
  BuildSetup(scratch.Parse("[setup]\napp_title = \"S\"\n[[files]]\nsource = \"a.txt\"\ndest_dir = \"{app}\"\n"), options);
  fs::create_directories(scratch.Root() / "empty");
  const struct {
    fs::path folder;
    const char* hint;
  } cases[] = {{options.OutputDir, "SETUP.DAT"}, {scratch.Root() / "empty", "holds no setup"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder.string());
    const auto faults = VerifySetup(LocateSetup(c.folder, 0, std::nullopt)).Faults;
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].Hint.find(c.hint), std::string::npos) << faults[0].Hint;
  }
}

// Wrong offsets are one cause, however many files they put out of reach; the engine's reasons
// come in the compiler's English, not in the installer's German.
TEST(Build, VerifySaysEachCauseOnceInEnglish) {
  CompilerScratch scratch;
  for (int i = 0; i < 20; ++i) scratch.Write("d/f" + std::to_string(i), NoiseBytes(300, i));
  BuildOptions options = scratch.Options();
  options.SingleFileName = "SETUP.DAT";
  const BuildResult result =
      BuildSetup(scratch.Parse("[setup]\napp_title = \"S\"\n[[files]]\nsource = \"d/*\"\ndest_dir = \"{app}\"\n"), options);
  const fs::path file = options.OutputDir / "SETUP.DAT";
  // Seven bytes past the real start puts the data of all files out of place, yet one fault is
  // expected. This must run before the file is cut below.
  const auto wrong = VerifySetup(LocateSetup(file, result.DataOffset, result.FilesOffset + 7)).Faults;
  ASSERT_EQ(wrong.size(), 1u) << wrong.back().Message;
  EXPECT_NE(wrong[0].Message.find("is not where the setup data ends"), std::string::npos) << wrong[0].Message;

  // FilesOffset is where the setup data ends, so cutting ten bytes before it shortens the setup
  // data itself, not just the file data. No files offset is passed afterwards, which keeps a wrong
  // offset from being the reported cause.
  fs::resize_file(file, result.FilesOffset - 10);
  const auto cut = VerifySetup(LocateSetup(file, result.DataOffset, std::nullopt)).Faults;
  ASSERT_FALSE(cut.empty());
  EXPECT_NE(cut[0].Message.find("the file ends before its data does"), std::string::npos) << cut[0].Message;
}

TEST(Build, SingleFileHoldsTheSetupDataThenTheFileData) {
  CompilerScratch scratch;
  scratch.Write("a.txt", "alpha");
  scratch.Write("b.txt", NoiseBytes(5000, 9));
  const Manifest manifest = scratch.Parse("[setup]\napp_title = \"S\"\n[[files]]\nsource = \"*.txt\"\ndest_dir = \"{app}\"\n");
  BuildOptions options = scratch.Options();
  options.SingleFileName = "ALL.DAT";
  const BuildResult result = BuildSetup(manifest, options);
  EXPECT_EQ(FileNames(options.OutputDir), std::set<std::string>{"ALL.DAT"});
  const fs::path single = options.OutputDir / "ALL.DAT";
  EXPECT_EQ(result.DataOffset, 0u);
  const auto back = ReadSetupUnfiltered(LocateSetup(single, 0, std::nullopt));
  // The offset returned by the build must equal the end that a separate read of the setup data
  // arrives at, since the file data follows without a gap.
  EXPECT_EQ(result.FilesOffset, back.DataEnd);
  const SetupData loaded = LoadAsWin95(single, result.DataOffset);
  // In a single file, offsets count from FilesOffset and there is no slice header, so the first
  // file is at 0, not 12. The second follows after the 4-byte data header and the packed data of
  // the first.
  EXPECT_EQ(loaded.Entries.FileLocations[0].StartOffset, 0);
  EXPECT_EQ(loaded.Entries.FileLocations[1].StartOffset, 4 + loaded.Entries.Files[0].PackedSize);
  const VerifyReport report = VerifySetup(LocateSetup(single, result.DataOffset, result.FilesOffset));
  EXPECT_TRUE(report.Faults.empty()) << report.Faults.front();
  EXPECT_EQ(report.FilesChecked, 3u);  // the uninstaller and the two
}

TEST(Build, LeavesNothingBehindWhenItFailsAndNoStaleSlicesWhenItSucceeds) {
  CompilerScratch scratch;
  scratch.Write("a.bin", NoiseBytes(3000, 1));
  scratch.Write("b.bin", "b");
  const std::string manifest = "[setup]\napp_title = \"S\"\n[output]\ndisk_size = 1000\n"
                               "[[files]]\nsource = \"*.bin\"\ndest_dir = \"{app}\"\n";
  // The manifest must be parsed while b.bin still exists, so that the wildcard finds it and the
  // failure comes from the build.
  const Manifest m = scratch.Parse(manifest);
  fs::remove(scratch.Root() / "b.bin");  // vanishes between reading the manifest and building
  const BuildOptions options = scratch.Options();
  EXPECT_THROW(BuildSetup(m, options), BuildError);
  // Listing a missing folder would throw, so this also requires that the output folder itself
  // remains, only empty.
  EXPECT_TRUE(FileNames(options.OutputDir).empty());

  // A later, smaller build removes the slices of the earlier, larger one.
  scratch.Write("b.bin", "b");
  scratch.Build(manifest);
  // A 1000-byte slice holds 988 bytes of data, so three hold 2964. The roughly 3000 bytes of a.bin
  // therefore reach a fourth slice.
  EXPECT_EQ(FileNames(options.OutputDir), (std::set<std::string>{"SETUP.0", "SETUP.1", "SETUP.2", "SETUP.3", "SETUP.4"}));
  scratch.Write("a.bin", "small now");
  scratch.Build(manifest);
  EXPECT_EQ(FileNames(options.OutputDir), (std::set<std::string>{"SETUP.0", "SETUP.1"}));
}

// The setup data stores local time: the compiling machine's zone (TZ) applies, except with
// SOURCE_DATE_EPOCH, which gives every file that moment as UTC wall-clock time.
TEST(Build, FileTimesAreLocalTimeOrSourceDateEpoch) {
  // The number of 100 ns ticks from 1601, where Windows file times start, to 1970, where Unix
  // times start.
  const uint64_t epoch1970 = 116'444'736'000'000'000ull;
  {
    ScopedEnv tz("TZ", "XYZ-2");  // two hours east of UTC, no daylight saving
    // The second member is already in 100 ns ticks and is added unchanged, while the zone adds two
    // hours: 7200 * 10'000'000 ticks.
    EXPECT_EQ(LocalFileTime({0, 5}), epoch1970 + 2 * 3600 * 10'000'000ull + 5);
  }
  {
    ScopedEnv tz("TZ", "UTC0");
    EXPECT_EQ(LocalFileTime({86400, 0}), epoch1970 + 86400 * 10'000'000ull);
  }
  CompilerScratch scratch;
  scratch.Write("a.txt", "a");
  // This zone is five hours west of UTC. If it were applied despite SOURCE_DATE_EPOCH, the stored
  // times would be five hours off the expected value.
  ScopedEnv tz("TZ", "XYZ+5");
  ScopedEnv epoch("SOURCE_DATE_EPOCH", "1000000000");
  scratch.Build("[setup]\napp_title = \"S\"\n[[files]]\nsource = \"a.txt\"\ndest_dir = \"{app}\"\n");
  const auto files = LoadAsWin95(scratch.Root() / "out/SETUP.0").Entries.Files;
  ASSERT_EQ(files.size(), 2u);  // the uninstaller gets the moment as well
  // Joins the two stored 32-bit halves into one 64-bit time, the reverse of the split checked in
  // the manifest test.
  for (const FileRecord& f : files)
    EXPECT_EQ((static_cast<uint64_t>(f.FileTimeHigh) << 32) | f.FileTimeLow, epoch1970 + 1'000'000'000ull * 10'000'000ull);
}

}  // namespace
