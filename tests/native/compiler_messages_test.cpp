// What the compiler prints and returns for a manifest with mistakes, run as an author runs it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

#include "tests/native/compiler_test_support.h"

#ifdef OB_OMBREL_PROGRAM
namespace {

// An exitCode of -1 means that the program could not be started or did not end by itself.
struct OmbrelRun {
  int exitCode = -1;
  std::string output;  // standard output and error together
};

// Hands the arguments to a shell as one line, so the shell splits them at blanks and a path
// containing one would need quotes. The redirection sends both outputs through the single pipe.
OmbrelRun Ombrel(const std::string& arguments) {
  OmbrelRun run;
  FILE* pipe = popen((std::string(OB_OMBREL_PROGRAM) + " " + arguments + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  // Reads until the pipe ends before closing it; a program with more output than the pipe holds
  // would otherwise be stuck writing. The count n matters because the buffer has no terminating 0.
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
  const int status = pclose(pipe);
  // WEXITSTATUS has a meaning only after a normal exit, so an end by a signal gives -1.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(CompilerMessages, ExitCodesAndMessages) {
  CompilerScratch scratch;
  scratch.Write("a.txt", "a");
  scratch.Write("stand-in.exe", CompilerScratch::Read(std::string(OB_SOURCE_DIR) + "/examples/demo/app/hello.exe"));
  const std::string dir = scratch.Root().string() + "/";
  // Holds two errors, the mistyped key and the relative dest_path, and one warning, the icon whose
  // target no entry installs. Warnings are therefore seen to be printed even when the build fails.
  scratch.Write("bad.toml", "[setup]\napp_title = \"A ${edition}\"\ndefault_app_dri = 'x'\n"
                            "[[files]]\nsource = \"a.txt\"\ndest_path = 'app.exe'\n"
                            "[[icons]]\nicon_path = '{group}\\A'\ntarget_path = '{app}\\a.exe'\n");
  scratch.Write("one.toml", "[setup]\ndefault_app_dir = '{pf}\\A'\n");
  scratch.Write("good.toml", "[defines]\nedition = \"Home\"\n[setup]\napp_title = \"A ${edition}\"\n"
                             "[[files]]\nsource = \"a.txt\"\ndest_path = 'C:\\a.txt'\n");
  // The exit codes are 0 for a finished build, 1 for mistakes in the manifest and 2 for a mistake
  // in the arguments.
  struct Case {
    std::string arguments;
    int exitCode;
    std::vector<std::string> lines;
  } cases[] = {
      {"build " + dir + "bad.toml -D edition=Pro",
       1,
       {dir + "bad.toml:9:15: warning: icons[1].target_path: \"{app}\\a.exe\" is installed by no [[files]] entry",
        dir + "bad.toml:3:1: setup.default_app_dri: unknown key; did you mean default_app_dir?",
        dir + "bad.toml:6:13: files[1].dest_path: \"app.exe\" is relative", "ombrel: 2 errors"}},
      {"build " + dir + "bad.toml -D edition=Pro --json",
       1,
       {"\"errors\":[\"" + dir + "bad.toml:3:1: setup.default_app_dri: unknown key; did you mean default_app_dir?\",\"" + dir +
            "bad.toml:6:13: files[1].dest_path:",
        "\"warnings\":[\"" + dir + "bad.toml:1:1: warning: setup.default_app_dir: is missing", "bad.toml:9:15: warning: icons[1]"}},
      {"build " + dir + "good.toml -o " + dir + "out --uninstaller " + dir + "stand-in.exe -D edition=Home -Dedition=Pro "
       "-D editon=x",
       0,
       {"ombrel: warning: -D edition=Pro replaces -D edition=Home given before it",
        "-D editon=x: warning: the manifest never uses ${editon}; did you mean edition?",
        dir + "good.toml:7:13: warning: files[1].dest_path: \"C:\\a.txt\" names a folder of this machine", "wrote "}},
      {"build " + dir + "good.toml -D edition", 2, {"ombrel: -D takes NAME=VALUE: edition"}},
      {"build " + dir + "one.toml", 1, {"one.toml:1:1: setup: app_title is missing\nombrel: 1 error\n"}},
  };
  for (const auto& c : cases) {
    const OmbrelRun run = Ombrel(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << "\n" << run.output;
    // Each text is searched from the start of the output, so their order is not checked. The case
    // for one.toml joins two lines in a single text to prove that they follow each other.
    for (const auto& line : c.lines)
      EXPECT_NE(run.output.find(line), std::string::npos) << "expected: " << line << "\ngot:\n" << run.output;
  }
}

}  // namespace
#endif
