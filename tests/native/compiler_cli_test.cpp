// The compiler as a program: its answers to odd arguments, and Ctrl-C or SIGTERM during a build.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <set>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "ob_version.h"
#include "tests/native/compiler_test_support.h"

#if defined(OB_OMBREL_PROGRAM)

// Starts the ombrel program as a child process in a scratch folder and judges it from outside, by
// its exit status, its captured output and the files it leaves. RunOmbrel chains Start, WaitStatus
// and two file reads, so it returns after the child has ended; the signal test calls Start and
// WaitStatus itself because it has to act while the child runs. A run truncates the stdout and
// stderr files of the one before it in the same folder, so results must be read before the next
// start. Nothing here is compiled unless OB_OMBREL_PROGRAM is defined.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// Starts ombrel (program) with args in dir, its output in dir/stdout and dir/stderr.
pid_t Start(const fs::path& dir, const std::vector<std::string>& args, const fs::path& program = OB_OMBREL_PROGRAM) {
  std::vector<std::string> all{program.string()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv keeps pointers into the strings of all, so all must be complete by now and must outlive
  // the spawn call; adding a string later could move the others and leave the pointers dangling.
  for (auto& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string out = (dir / "stdout").string(), err = (dir / "stderr").string();
  // The child carries out file actions in the order they were added. Both opens come before the
  // change of folder, so dir is resolved from the test's own working directory. The program is
  // started after that change, so a relative program path would be looked up inside dir.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const std::string cwd = dir.string();
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns an error number and does not set errno; any failure becomes -1 here, which
  // the signal test checks before it uses the pid.
  return failed ? -1 : pid;
}

// Blocks until the child ends and returns the raw wait status, to be decoded with WIFEXITED or
// WIFSIGNALED. The wait also reaps the child, so its pid must not be signalled afterwards.
int WaitStatus(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

struct ProgramRun {
  // The exit code, or -1 when a signal ended the program.
  int Exit;
  std::string Out, Err;
};

ProgramRun RunOmbrel(const fs::path& dir, const std::vector<std::string>& args,
                     const fs::path& program = OB_OMBREL_PROGRAM) {
  // The wait has to come before the reads below, or they could see output the child has not
  // finished writing.
  const int status = WaitStatus(Start(dir, args, program));
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, CompilerScratch::Read(dir / "stdout"),
          CompilerScratch::Read(dir / "stderr")};
}

// with_uninstall is on by default and is switched off here, so that these builds need no
// uninstaller program. The single quotes make default_app_dir a TOML literal string, in which the
// backslash is no escape.
const std::string Manifest = "[setup]\napp_title = \"App\"\nwith_uninstall = false\ndefault_app_dir = '{pf}\\App'\n"
                             "[[files]]\nsource = \"app/*\"\ndest_dir = \"{app}\"\n";

TEST(CommandLine, OddArgumentsGetAClearMessageAndTheUsageOnlyWhenItHelps) {
  CompilerScratch scratch;
  // The folder cases depend on this layout: 'build .' finds a .toml file to suggest, while 'build
  // app' must find none, so no manifest may be added to app.
  scratch.Write("setup.toml", Manifest);
  scratch.Write("app/a.txt", "a");
  scratch.Write("plain.exe", CompilerScratch::Read(std::string(OB_SOURCE_DIR) + "/examples/demo/app/hello.exe"));
  struct Case {
    std::vector<std::string> args;
    // In this table 2 stands for a command line that is wrong in itself and comes with the
    // synopsis; 1 stands for arguments that were understood but name something unusable, where the
    // synopsis would not help.
    int exit;
    std::string message;  // in stderr
    bool usage;           // the synopsis follows the message
  } cases[] = {
      {{"build", "setup.toml", "-j", "abc"}, 2, "ombrel: -j takes a number of threads from 1 to 256, not abc\n", true},
      {{"build", "setup.toml", "-j", "0"}, 2, "ombrel: -j takes a number of threads from 1 to 256, not 0\n", true},
      {{"build", "setup.toml", "-j", "100000"}, 2, "ombrel: -j takes a number of threads from 1 to 256, not 100000\n", true},
      {{"build", "setup.toml", "-j"}, 2, "ombrel: -j needs a number of threads\n", true},
      {{"build", "setup.toml", "-o"}, 2, "ombrel: -o needs a folder\n", true},
      {{"build", "setup.toml", "-o", "--single-file"}, 2, "ombrel: -o needs a folder\n", true},
      {{"build", "setup.toml", "--single-file="}, 2, "ombrel: --single-file= needs a file name\n", true},
      {{"build", "setup.toml", "--setup-exe", "none.exe"}, 1, "ombrel: --setup-exe: none.exe is not a file\n", false},
      {{"build", "setup.toml", "--quite"}, 2, "ombrel: unknown option --quite; did you mean --quiet?\n", true},
      {{"verify", "out", "--offset", "1", "2"}, 2, "ombrel: unknown option --offset; did you mean --offsets?\n", true},
      {{"build", "setup.toml", "--single-file=setup.exe"}, 2, "ombrel: --single-file takes a plain file name that is none of", true},
      {{"build", "setup.toml", "--single-file=SETUP.3"}, 2, "ombrel: --single-file takes a plain file name that is none of", true},
      {{"build", "setup.toml", "--exe", "out/Setup.exe", "-o", "elsewhere"}, 2,
       "ombrel: --exe out/Setup.exe and -o elsewhere name different folders", true},
      {{"build", "setup.toml", "--uninstaller", "app/a.txt"}, 1, "ombrel: --uninstaller: app/a.txt is not a Windows GUI program\n", false},
      {{"build", "app"}, 1, "app is a folder; name the manifest file (no .toml file is in it)\nombrel: 1 error\n", false},
      {{"build", "."}, 1, ". is a folder; name the manifest file, such as ./setup.toml\n", false},
      {{"list", "setup.toml"}, 1, "ombrel: setup.toml is a manifest, not a built setup: build it with 'ombrel build setup.toml'", false},
      {{"verify", "plain.exe"}, 1, "ombrel: plain.exe is a program that carries no setup", false},
      {{"build", "missing.toml"}, 1, "missing.toml: cannot read the manifest: No such file or directory\n", false},
      {{"verify", "nowhere"}, 1, "ombrel: nowhere does not exist\n", false},
      {{"list"}, 2, "ombrel: list needs a path\n", true},
      {{"frobnicate"}, 2, "ombrel: unknown command: frobnicate\n", true},
  };
  for (const auto& c : cases) {
    const ProgramRun run = RunOmbrel(scratch.Root(), c.args);
    const std::string where = c.args[0] + " " + (c.args.size() > 1 ? c.args.back() : "");
    EXPECT_EQ(run.Exit, c.exit) << where << "\n" << run.Err;
    // Position 0 means stderr begins with the message, with nothing printed before it. Several
    // messages in the table are just the beginning of what is printed, so the rest may vary.
    EXPECT_EQ(run.Err.find(c.message), 0u) << where << "\n" << run.Err;
    EXPECT_EQ(run.Err.find("Usage: ombrel") != std::string::npos, c.usage) << where << "\n" << run.Err;
  }

  const ProgramRun version = RunOmbrel(scratch.Root(), {"--version"});
  EXPECT_EQ(version.Exit, 0);
  EXPECT_EQ(version.Out, std::string("ombrel ") + OB_VERSION + "\n");

  // Many threads on few files: the build runs, it does not end in std::terminate.
  const ProgramRun many = RunOmbrel(scratch.Root(), {"build", "setup.toml", "-j", "256", "-o", "out"});
  // 256 is the highest count the messages above allow, so this run also shows that the bound
  // itself is accepted.
  EXPECT_EQ(many.Exit, 0) << many.Err;
  EXPECT_TRUE(fs::exists(scratch.Root() / "out/SETUP.0"));
}

// ombrel copied into the layout of the Linux packages (bin/ombrel, share/ombrel/) takes setup.exe
// and the uninstaller from share/ombrel, far from any build tree; the options still override them.
TEST(CommandLine, AnInstalledOmbrelTakesItsProgramsFromShareOmbrel) {
  CompilerScratch scratch;
  const fs::path ombrel = scratch.Root() / "prefix/bin/ombrel";
  fs::create_directories(ombrel.parent_path());
  // The copy is what runs below, so a search that starts from the program's own place begins in
  // prefix/bin. copy_file takes the file's attributes along, which keeps the copy executable.
  fs::copy_file(OB_OMBREL_PROGRAM, ombrel);
  // Two different programs stand in for setup.exe and the uninstaller, so the bytes in the output
  // tell which one was taken.
  const std::string setupBytes = CompilerScratch::Read(std::string(OB_SOURCE_DIR) + "/examples/demo/app/hello.exe");
  const std::string uninstallerBytes = CompilerScratch::Read(std::string(OB_SOURCE_DIR) + "/compiler/testdata/hello64.exe");
  const fs::path setup = scratch.Write("prefix/share/ombrel/setup.exe", setupBytes);
  const fs::path uninstaller = scratch.Write("prefix/share/ombrel/uninst.exe", uninstallerBytes);
  // with_uninstall is left out, unlike in Manifest, so the uninstaller is wanted and has to be
  // found.
  scratch.Write("setup.toml", "[setup]\napp_title = \"App\"\ndefault_app_dir = '{pf}\\App'\n"
                              "[[files]]\nsource = \"app/*\"\ndest_dir = \"{app}\"\n");
  scratch.Write("app/a.txt", "a");

  const ProgramRun built = RunOmbrel(scratch.Root(), {"build", "setup.toml", "-o", "out"}, ombrel);
  ASSERT_EQ(built.Exit, 0) << built.Err;
  EXPECT_NE(built.Out.find("uninstaller: " + uninstaller.string() + "\n"), std::string::npos) << built.Out;
  EXPECT_NE(built.Out.find("setup.exe: " + setup.string() + "\n"), std::string::npos) << built.Out;
  EXPECT_EQ(CompilerScratch::Read(scratch.Root() / "out/setup.exe"), setupBytes);
  const ProgramRun verified = RunOmbrel(scratch.Root(), {"verify", "out"}, ombrel);
  EXPECT_EQ(verified.Exit, 0) << verified.Err;

  // The contents are swapped against share/ombrel: other/setup.exe holds the uninstaller's bytes.
  // If the option were ignored, out2/setup.exe would hold setupBytes and the last check would
  // fail.
  const fs::path otherSetup = scratch.Write("other/setup.exe", uninstallerBytes);
  const fs::path otherUninstaller = scratch.Write("other/uninst.exe", setupBytes);
  const ProgramRun overridden =
      RunOmbrel(scratch.Root(), {"build", "setup.toml", "-o", "out2", "--setup-exe", otherSetup.string(),
                                 "--uninstaller", otherUninstaller.string()}, ombrel);
  ASSERT_EQ(overridden.Exit, 0) << overridden.Err;
  EXPECT_NE(overridden.Out.find("uninstaller: " + otherUninstaller.string() + "\n"), std::string::npos) << overridden.Out;
  EXPECT_EQ(CompilerScratch::Read(scratch.Root() / "out2/setup.exe"), uninstallerBytes);
}

// A real build of a large source, stopped while it compresses: the working folder goes, nothing
// is written, and the process ends by the signal; the previous build's output stays as it was.
TEST(CommandLine, ASignalDuringABuildLeavesNothingBehind) {
  CompilerScratch scratch;
  scratch.Write("setup.toml", Manifest);
  scratch.Write("app/a.txt", "a");
  ASSERT_EQ(RunOmbrel(scratch.Root(), {"build", "setup.toml", "-o", "out"}).Exit, 0);
  const std::string previous = CompilerScratch::Read(scratch.Root() / "out/SETUP.0");
  // What the finished build wrote (setup.exe too where the build tree has one).
  const auto namesInOutput = [&] {
    // A set sorts the names, so the unspecified order of directory_iterator cannot make two equal
    // listings differ.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(scratch.Root() / "out")) names.insert(entry.path().filename().string());
    return names;
  };
  const std::set<std::string> written = namesInOutput();
  ASSERT_TRUE(written.contains("SETUP.0") && written.contains("SETUP.1"));
  // Large enough that compressing it at level 9 takes far longer than the signal needs.
  for (int part = 0; part < 2; ++part) scratch.Write("app/big" + std::to_string(part) + ".bin", NoiseBytes(20 << 20, part));

  // The second signal meets the same output folder, so the first round must have left it as it
  // was.
  for (const int signal : {SIGINT, SIGTERM}) {
    const pid_t pid = Start(scratch.Root(), {"build", "setup.toml", "-o", "out", "-j", "2"});
    // This has to stop the test when the start failed: kill with -1 would signal every process the
    // user may signal.
    ASSERT_GT(pid, 0);
    // The child's pid is part of the folder's name, which is how the test can know the path in
    // advance.
    const fs::path work = scratch.Root() / "out" / (".ombrel-build-" + std::to_string(pid));
    // The signal arrives once the build writes into its working folder.
    for (int wait = 0; wait < 3000 && !fs::exists(work / "SETUP.1"); ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The loop above waits at most 3000 times 10 ms, about 30 seconds, and also ends here when the
    // build failed early; stderr then tells why.
    ASSERT_TRUE(fs::exists(work / "SETUP.1")) << CompilerScratch::Read(scratch.Root() / "stderr");
    kill(pid, signal);
    // The child removes its working folder between the signal and its end, so the files can be
    // judged only after this wait.
    const int status = WaitStatus(pid);
    // The process must die by the signal itself; an ordinary exit with a code such as 130 fails
    // here.
    ASSERT_TRUE(WIFSIGNALED(status)) << signal << " " << CompilerScratch::Read(scratch.Root() / "stderr");
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_NE(CompilerScratch::Read(scratch.Root() / "stderr").find("ombrel: interrupted"), std::string::npos);
    EXPECT_FALSE(fs::exists(work)) << signal;
    // A leftover working folder would show up here too, since directory_iterator also lists names
    // that begin with a dot.
    EXPECT_EQ(namesInOutput(), written) << signal;
    EXPECT_EQ(CompilerScratch::Read(scratch.Root() / "out/SETUP.0"), previous) << signal;
  }
}

}  // namespace

#endif
