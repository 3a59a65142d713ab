// ombrel: the setup compiler's command line.
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <io.h>
// The Windows C runtime declares these two with a leading underscore; the macros let Build use the
// POSIX names on every platform.
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

#include "common/errors.h"
#include "compiler/build.h"
#include "compiler/interruption.h"
#include "compiler/json_report.h"
#include "compiler/listing.h"
#include "compiler/manifest.h"
#include "compiler/progress_text.h"
#include "compiler/setup_reader.h"
#include "compiler/suggest.h"
#include "compiler/companion.h"
#include "compiler/engine_messages.h"
#include "compiler/uninstaller.h"
#include "compiler/verify.h"
#include "ob_version.h"

namespace fs = std::filesystem;

namespace {

// In each help text the part before the first blank line is the synopsis. main cuts it out by
// searching for two newlines in a row and prints it with usage errors, so every help text must
// keep that blank line.
constexpr const char* MainHelp =
    "Usage: ombrel COMMAND ...\n"
    "\n"
    "Commands:\n"
    "  build MANIFEST   compile a setup from its manifest into SETUP.0 and SETUP.1 ... SETUP.n,\n"
    "                   or into one program that carries it (--exe)\n"
    "  list PATH        show the header, the texts' sizes and every entry of a built setup\n"
    "  verify PATH      check a built setup: setup data, every file's data, sizes and checksums\n"
    "\n"
    "Options of every command:\n"
    "  --quiet          no progress and no summary; warnings, errors and faults only\n"
    "  --json           the result as one JSON object on standard output (see README.md)\n"
    "\n"
    "'ombrel COMMAND --help' describes each command; 'ombrel --version' names this version.\n"
    "\n"
    "Exit status: 0 done, 1 failed (the message says why), 2 a usage error; a build stopped by\n"
    "Ctrl-C or SIGTERM removes its working folder and ends by that signal.\n";

// The options described here are parsed in Build and listed once more in BuildOptionNames; a new
// option needs all three.
constexpr const char* BuildHelp =
    "Usage: ombrel build MANIFEST [-o DIR] [--single-file[=NAME] | --exe NAME.exe [--setup-exe FILE]\n"
    "                    [--sign SIGNING...]] [-j N] [--uninstaller FILE] [-D NAME=VALUE ...]\n"
    "\n"
    "Reads the TOML manifest and writes SETUP.0 and the slices SETUP.1 ... SETUP.n into DIR\n"
    "(default: the folder 'output' beside the manifest).\n"
    "\n"
    "  -o DIR              output folder\n"
    "  --single-file[=NAME]  one file (default name SETUP.DAT) holding the setup data followed by\n"
    "                      the file data; prints the two offsets that /SL needs\n"
    "  --exe NAME.exe      instead of SETUP.0 and the slices, one program: setup.exe carrying the\n"
    "                      setup, with the application's title and version in its version resource;\n"
    "                      started, it installs the setup and takes setup.exe's switches\n"
    "  --setup-exe FILE    the setup.exe to ship beside SETUP.0 or the single file, or to make the\n"
    "                      --exe program of (default: beside ombrel, in ../share/ombrel, in\n"
    "                      ../startup or in ../../win32/startup from ombrel's folder)\n"
    "  --sign              sign the --exe program (Authenticode, SHA-256) with osslsigncode:\n"
    "    --sign-cert FILE --sign-key FILE   certificate (with its chain) and private key, PEM or DER\n"
    "    --sign-pkcs12 FILE                 or both in a PKCS#12 file\n"
    "    --sign-password-file FILE          the key's password, read from FILE\n"
    "    --sign-password-env NAME           or from the environment variable NAME\n"
    "  -j N                compress on N threads, 1 to 256 (default: one per core)\n"
    "  --uninstaller FILE  the uninstaller program to add\n"
    "  -D NAME=VALUE       the value of ${NAME} in the manifest's strings (over its [defines])\n"
    "\n"
    "A setup with with_uninstall on gets the uninstaller program as its first file unless a file\n"
    "entry is marked is_uninstaller. Without --uninstaller it is the uninst.exe built with ombrel:\n"
    "beside ombrel, in ../share/ombrel, in ../uninstaller or in ../../win32/uninstaller from\n"
    "ombrel's folder.\n"
    "\n"
    "File times are the sources' modification times as wall-clock time of the local time zone\n"
    "(TZ applies); with SOURCE_DATE_EPOCH set, every file gets that moment as UTC wall-clock time.\n";

// Both numbers of --offsets are required here too, because LocationFrom parses the option for list
// and verify alike.
constexpr const char* ListHelp =
    "Usage: ombrel list PATH [--offsets DATA FILES]\n"
    "\n"
    "PATH is a folder holding SETUP.0, SETUP.0 itself, or a single file. For a single file the\n"
    "setup data starts at offset DATA (default 0; a program made with --exe says where itself).\n";

constexpr const char* VerifyHelp =
    "Usage: ombrel verify PATH [--offsets DATA FILES]\n"
    "\n"
    "Loads the setup data with the installer's reader, decompresses every file's data across the\n"
    "slices and checks its size and Adler-32 and that the data fills the slices exactly, and that a\n"
    "setup which can be uninstalled carries the uninstaller.\n"
    "PATH is a folder holding SETUP.0, SETUP.0 itself, or a single file, whose file data starts at\n"
    "FILES (default: right after the setup data; a program made with --exe says where its parts\n"
    "lie itself). Exit status 1 when anything is wrong.\n";

// --quiet and --json, which every command takes.
struct OutputMode {
  // Silences progress and the summary. Warnings, errors and faults still reach standard error.
  bool Quiet = false;
  // Each command tests this before Quiet, so with both given the JSON object is still printed.
  bool Json = false;
};
// Set once by TakeOutputOptions before a command runs, then read by the commands and by main's
// error handlers.
OutputMode Output;

// Takes the two options out wherever they stand after the command and returns the other arguments
// in their order, so the commands' own parsers need not know them.
std::vector<std::string> TakeOutputOptions(const std::vector<std::string>& args) {
  std::vector<std::string> rest;
  for (const auto& arg : args) {
    if (arg == "--quiet") Output.Quiet = true;
    else if (arg == "--json") Output.Json = true;
    else rest.push_back(arg);
  }
  return rest;
}

// Marks a mistake on the command line, which ends with exit status 2 and the synopsis; other
// failures end with 1.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
using UsageErrorText = std::string;

// Used for spelling suggestions alone: Build does its own matching, so a name added here is not
// thereby accepted.
const std::vector<std::string> BuildOptionNames = {
    "-o", "-j", "-D", "--uninstaller", "--exe", "--setup-exe", "--sign", "--sign-cert", "--sign-key",
    "--sign-pkcs12", "--sign-password-file", "--sign-password-env", "--single-file"};
const std::vector<std::string> ReadOptionNames = {"--offsets"};

// Upper bound for -j, also quoted in the error text; BuildHelp states the same number in words of
// its own.
constexpr unsigned MaxThreads = 256;

// The value of the option args[i], which must follow it.
const std::string& OptionValue(const std::vector<std::string>& args, size_t& i, const char* what) {
  // A next argument that starts with a dash counts as another option, so "-o --exe" fails with "-o
  // needs a folder". A lone "-" passes as a value.
  if (i + 1 >= args.size() || (args[i + 1].starts_with("-") && args[i + 1].size() > 1))
    throw UsageError(args[i] + " needs " + what);
  // Moves the caller's index onto the value, so that its loop goes on after it. The reference
  // points into args and lives as long as they do.
  return args[++i];
}

unsigned ParseThreads(const std::string& text) {
  // At most four digits reach stoul, so it cannot overflow or throw. Empty text, signs, letters
  // and longer numbers become 0, which the range check below refuses; "0008" is accepted as 8.
  const bool digits = !text.empty() && text.size() <= 4 && text.find_first_not_of("0123456789") == std::string::npos;
  const unsigned long value = digits ? std::stoul(text) : 0;
  if (value < 1 || value > MaxThreads)
    throw UsageError("-j takes a number of threads from 1 to " + std::to_string(MaxThreads) + ", not " + text);
  return static_cast<unsigned>(value);
}

// main asks this before a command parses anything, so --help works even beside arguments that
// would be errors.
bool WantsHelp(const std::vector<std::string>& args) {
  for (const auto& arg : args)
    if (arg == "--help" || arg == "-h") return true;
  return false;
}

uint32_t ParseOffset(const std::string& text) {
  char* end = nullptr;
  // Base 0 accepts C notation: "0x10" is 16 and "010" is octal, 8.
  const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
  // Leftover characters, as in "12k", are refused. A number too large for strtoull comes back as
  // its maximum, which is above UINT32_MAX and so is refused as well.
  if (text.empty() || *end != '\0' || value > UINT32_MAX) throw UsageError("not an offset: " + text);
  return static_cast<uint32_t>(value);
}

// In units of 1024 * 1024 bytes, as disk_size counts them.
std::string Megabytes(uint64_t bytes) {
  char buffer[32];
  // The shift is 1024 * 1024, so 1572864 bytes print as 1.5 MB.
  std::snprintf(buffer, sizeof buffer, "%.1f MB", static_cast<double>(bytes) / (1 << 20));
  return buffer;
}

// "1 slice", "2 slices".
std::string Counted(size_t count, const std::string& noun) {
  // Just 1 takes the singular, so zero reads "0 files". The noun must be one whose plural adds an
  // s.
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// An option that no command takes, with the nearest one that the command does.
UsageErrorText UnknownArgument(const std::string& arg, const std::vector<std::string>& options) {
  // Without a leading dash it is a surplus path, for which a suggestion among option names would
  // make no sense.
  if (!arg.starts_with("-")) return "unexpected argument: " + arg;
  std::vector<std::string> known = options;
  known.insert(known.end(), {"--quiet", "--json", "--help"});
  // Anything from "=" on is dropped before comparing, so a misspelt "--singel-file=X" is matched
  // by its name alone.
  return "unknown option " + arg + DidYouMean(arg.substr(0, arg.find('=')), known);
}

bool EndsWithExe(const std::string& name) {
  // Asks for at least one character before the extension: ".exe" alone is no program name.
  if (name.size() <= 4) return false;
  std::string end = name.substr(name.size() - 4);
  // tolower is defined for unsigned char values and EOF, so a negative char must be converted
  // first.
  for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return end == ".exe";
}

// Checks the combinations that the parsing loop cannot judge, because options may come in any
// order. It therefore runs after the whole command line has been read.
void CheckOneFileOptions(const BuildOptions& options) {
  const SigningOptions& signing = options.Signing;
  const bool signingNamed = !signing.Certificate.empty() || !signing.Key.empty() || !signing.Pkcs12.empty() ||
                            !signing.PasswordFile.empty() || !signing.PasswordVariable.empty();
  // Without --exe, any signing option is an error, even a certificate or password option given
  // without --sign itself.
  if (options.ExeName.empty()) {
    if (signing.Sign || signingNamed) throw UsageError("--sign belongs to --exe");
    return;
  }
  if (!options.SingleFileName.empty()) throw UsageError("--exe and --single-file exclude each other");
  if (!EndsWithExe(options.ExeName)) throw UsageError("--exe takes a file name ending in .exe");
  // A key or password source without --sign would otherwise be accepted while the program stayed
  // unsigned.
  if (signingNamed && !signing.Sign) throw UsageError("the --sign-... options need --sign");
}

// -D NAME=VALUE, or -DNAME=VALUE. A name given twice keeps the last value, which is said.
void AddDefine(const std::string& definition, ManifestDefines& defines) {
  // The first equals sign divides the two, so "A=B=C" defines A as "B=C". "A=" is valid and
  // defines an empty value.
  const size_t equals = definition.find('=');
  const std::string name = definition.substr(0, equals);
  // The refused characters are those of the ${NAME} notation and the space, which would make the
  // name's end unclear in a manifest string.
  if (equals == std::string::npos || name.empty() || name.find_first_of("${} ") != std::string::npos)
    throw UsageError("-D takes NAME=VALUE: " + definition);
  const std::string value = definition.substr(equals + 1);
  // Repeating the same value is harmless and stays silent; the warning comes just for a different
  // one.
  if (const auto before = defines.find(name); before != defines.end() && before->second != value)
    std::fprintf(stderr, "ombrel: warning: -D %s=%s replaces -D %s=%s given before it\n", name.c_str(), value.c_str(),
                 name.c_str(), before->second.c_str());
  defines.insert_or_assign(name, value);
}

// "--exe out/Setup.exe": the program's folder is the output folder, which -o may name too.
void SplitExePath(BuildOptions& options) {
  const fs::path exe(options.ExeName);
  // A bare name says nothing about the folder, so OutputDir stays as given, or empty for Build to
  // fill in.
  if (!exe.has_parent_path()) return;
  // The overloads taking an error code report a failure there instead of throwing. Comparing
  // canonical forms lets "out" and "./out" agree, and the weak form also works for a folder that
  // does not exist yet.
  std::error_code error;
  if (options.OutputDir.empty()) options.OutputDir = exe.parent_path();
  else if (fs::weakly_canonical(options.OutputDir, error) != fs::weakly_canonical(exe.parent_path(), error))
    throw UsageError("--exe " + options.ExeName + " and -o " + options.OutputDir.string() +
                     " name different folders; give the folder once");
  // From here on ExeName is a plain file name: "out/Setup.exe" has become the folder "out" and the
  // name "Setup.exe".
  options.ExeName = exe.filename().string();
}

// What the build writes into the output folder beside the single file, which must not share its name.
void CheckSingleFileName(const std::string& name) {
  // Empty means that --single-file was not given; the option with an empty name is refused during
  // parsing.
  if (name.empty()) return;
  // Compared in upper case because Windows file names ignore case: "setup.1" would collide with
  // SETUP.1.
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // True for "SETUP." followed by digits alone, which covers SETUP.0 and every slice. The default
  // SETUP.DAT passes because of its letters.
  const bool slice = upper.starts_with("SETUP.") && upper.size() > 6 &&
                     upper.find_first_not_of("0123456789", 6) == std::string::npos;
  // Both kinds of slash are refused on every platform, since the folder comes from -o and not from
  // this name. The last prefix is kept free for the build's working folder.
  if (name.find_first_of("/\\") != std::string::npos || slice || upper == "SETUP.EXE" || name.starts_with(".ombrel-build-"))
    throw UsageError("--single-file takes a plain file name that is none of what the build writes beside it "
                     "(setup.exe, SETUP.0, SETUP.1 ...): " + name);
}

// Parses and checks the options, reads the manifest, runs the build and reports. Usage errors are
// thrown before the manifest is read; failures travel as exceptions to main, which chooses the
// exit status.
int Build(const std::vector<std::string>& args) {
  std::optional<std::string> manifestPath;
  BuildOptions options;
  ManifestDefines defines;
  // OptionValue advances i past a value, so each turn starts at an option or the manifest. When an
  // option is repeated the last value wins. The first argument without a dash is the manifest, and
  // a second one is refused.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // The exact "-D" must be tested before the prefix form, which takes the definition from the
    // same argument.
    if (arg == "-D") AddDefine(OptionValue(args, i, "NAME=VALUE"), defines);
    else if (arg.starts_with("-D") && arg.size() > 2) AddDefine(arg.substr(2), defines);
    else if (arg == "-o") options.OutputDir = OptionValue(args, i, "a folder");
    else if (arg == "-j") options.Threads = ParseThreads(OptionValue(args, i, "a number of threads"));
    else if (arg == "--uninstaller") options.Uninstaller = OptionValue(args, i, "a file");
    else if (arg == "--exe") options.ExeName = OptionValue(args, i, "a file name ending in .exe");
    else if (arg == "--setup-exe") options.SetupProgram = OptionValue(args, i, "a file");
    else if (arg == "--sign") options.Signing.Sign = true;
    else if (arg == "--sign-cert") options.Signing.Certificate = OptionValue(args, i, "a file");
    else if (arg == "--sign-key") options.Signing.Key = OptionValue(args, i, "a file");
    else if (arg == "--sign-pkcs12") options.Signing.Pkcs12 = OptionValue(args, i, "a file");
    else if (arg == "--sign-password-file") options.Signing.PasswordFile = OptionValue(args, i, "a file");
    else if (arg == "--sign-password-env") options.Signing.PasswordVariable = OptionValue(args, i, "a variable's name");
    else if (arg == "--single-file") options.SingleFileName = "SETUP.DAT";
    else if (arg.starts_with("--single-file=") && arg.size() == 14) throw UsageError("--single-file= needs a file name");
    else if (arg.starts_with("--single-file=")) options.SingleFileName = arg.substr(14);
    else if (!arg.starts_with("-") && !manifestPath) manifestPath = arg;
    else throw UsageError(UnknownArgument(arg, BuildOptionNames));
  }
  if (!manifestPath) throw UsageError("build needs a manifest");
  CheckSingleFileName(options.SingleFileName);
  // A name without .exe is not split, so that CheckOneFileOptions below reports the wrong ending
  // rather than a conflict of folders. The split must come before OutputDir gets its default, or
  // the program's folder would always seem to differ from it.
  if (!options.ExeName.empty() && EndsWithExe(options.ExeName)) SplitExePath(options);
  CheckOneFileOptions(options);
  // Done before the manifest is read, so the check of a given uninstaller does not wait for the
  // build.
  if (!options.Uninstaller.empty()) CheckWindowsGuiProgram(options.Uninstaller, "--uninstaller");

  // Catching starts before the manifest is read; a signal that arrives meanwhile is picked up by
  // the test after it, before the build begins.
  CatchInterruptions();
  const Manifest manifest = ReadManifest(*manifestPath, defines);
  // Manifest warnings are printed as they come, without a prefix. If ReadManifest throws, this
  // line is not reached and main prints the warnings that the error carries.
  for (const auto& warning : manifest.Warnings) std::fprintf(stderr, "%s\n", warning.c_str());
  std::vector<std::string> warnings = manifest.Warnings;
  if (const int signal = InterruptionSignal()) throw BuildInterrupted(signal);
  // For a manifest given as "app.toml" the parent path is empty, so the result is "output" in the
  // current folder.
  if (options.OutputDir.empty()) options.OutputDir = fs::path(*manifestPath).parent_path() / "output";
  options.ProgramPath = OwnProgramPath();

  // A steady clock is not moved by changes of the system time. The manifest's reading lies before
  // it and is not counted.
  const auto start = std::chrono::steady_clock::now();
  const auto seconds = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  // Progress goes to standard error, so standard output holds just the result and can be piped.
  // The printer is told whether that stream is a terminal, and each text is flushed to appear at
  // once.
  ProgressPrinter printer(isatty(fileno(stderr)), [](const std::string& text) {
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
  });
  // The callback holds references to the local printer and clock, so it must not be called after
  // Build returns. With --quiet it stays unset; --json alone does not stop progress.
  if (!Output.Quiet) options.Progress = [&](const BuildProgress& p) { printer.Update(p, seconds()); };
  const BuildResult result = BuildSetup(manifest, options);
  // Ends the progress display before the warnings are written to the same stream.
  printer.Finish();
  for (const auto& warning : result.Warnings) {
    std::fprintf(stderr, "ombrel: warning: %s\n", warning.c_str());
    // The collected list for JSON keeps "warning: " but leaves out the program's name that the
    // printed line has.
    warnings.push_back("warning: " + warning);
  }
  if (Output.Json) {
    std::printf("%s\n", BuildJson(result, options, seconds(), warnings).c_str());
    return 0;
  }
  if (Output.Quiet) return 0;

  std::printf("%s, %s compressed to %s in %.2f s\n", Counted(result.FileCount, "file").c_str(),
              Megabytes(result.PlainBytes).c_str(), Megabytes(result.PackedBytes).c_str(), seconds());
  if (!result.Uninstaller.empty()) std::printf("uninstaller: %s\n", result.Uninstaller.string().c_str());
  for (const auto& output : result.Outputs) std::printf("wrote %s\n", output.string().c_str());
  // The line can be used as the switch for the single file: its name, then the offset of the setup
  // data, then that of the file data.
  if (!options.SingleFileName.empty())
    std::printf("/SL %s %u %u\n", options.SingleFileName.c_str(), result.DataOffset, result.FilesOffset);
  if (!result.SetupProgram.empty())
    std::printf("setup.exe: %s%s\n", result.SetupProgram.string().c_str(), options.Signing.Sign ? ", signed" : "");
  return 0;
}

// Turns the arguments of list and verify into a location. Mistakes in the arguments are usage
// errors, status 2; a path that does not exist or holds no setup is an ordinary failure, status 1.
SetupLocation LocationFrom(const std::vector<std::string>& args, const char* command) {
  std::optional<std::string> path;
  uint32_t dataOffset = 0;
  // Left empty unless given, so that LocateSetup can tell an absent offset from an explicit 0.
  std::optional<uint32_t> filesOffset;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--offsets" && i + 2 < args.size()) {
      dataOffset = ParseOffset(args[i + 1]);
      filesOffset = ParseOffset(args[i + 2]);
      // Passes the two numbers; the loop's own step then passes the option.
      i += 2;
    } else if (!args[i].starts_with("-") && !path) {
      path = args[i];
    } else {
      throw UsageError(UnknownArgument(args[i], ReadOptionNames));
    }
  }
  if (!path) throw UsageError(std::string(command) + " needs a path");
  // With the error code, a path that cannot be examined does not throw here but is reported as not
  // existing.
  std::error_code error;
  if (!fs::exists(*path, error)) throw std::runtime_error(*path + " does not exist");
  // A text that is not empty is the reason for refusing the path. The second argument tells
  // whether the user gave offsets.
  if (const std::string what = NoSetupHint(*path, filesOffset.has_value()); !what.empty()) throw std::runtime_error(what);
  return LocateSetup(*path, dataOffset, filesOffset);
}

