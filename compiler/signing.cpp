/*
 * Checks that one identity and at most one password source were chosen, then signs by running
 * osslsigncode as a child process. CheckSigningOptions has to run first, because SignProgram takes
 * a complete identity for granted. SignProgram builds the argument list, Run starts the tool and
 * waits for it, and the tool's output travels through a log file beside the signed file into the
 * text of the BuildError.
 */
#include "compiler/signing.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "compiler/build.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;
#endif

namespace fs = std::filesystem;

namespace {

// The error-code overload makes a path that cannot be examined end in the same BuildError rather
// than a filesystem exception.
void RequireFile(const fs::path& path, const std::string& option) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) throw BuildError(option + ": " + path.string() + " is not a file");
}

#if !defined(_WIN32)
// The descriptor at which osslsigncode finds the password read from the environment.
constexpr int PasswordDescriptor = 3;

// A pipe holding the password, its writing end closed, so that the reader sees it whole.
int PasswordPipe(const std::string& variable) {
  const char* value = std::getenv(variable.c_str());
  if (!value) throw BuildError("--sign-password-env: the environment variable " + variable + " is not set");
  const size_t length = std::strlen(value);
  // Nothing reads the pipe until the child starts, so the whole password must fit the pipe's
  // buffer; a larger write could block forever.
  if (length > 4096) throw BuildError("--sign-password-env: the password is longer than 4096 bytes");
  int ends[2];
  if (pipe(ends) != 0) throw BuildError(std::string("cannot create a pipe: ") + std::strerror(errno));
  const bool written = write(ends[1], value, length) == static_cast<ssize_t>(length);
  // A reader sees end of file only when no copy of the writing end is open, so it is closed before
  // a child could inherit it.
  close(ends[1]);
  if (!written) {
    close(ends[0]);
    throw BuildError("cannot hand the password to osslsigncode");
  }
  return ends[0];
}

// Runs the command with its output going to log; returns its exit status, -1 when it did not end
// normally.
int Run(const std::vector<std::string>& command, const fs::path& log, int passwordPipe) {
  // The pointers lead into command's strings, which must stay unchanged until the child is
  // started.
  std::vector<char*> argv;
  for (const auto& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Order counts: descriptor 2 copies 1 after 1 was opened on the log, so error output lands there
  // too.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  if (passwordPipe >= 0) posix_spawn_file_actions_adddup2(&actions, passwordPipe, PasswordDescriptor);
  pid_t child = 0;
  const int failure = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The child has its own copy by now; this one is closed before the failure check so that a
  // failed start does not leak it.
  if (passwordPipe >= 0) close(passwordPipe);
  // posix_spawnp returns the error number itself, so the message uses failure and not errno.
  if (failure != 0)
    throw BuildError("cannot start " + command[0] + " (Debian package osslsigncode): " + std::strerror(failure));
  int status = 0;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) throw BuildError(std::string("waiting for osslsigncode failed: ") + std::strerror(errno));
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif

}  // namespace

void CheckSigningOptions(const SigningOptions& options) {
  const bool pair = !options.Certificate.empty() || !options.Key.empty();
  // Equal values mean both kinds of identity or neither. With only a certificate, pair is true and
  // Pkcs12 is empty, so this passes and the next test reports the missing half.
  if (pair == !options.Pkcs12.empty())
    throw BuildError("--sign needs either --sign-cert FILE with --sign-key FILE, or --sign-pkcs12 FILE");
  if (pair) {
    if (options.Certificate.empty() || options.Key.empty())
      throw BuildError("--sign-cert and --sign-key go together");
    RequireFile(options.Certificate, "--sign-cert");
    RequireFile(options.Key, "--sign-key");
  } else {
    RequireFile(options.Pkcs12, "--sign-pkcs12");
  }
  if (!options.PasswordFile.empty() && !options.PasswordVariable.empty())
    throw BuildError("give the password either in a file or in an environment variable, not both");
  if (!options.PasswordFile.empty()) RequireFile(options.PasswordFile, "--sign-password-file");
}

void SignProgram(const fs::path& in, const fs::path& out, const SigningOptions& options,
                 const std::string& description) {
#if defined(_WIN32)
  (void)in, (void)out, (void)options, (void)description;
  throw BuildError("signing needs the Linux build of ombrel and osslsigncode");
#else
  std::vector<std::string> command = {"osslsigncode", "sign", "-h", "sha256", "-n", description};
  if (!options.Pkcs12.empty()) command.insert(command.end(), {"-pkcs12", options.Pkcs12.string()});
  else command.insert(command.end(), {"-certs", options.Certificate.string(), "-key", options.Key.string()});
  int passwordPipe = -1;
  if (!options.PasswordFile.empty()) {
    command.insert(command.end(), {"-readpass", options.PasswordFile.string()});
  } else if (!options.PasswordVariable.empty()) {
    passwordPipe = PasswordPipe(options.PasswordVariable);
    // The option takes a file name, so the pipe is named by its number in the child: /dev/fd/3.
    command.insert(command.end(), {"-readpass", "/dev/fd/" + std::to_string(PasswordDescriptor)});
  }
  command.insert(command.end(), {"-in", in.string(), "-out", out.string()});
  const fs::path log = out.string() + ".log";
  const int status = Run(command, log, passwordPipe);
  std::ifstream logFile(log);
  const std::string said((std::istreambuf_iterator<char>(logFile)), {});
  std::error_code error;
  // Removed before the status is looked at, so that a failing exit status leaves no log either;
  // its text is already in said.
  fs::remove(log, error);
  if (status != 0) throw BuildError("osslsigncode could not sign the program:\n" + said);
#endif
}
