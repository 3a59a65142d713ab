// The uninstaller program that the build adds to a setup that can be uninstalled, where ombrel
// finds it, and how list and verify show it.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <sstream>

#include "compiler/file_time.h"
#include "compiler/listing.h"
#include "compiler/setup_reader.h"
#include "compiler/uninstaller.h"
#include "compiler/verify.h"
#include "compiler/writer/setup_writer.h"
#include "startup/winversion.h"
#include "tests/native/compiler_test_support.h"

namespace fs = std::filesystem;

namespace {

const fs::path ProgramWithVersion = fs::path(OB_SOURCE_DIR) / "compiler/testdata/hello64.exe";  // 1.2.0.15

const std::string TwoFiles = "[setup]\napp_title = \"U\"\n[[files]]\nsource = \"app/*\"\ndest_dir = \"{app}\"\n";

std::vector<FileRecord> FilesOf(const fs::path& dir) {
  return ReadSetupUnfiltered(LocateSetup(dir, 0, std::nullopt)).Data.Entries.Files;
}

uint32_t Adler32(const std::string& bytes) {
  return static_cast<uint32_t>(adler32(1, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

TEST(Uninstaller, AddedFirstWithTheProgramsBytesVersionAndTime) {
  CompilerScratch scratch;
  scratch.Write("app/a.txt", "a");
  scratch.Write("app/b.txt", "bb");
  const std::string program = CompilerScratch::Read(ProgramWithVersion);
  const fs::path uninstaller = scratch.Write("tools/uninst.exe", program);
  // 2001-09-09 01:46:40 UTC, read as wall-clock time of a zone without offset.
  fs::last_write_time(uninstaller, std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(1'000'000'000))));
  ScopedEnv tz("TZ", "UTC0");

  BuildOptions options = scratch.Options();
  options.Uninstaller = uninstaller;
  const BuildResult result = BuildSetup(scratch.Parse(TwoFiles), options);
  EXPECT_EQ(result.FileCount, 3u);
  EXPECT_EQ(result.Uninstaller, uninstaller);

  const auto files = FilesOf(options.OutputDir);
  ASSERT_EQ(files.size(), 3u);
  const FileRecord& u = files[0];
  EXPECT_EQ(u.FileFlags, ffIsUninstaller);
  EXPECT_EQ(u.DestPath.Text(), "{app}\\uninst.exe");
  EXPECT_EQ(u.Versions, (WinVersionRange{0x03330400, 0}));  // the setup's minimum, no upper limit
  EXPECT_EQ(u.FileSize, program.size());
  EXPECT_EQ(u.DataChecksum, Adler32(program));
  EXPECT_EQ(u.FileFlags2, ff2HasVersion);
  EXPECT_EQ(u.VersionMS, 0x00010002);
  EXPECT_EQ(u.VersionLS, 0x0000000F);
  const uint64_t time = WallClockFileTime(2001, 9, 9, 1, 46, 40, 0);
  EXPECT_EQ(u.FileTimeLow, static_cast<uint32_t>(time));
  EXPECT_EQ(u.FileTimeHigh, static_cast<uint32_t>(time >> 32));
  EXPECT_EQ(files[1].DestPath.Text(), "{app}\\a.txt");
  EXPECT_EQ(files[2].DestPath.Text(), "{app}\\b.txt");
  EXPECT_EQ(files[1].FileFlags, 0);

  // Its data opens the first slice and reads back as the program's.
  const auto report = VerifySetup(LocateSetup(options.OutputDir, 0, std::nullopt));
  EXPECT_TRUE(report.Faults.empty()) << report.Faults.front();
  EXPECT_EQ(report.FilesChecked, 3u);
  EXPECT_EQ(ReadSetupUnfiltered(LocateSetup(options.OutputDir, 0, std::nullopt)).Data.Entries.FileLocations[0],
            (FileLocationRecord{1, 1, 12}));
}

// Only a setup that can be uninstalled and names no uninstaller of its own gets one.
TEST(Uninstaller, AddedOnlyWhenUninstallIsOnAndTheAuthorNamesNone) {
  CompilerScratch scratch;
  scratch.Write("app/a.txt", "a");
  scratch.Write("mine.exe", "mine");
  const struct Case {
    const char* name;
    std::string manifest;
    bool added;
    std::vector<std::string> expected;  // per file: U for an uninstaller, then its size
  } cases[] = {
      {"uninstall on, none named", TwoFiles, true, {"U 28", "- 1"}},
      {"the author's own", TwoFiles + "[[files]]\nsource = \"mine.exe\"\nis_uninstaller = true\n", false, {"- 1", "U 4"}},
      {"uninstall off", "[setup]\napp_title = \"U\"\nwith_uninstall = false\n[[files]]\nsource = \"app/*\"\ndest_dir = \"{app}\"\n",
       false, {"- 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BuildResult result = scratch.Build(c.manifest);
    EXPECT_EQ(!result.Uninstaller.empty(), c.added);
    std::vector<std::string> got;
    for (const FileRecord& f : FilesOf(scratch.Root() / "out"))
      got.push_back(((f.FileFlags & ffIsUninstaller) ? "U " : "- ") + std::to_string(f.FileSize));
    EXPECT_EQ(got, c.expected);
  }
}

TEST(Uninstaller, NoneFoundIsAnErrorNamingThePlacesAndNothingIsWritten) {
  CompilerScratch scratch;
  scratch.Write("app/a.txt", "a");
  const Manifest manifest = scratch.Parse(TwoFiles);
  BuildOptions options;
  options.OutputDir = scratch.Root() / "out";
  options.ProgramPath = scratch.Root() / "build/native/compiler/ombrel";
  const std::string root = scratch.Root().string();
  EXPECT_EQ(BuildErrorOf(manifest, options),
            "the setup can be uninstalled (with_uninstall), but no uninstaller program was found; looked for\n  " + root +
                "/build/native/compiler/uninst.exe\n  " + root + "/build/native/share/ombrel/uninst.exe\n  " + root +
                "/build/native/uninstaller/uninst.exe\n  " + root +
                "/build/win32/uninstaller/uninst.exe\nname one with --uninstaller FILE, or set with_uninstall = false");
  EXPECT_FALSE(fs::exists(options.OutputDir));

  options.Uninstaller = scratch.Root() / "missing.exe";
  EXPECT_EQ(BuildErrorOf(manifest, options), "--uninstaller: " + root + "/missing.exe is not a file");
  EXPECT_FALSE(fs::exists(options.OutputDir));
}

// An installed ombrel has it beside itself (Windows) or in ../share/ombrel (Linux); one in a build
// tree finds the uninstaller of its own tree, else the shipped 32-bit one of the win32 tree beside.
TEST(Uninstaller, SearchedBesideOmbrelThenInShareThenInItsBuildTreeThenInTheWin32Tree) {
  CompilerScratch scratch;
  scratch.Write("app/a.txt", "a");
  const fs::path ombrel = scratch.Root() / "build/win64/compiler/ombrel.exe";
  const fs::path places[] = {scratch.Write("build/win64/compiler/uninst.exe", "beside"),
                             scratch.Write("build/win64/share/ombrel/uninst.exe", "the installed layout"),
                             scratch.Write("build/win64/uninstaller/uninst.exe", "the same tree"),
                             scratch.Write("build/win32/uninstaller/uninst.exe", "the 32-bit tree")};
  EXPECT_EQ(UninstallerPlaces(ombrel), std::vector<fs::path>(std::begin(places), std::end(places)));
  for (const fs::path& expected : places) {
    SCOPED_TRACE(expected);
    EXPECT_EQ(FindUninstaller(ombrel), expected);
    BuildOptions options = scratch.Options();
    options.Uninstaller.clear();
    options.ProgramPath = ombrel;
    EXPECT_EQ(BuildSetup(scratch.Parse(TwoFiles), options).Uninstaller, expected);
    EXPECT_EQ(FilesOf(options.OutputDir).at(0).FileSize, fs::file_size(expected));
    fs::remove(expected);
  }
  EXPECT_FALSE(FindUninstaller(ombrel));
  // A folder of that name is no program.
  fs::create_directories(places[2]);
  EXPECT_FALSE(FindUninstaller(ombrel));
}

TEST(Uninstaller, ListAndVerifyShowIt) {
  CompilerScratch scratch;
  scratch.Write("app/a.txt", "a");
  scratch.Build(TwoFiles);
  const fs::path out = scratch.Root() / "out";
  std::ostringstream listing;
  ListSetup(ReadSetupUnfiltered(LocateSetup(out, 0, std::nullopt)).Data, listing);
  EXPECT_NE(listing.str().find("files (2)\n  [1]\n    (uninstaller) 28 bytes, installed as unins###.exe beside the "
                               "uninstall log\n    dest_path \"{app}\\uninst.exe\"\n"),
            std::string::npos)
      << listing.str();
  EXPECT_EQ(listing.str().find("(uninstaller)"), listing.str().rfind("(uninstaller)"));  // once
  // No title of its own: the listing says the one the installer gives the icon.
  EXPECT_NE(listing.str().find("uninstall_icon_title \"\" (so the installer names it \"Deinstalliere U\")"),
            std::string::npos) << listing.str();

  VerifyReport report = VerifySetup(LocateSetup(out, 0, std::nullopt));
  EXPECT_TRUE(report.Faults.empty()) << report.Faults.front();
  EXPECT_EQ(report.UninstallerFile, 1u);
  EXPECT_EQ(report.UninstallerSize, 28u);

  // A setup that registers itself for removal but carries no uninstaller (from an earlier ombrel,
  // or another writer) is at fault: the entry is there, no longer marked.
  SetupData data = ReadSetupUnfiltered(LocateSetup(out, 0, std::nullopt)).Data;
  data.Entries.Files[0].FileFlags = 0;
  WriteBytesToFile((out / "SETUP.0").string(), BuildSetupData(data));
  report = VerifySetup(LocateSetup(out, 0, std::nullopt));
  EXPECT_EQ(report.UninstallerFile, 0u);
  ASSERT_EQ(report.Faults.size(), 1u);
  EXPECT_EQ(report.Faults[0].Message,
            "the setup can be uninstalled (with_uninstall), but no file entry is the uninstaller");
}

}  // namespace