int List(const std::vector<std::string>& args) {
  const SetupLocation location = LocationFrom(args, "list");
  // The path was found to exist, but the data file derived from it may not, as for a folder
  // without SETUP.0. A hint, when there is one, gives a clearer message than the reader's failure
  // to open it.
  if (const std::string hint = MissingSetupHint(location); !hint.empty())
    throw std::runtime_error(location.DataFile.string() + " does not exist: " + hint);
  const auto setup = ReadSetupUnfiltered(location);
  // With --quiet alone nothing is printed, yet the setup has been read, so the exit status still
  // tells whether that worked.
  if (Output.Json) std::printf("%s\n", ListJson(setup.Data).c_str());
  else if (!Output.Quiet) ListSetup(setup.Data, std::cout);
  return 0;
}

// Faults are collected in the report rather than thrown, so one run can show several. A setup that
// cannot be located ends through main's handlers instead.
int Verify(const std::vector<std::string>& args) {
  const VerifyReport report = VerifySetup(LocationFrom(args, "verify"));
  // The faults are part of the object, so they are not repeated on standard error; the exit status
  // is the same as in the text form.
  if (Output.Json) {
    std::printf("%s\n", VerifyJson(report).c_str());
    return report.Faults.empty() ? 0 : 1;
  }
  for (const auto& fault : report.Faults) {
    std::fprintf(stderr, "fault: %s\n", fault.Message.c_str());
    if (!fault.Hint.empty()) std::fprintf(stderr, "  hint: %s\n", fault.Hint.c_str());
  }
  if (!report.Faults.empty()) {
    std::fprintf(stderr, "%s\n", Counted(report.Faults.size(), "fault").c_str());
    return 1;
  }
  if (Output.Quiet) return 0;
  std::printf("verified: %s, %s, %s\n", Counted(report.FilesChecked, "file").c_str(),
              Megabytes(report.BytesChecked).c_str(), Counted(static_cast<size_t>(report.SliceCount), "slice").c_str());
  // Zero stands for no uninstaller, in which case the line is left out.
  if (report.UninstallerFile)
    std::printf("uninstaller: file %zu, %u bytes\n", report.UninstallerFile, report.UninstallerSize);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> all(argv + 1, argv + argc);
  const std::string command = all.empty() ? "" : all[0];
  // Runs before the try block, so that even an unknown command is reported in JSON when asked.
  // Just the arguments after the command are searched; the empty case avoids stepping past the end
  // of the vector.
  const std::vector<std::string> args = TakeOutputOptions({all.begin() + (all.empty() ? 0 : 1), all.end()});
  const char* usage = command == "build" ? BuildHelp : command == "list" ? ListHelp
                    : command == "verify" ? VerifyHelp : MainHelp;
  // Handlers are tried in order, so the specific ones must stand before std::exception;
  // UsageError, derived from it, would otherwise end with status 1 and no synopsis.
  try {
    // The comma expression prints the help and yields 0 as the exit status, dropping what fputs
    // returns.
    if (command == "build") return WantsHelp(args) ? (std::fputs(BuildHelp, stdout), 0) : Build(args);
    if (command == "list") return WantsHelp(args) ? (std::fputs(ListHelp, stdout), 0) : List(args);
    if (command == "verify") return WantsHelp(args) ? (std::fputs(VerifyHelp, stdout), 0) : Verify(args);
    if (command == "--help" || command == "-h" || command == "help") return std::fputs(MainHelp, stdout), 0;
    if (command == "--version") return std::printf("ombrel %s\n", OB_VERSION), 0;
    throw UsageError(command.empty() ? "no command given" : "unknown command: " + command);
  } catch (const UsageError& error) {
    // The JSON object goes to standard output and the readable message to standard error, so a
    // caller parsing the first still leaves the second for people.
    if (Output.Json) std::printf("%s\n", ErrorJson(command, error.what()).c_str());
    // The command's synopsis, not its whole help, so that the message stays in sight.
    const std::string synopsis(usage, static_cast<size_t>(std::strstr(usage, "\n\n") + 1 - usage));
    // The synopsis ends with its own newline, kept by the +1 above. The hint names the command's
    // help when the command is known, as in 'ombrel build --help', and the general help otherwise.
    std::fprintf(stderr, "ombrel: %s\n%s'ombrel %s--help' says more.\n", error.what(), synopsis.c_str(),
                 usage == MainHelp ? "" : (command + " ").c_str());
    return 2;
  } catch (const ManifestError& error) {
    // Passes the problems and warnings as lists too, so a caller need not split the joined
    // message.
    if (Output.Json) std::printf("%s\n", ErrorJson(command, error.what(), error.Problems(), error.Warnings()).c_str());
    for (const auto& warning : error.Warnings()) std::fprintf(stderr, "%s\n", warning.c_str());
    for (const auto& problem : error.Problems()) std::fprintf(stderr, "%s\n", problem.c_str());
    std::fprintf(stderr, "ombrel: %s\n", Counted(error.Problems().size(), "error").c_str());
    return 1;
  } catch (const BuildInterrupted& interruption) {
    // The exception skipped the printer's Finish, so the leading newline moves off a progress line
    // that may be unfinished. No JSON object is written for an interrupted build.
    std::fprintf(stderr, "\nombrel: interrupted; the build's working folder is removed\n");
    // Ends the process by the signal itself, as the help promises, so a calling shell sees an
    // interruption and not an ordinary exit status. No return follows because control does not
    // come back.
    EndByInterruption(interruption.Signal);
  } catch (const EAbort&) {
    // Standard error gets nothing more, as the reason was already written there; the JSON caller
    // gets the bare word.
    if (Output.Json) std::printf("%s\n", ErrorJson(command, "aborted").c_str());
    return 1;  // FatalError has reported
  } catch (const std::exception& error) {
    // Converted once, so that the JSON object and the printed line carry the same text.
    const std::string message = EngineErrorText(error);
    if (Output.Json) std::printf("%s\n", ErrorJson(command, message).c_str());
    std::fprintf(stderr, "ombrel: %s\n", message.c_str());
    return 1;
  }
}
