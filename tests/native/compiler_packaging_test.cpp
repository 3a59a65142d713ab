// What a build packages and what it leaves in the output folder: pattern and folder sources with
// excludes, never the output folder or the manifest, sources changed while compressed, working
// folders of dead builds, disk sizes, the first disk's reserve, and setup.exe beside SETUP.0.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

#include "compiler/disk_size.h"
#include "compiler/file_time.h"
#include "compiler/manifest_values.h"
#include "compiler/setup_reader.h"
#include "formats/slices/slice_format.h"
#include "tests/native/compiler_test_support.h"

namespace fs = std::filesystem;

namespace {

// The text ends inside [setup], so a test can append further [setup] keys, as the license test
// does, or open the next table. Its three lines also fix the positions in messages: the next table
// starts at 4:1, and the value of a source key right below it at 5:10, the column of its opening
// quote.
const std::string Head = "[setup]\napp_title = \"App\"\nwith_uninstall = false\n";

// Keeps the manifest's order, so comparing the result with a vector checks how expanded sources
// are sorted as well as where they go.
std::vector<std::string> DestPaths(const Manifest& m) {
  std::vector<std::string> out;
  for (const auto& f : m.Files) out.push_back(f.Record.DestPath.Text());
  return out;
}

// Names files and folders directly inside dir, without descending; the set makes the directory's
// own order immaterial. The iterator throws if dir does not exist, so expecting an empty set also
// demands that the folder is there.
std::set<std::string> FileNames(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

// Text that parses yields "no error", which contains none of the expected messages and so fails
// the caller's search. An exception of another type passes through and fails the test.
std::string ManifestErrorOf(const CompilerScratch& scratch, const std::string& toml) {
  try {
    scratch.Parse(toml);
  } catch (const ManifestError& error) {
    return error.what();
  }
  return "no error";
}

TEST(PackagedSources, AFolderStandsForEveryFileBelowItAndExcludesLeaveFilesOut) {
  CompilerScratch scratch;
  for (const char* name : {"app/run.exe", "app/run.pdb", "app/docs/a.txt", "app/lib/x.dll", "app/lib/x.pdb"})
    scratch.Write(name, "1");
  const Manifest m = scratch.Parse(Head + "[[files]]\nsource = \"app\"\ndest_dir = \"{app}\"\n"
                                          "excludes = [\"*.pdb\", \"docs/**\"]\n");
  EXPECT_EQ(DestPaths(m), (std::vector<std::string>{"{app}\\lib\\x.dll", "{app}\\run.exe"}));
  for (const auto& f : m.Files) EXPECT_TRUE(f.FromPattern);

  // A file whose very name holds a class is that file, not a pattern.
  scratch.Write("v[1].txt", "literal");
  // Gives the class reading of v[1].txt something to find: if the pattern won over the literal
  // name, the next parse would yield v1.txt instead.
  scratch.Write("v1.txt", "matched by the class");
  const Manifest literal = scratch.Parse(Head + "[[files]]\nsource = \"v[1].txt\"\ndest_path = \"{app}\\\\v.txt\"\n");
  ASSERT_EQ(literal.Files.size(), 1u);
  EXPECT_EQ(literal.Files[0].Source.filename(), "v[1].txt");
  // No file bears this name, so the brackets are a class here. It takes v1.txt but not v[1].txt,
  // whose second character is no digit.
  EXPECT_EQ(DestPaths(scratch.Parse(Head + "[[files]]\nsource = \"v[0-9].txt\"\ndest_dir = \"{app}\"\n")),
            (std::vector<std::string>{"{app}\\v1.txt"}));

  // Ends inside its [[files]] table, so a key appended to it belongs to that entry.
  const std::string file = "[[files]]\nsource = \"app/run.exe\"\ndest_dir = \"{app}\"\n";
  struct Case {
    std::string toml, message;
  } cases[] = {
      {Head + "[[files]]\nsource = \"app\"\ndest_path = \"{app}\\\\x\"\n", "files[1].dest_path: a folder needs dest_dir"},
      {Head + file + "excludes = [\"*.pdb\"]\n", "files[1].excludes: belongs to a source that is a pattern or a folder"},
      {Head + "[[files]]\nsource = \"app/*\"\ndest_dir = \"{app}\"\nexcludes = \"*.pdb\"\n",
       "files[1].excludes: expected a list of patterns"},
      {Head + "[[files]]\nsource = \"app/*\"\ndest_dir = \"{app}\"\nexcludes = [\"\"]\n", "files[1].excludes: expected a pattern"},
      {Head + "[[files]]\nsource = \"app/*.pdb\"\ndest_dir = \"{app}\"\nexcludes = [\"run.*\"]\n",
       "setup.toml:5:10: files[1].source: excludes leave no file of app/*.pdb"},
  };
  for (const auto& c : cases)
    EXPECT_NE(ManifestErrorOf(scratch, c.toml).find(c.message), std::string::npos)
        << ManifestErrorOf(scratch, c.toml) << "\nexpected: " << c.message;

  std::filesystem::create_symlink(scratch.Root() / "none", scratch.Root() / "app/broken.dll");
  EXPECT_NE(ManifestErrorOf(scratch, Head + "[[files]]\nsource = \"app/*.dll\"\ndest_dir = \"{app}\"\n")
                .find("files[1].source: " + (scratch.Root() / "app/broken.dll").string() + " is a symbolic link to nothing"),
            std::string::npos);
}

TEST(PackagedSources, DiskSizesInBytesWithUnitsOrAsAFloppy) {
  struct Case {
    const char* text;
    uint64_t bytes;
  } sizes[] = {
      {"1.44MB", 1'457'664}, {"1.44 mb", 1'457'664}, {"720KB", 730'112}, {"2.88MB", 2'915'328},
      {"650MB", 650ull << 20}, {"1.5MB", 1'572'864}, {"64kb", 65'536},   {"100 B", 100},  {"2GB", 2ull << 30},
  };
  // The floppy sizes do not follow from the unit: 720 * 1024 would be 737,280, but 730,112 is
  // expected. Other sizes do, with 1024 as the step and fractions allowed: 1.5 * 1,048,576 =
  // 1,572,864.
  for (const auto& c : sizes) EXPECT_EQ(ParseDiskSize(c.text), c.bytes) << c.text;
  // A string needs digits, at most one point with a digit before it, and a known unit. "1.44"
  // alone is refused rather than read as bytes or as the floppy.
  for (const char* bad : {"", "MB", "1.44", "1,44MB", "1.4.4MB", ".5MB", "-1MB", "1.44 floppy", "3TB"})
    EXPECT_THROW(ParseDiskSize(bad), ValueProblem) << bad;

  CompilerScratch scratch;
  const std::string output = Head + "[output]\n";
  EXPECT_EQ(scratch.Parse(output + "disk_size = \"1.44MB\"\nfirst_disk_reserve = \"200KB\"\n").FirstDiskReserve, 204'800u);
  // "2GB" is one byte more than a slice's offsets reach: it means the largest slice.
  EXPECT_EQ(scratch.Parse(output + "disk_size = \"2GB\"\n").DiskSize, 2'147'483'647u);
  // A bare TOML integer counts bytes, but the string "1440" lacks its unit. 2.5 * 2^30 is
  // 2,684,354,560, above the upper bound, and 1000 - 990 leaves 10 bytes, below the lower bound of
  // 17.
  struct Error {
    std::string toml, message;
  } errors[] = {
      {output + "disk_size = \"1440\"\n", "output.disk_size: \"1440\" is no size"},
      {output + "disk_size = \"2.5GB\"\n", "output.disk_size: 2684354560 bytes is outside 17 to 2147483647"},
      {output + "disk_size = true\n", "output.disk_size: expected a number of bytes or a size"},
      {output + "first_disk_reserve = 1000\n", "output.first_disk_reserve: needs disk_size"},
      {output + "disk_size = 1000\nfirst_disk_reserve = 990\n", "output.first_disk_reserve: leaves the first disk less than 17"},
  };
  for (const auto& c : errors)
    EXPECT_NE(ManifestErrorOf(scratch, c.toml).find(c.message), std::string::npos)
        << ManifestErrorOf(scratch, c.toml) << "\nexpected: " << c.message;
}

// The default output folder lies beside the manifest, where "**" looks: a rebuild must not pack
// the previous build, its working folders, or the manifest itself.
TEST(BuildOutput, NeverASourceOfTheNextBuild) {
  CompilerScratch scratch;
  scratch.Write("app.exe", NoiseBytes(5000, 3));
  // The 5000 bytes of noise do not fit one slice of 3000, so each round leaves several SETUP files
  // where "**" could find them.
  const std::string toml = Head + "[output]\ndisk_size = 3000\n[[files]]\nsource = \"**\"\ndest_dir = \"{app}\"\n"
                                  "excludes = [\"stand-in/**\"]\n";
  const fs::path manifestPath = scratch.Write("setup.toml", toml);
  // Id 1 belongs to a running process, so this folder does not count as a dead build's and its
  // removal cannot be what keeps it out of the package.
  scratch.Write("output/.ombrel-build-1/spool-0", "left over");
  BuildOptions options = scratch.Options("output");
  // The second round meets the SETUP files of the first. The manifest is read again each time so
  // that "**" is expanded against the folder as it then stands; one file of 5000 bytes means
  // app.exe alone.
  for (int round = 0; round < 2; ++round) {
    const BuildResult result = BuildSetup(ReadManifest(manifestPath), options);
    EXPECT_EQ(result.FileCount, 1u) << round;
    EXPECT_EQ(result.PlainBytes, 5000u) << round;
  }

  // Named itself, a file in the output folder is refused; a pattern finding nothing else too.
  const auto refused = [&](const std::string& source) {
    const fs::path path = scratch.Write("other.toml", Head + "[[files]]\nsource = \"" + source + "\"\ndest_dir = \"{app}\"\n");
    // The output folder is known from the options, not from the manifest, so the refusal comes
    // from the build. These calls must follow the loop, which leaves the output/SETUP.1 they name.
    return BuildErrorOf(ReadManifest(path), options);
  };
  EXPECT_NE(refused("output/SETUP.1").find("other.toml:4:1: " + (scratch.Root() / "output/SETUP.1").string() +
                                           " lies in the output folder"),
            std::string::npos)
      << refused("output/SETUP.1");
  EXPECT_NE(refused("output/*").find("the source finds nothing but the output folder"), std::string::npos);
}

TEST(BuildOutput, ASourceChangedWhileCompressedFailsAndLeavesNothing) {
  CompilerScratch scratch;
  scratch.Write("small.bin", NoiseBytes(4000, 1));
  const Manifest m = scratch.Parse(Head + "[[files]]\nsource = \"*.bin\"\ndest_dir = \"{app}\"\n");
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> change;
  } cases[] = {
      {"truncated", [](const fs::path& p) { fs::resize_file(p, 1000); }},
      {"grown", [](const fs::path& p) { fs::resize_file(p, 8000); }},
      {"rewritten, same size", [](const fs::path& p) {
         // Leaves size and content alone, so the modification time is the one thing that can give
         // the change away.
         fs::last_write_time(p, fs::last_write_time(p) + std::chrono::seconds(5));
       }},
  };
  for (const auto& c : cases) {
    // The case before may have left the file at 1000 or 8000 bytes; each one starts from 4000
    // again.
    scratch.Write("small.bin", NoiseBytes(4000, 1));
    BuildOptions options = scratch.Options();
    options.SourceRead = c.change;
    EXPECT_NE(BuildErrorOf(m, options).find("small.bin: the source changed while it was compressed"), std::string::npos)
        << c.name << ": " << BuildErrorOf(m, options);
    // Neither slices nor a working folder may remain, although the output folder itself does.
    EXPECT_TRUE(FileNames(options.OutputDir).empty()) << c.name;
  }
}

TEST(BuildOutput, RemovesWorkingFoldersOfBuildsThatNoLongerRun) {
  CompilerScratch scratch;
  scratch.Write("a.txt", "a");
  const pid_t child = fork();
  // _exit ends the child without running the exit handlers and buffers it inherited from the test
  // process.
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  // Until it is reaped, an ended child keeps its id and would still pass for a running process.
  waitpid(child, nullptr, 0);  // its id now names no process
  const std::string dead = ".ombrel-build-" + std::to_string(child);
  // The parent of the test process is running and is not the builder itself, so its folder must be
  // treated as another build's.
  const std::string alive = ".ombrel-build-" + std::to_string(getppid());
  scratch.Write("out/" + dead + "/spool-3", "partial");
  scratch.Write("out/" + alive + "/spool-3", "another build's");
  scratch.Build(Head + "[[files]]\nsource = \"a.txt\"\ndest_dir = \"{app}\"\n");
  EXPECT_EQ(FileNames(scratch.Root() / "out"), (std::set<std::string>{"SETUP.0", "SETUP.1", alive}));
}

uint64_t SizeOf(const fs::path& path) { return fs::file_size(path); }

TEST(BuildOutput, ShipsSetupExeAndKeepsTheFirstDisksReserve) {
  CompilerScratch scratch;
  scratch.Write("big.bin", NoiseBytes(20000, 2));
  const fs::path setupExe = scratch.Write("prog/setup.exe", NoiseBytes(3000, 9));
  BuildOptions options = scratch.Options();
  options.SetupProgram = setupExe;
  const std::string files = "[[files]]\nsource = \"big.bin\"\ndest_dir = \"{app}\"\n";

  // The first disk has to hold setup.exe, SETUP.0 and SETUP.1. Without a reserve SETUP.1 takes the
  // full 8000 bytes, so the 3000 of setup.exe already overflow it.
  BuildResult result = BuildSetup(scratch.Parse(Head + "[output]\ndisk_size = 8000\n" + files), options);
  const fs::path out = options.OutputDir;
  EXPECT_EQ(CompilerScratch::Read(out / "setup.exe"), CompilerScratch::Read(setupExe));
  EXPECT_EQ(result.Outputs.back(), out / "setup.exe");
  EXPECT_EQ(SizeOf(out / "SETUP.1"), 8000u);
  // The first disk overflows: the warning names the reserve that would do.
  ASSERT_EQ(result.Warnings.size(), 1u);
  EXPECT_NE(result.Warnings[0].find("the first disk needs"), std::string::npos) << result.Warnings[0];
  const size_t at = result.Warnings[0].find("first_disk_reserve = ");
  ASSERT_NE(at, std::string::npos);
  // 21 is the length of "first_disk_reserve = ". The rest of the warning is pasted into the next
  // manifest as it stands, so the number must end the text.
  const std::string reserve = result.Warnings[0].substr(at + 21);

  result = BuildSetup(scratch.Parse(Head + "[output]\ndisk_size = 8000\nfirst_disk_reserve = " + reserve + "\n" + files), options);
  EXPECT_TRUE(result.Warnings.empty()) << result.Warnings[0];
  // The reserve must cover setup.exe and SETUP.0, which leaves SETUP.1 less than 5000 bytes. Over
  // 15,000 bytes of noise then remain, enough to fill SETUP.2.
  EXPECT_LE(SizeOf(out / "setup.exe") + SizeOf(out / "SETUP.0") + SizeOf(out / "SETUP.1"), 8000u);
  EXPECT_EQ(SizeOf(out / "SETUP.2"), 8000u);  // later disks are whole

  // The single file ships with setup.exe as well.
  options.SingleFileName = "SETUP.DAT";
  // The slices of the earlier builds would otherwise still be listed beside the single file.
  fs::remove_all(out);
  BuildSetup(scratch.Parse(Head + files), options);
  EXPECT_EQ(FileNames(out), (std::set<std::string>{"SETUP.DAT", "setup.exe"}));
}

TEST(BuildOutput, WarnsOfADiskSizeThatLooksMistaken) {
  CompilerScratch scratch;
  scratch.Write("big.bin", NoiseBytes(40000, 4));
  const auto warnings = [&](const std::string& toml) {
    return BuildSetup(scratch.Parse(toml), scratch.Options()).Warnings;
  };
  const std::string files = "[[files]]\nsource = \"big.bin\"\ndest_dir = \"{app}\"\n";
  // The one warning about the disks that contains text; "" when there is none.
  const auto diskWarning = [](const std::vector<std::string>& all, const std::string& text) {
    for (const auto& warning : all)
      if (warning.find(text) != std::string::npos) return warning;
    return std::string();
  };
  // 40,000 bytes of noise need at least 400 slices of 100 bytes, which draws the warning; at 1000
  // bytes it is some 40 slices and none is expected.
  const auto many = warnings(Head + "[output]\ndisk_size = 100\n" + files);
  EXPECT_NE(diskWarning(many, " slices of disk_size (100 bytes) each; disk_size counts bytes"), "");
  EXPECT_EQ(diskWarning(warnings(Head + "[output]\ndisk_size = 1000\n" + files), "slices of"), "");
  // Written with a unit, the size was no slip of the unit.
  const auto unit = warnings(Head + "[output]\ndisk_size = \"100B\"\n" + files);
  EXPECT_NE(diskWarning(unit, " slices of disk_size (100 bytes) each; was a larger size meant"), "");
  // One file holds everything: disk_size cannot apply.
  BuildOptions single = scratch.Options();
  single.SingleFileName = "SETUP.DAT";
  EXPECT_NE(diskWarning(BuildSetup(scratch.Parse(Head + "[output]\ndisk_size = 1000\n" + files), single).Warnings,
                        "disk_size has no effect: --single-file writes one file"), "");

  // SETUP.0 carries the license text: a long one of random letters makes it larger than a disk.
  std::string letters = NoiseBytes(80000, 6);
  // The cast keeps the remainder from going negative, which would give characters before 'a'. A
  // random letter of 26 carries about 4.7 bits, so 80,000 of them cannot shrink much below 47,000
  // bytes, well over the disk size of 20,000.
  for (char& c : letters) c = static_cast<char>('a' + static_cast<unsigned char>(c) % 26);
  scratch.Write("license.txt", letters);
  // license_file must come before [output], while the text is still inside [setup].
  const std::string withLicense = Head + "license_file = \"license.txt\"\n[output]\n";
  const std::string fits = "is larger than disk_size (20000 bytes): it fits on no disk";
  EXPECT_NE(diskWarning(warnings(withLicense + "disk_size = 20000\n" + files), fits), "");
  // Only the license changes, so the missing warning shows that it depends on the size of SETUP.0
  // and not on disk_size alone.
  scratch.Write("license.txt", "short");
  EXPECT_EQ(diskWarning(warnings(withLicense + "disk_size = 20000\n" + files), fits), "");
}

TEST(BuildOutput, SourceDateEpochWithinTheFileTimeRange) {
  {
    ScopedEnv epoch("SOURCE_DATE_EPOCH", "910692730085");  // the latest accepted
    // File times count 100 ns ticks from 1601, which is 11,644,473,600 seconds before 1970. The
    // sum is 922,337,203,685 seconds, the last whole second whose ticks fit a signed 64-bit
    // integer.
    EXPECT_EQ(*SourceDateEpochFileTime() / 10'000'000ull, 922'337'203'685ull);
  }
  // The first value is one second past the limit, and the one of twenty digits overflows even an
  // unsigned 64-bit integer. A sign or trailing text is refused, not skipped.
  for (const char* bad : {"910692730086", "99999999999999", "99999999999999999999", "-1", "12x"}) {
    ScopedEnv epoch("SOURCE_DATE_EPOCH", bad);
    EXPECT_THROW(SourceDateEpochFileTime(), std::runtime_error) << bad;
  }
}

}  // namespace
