// The command line between the two processes of an uninstallation: the uninstaller started from
// the application folder (the original) copies itself to the temporary folder and starts the
// copy with the original's path and process id, since a running program cannot delete itself.
// Portable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct CopyArguments {
  std::string Original;    // full path of the original uninstaller
  uint32_t ProcessId = 0;  // the original's process, which the copy waits for
  uint64_t ResultPipe = 0; // the inherited handle through which the copy reports its exit code
};

// The copy's command-line tail: /ORIGINAL="<path>" /PID=<decimal id> /RESULT=<decimal handle>.
std::string CopyCommandLineTail(const CopyArguments& arguments);

// The arguments of a copy read back from a command-line tail (switch names in any letter case,
// other parameters ignored); nothing unless all three switches are present with a path and
// decimal numbers that fit (32 bits for the id). Without them the program runs as the original.
std::optional<CopyArguments> ParseCopyArguments(const std::string& tail);
// Whether a parameter is one of the switches between original and copy.
bool IsCopySwitch(const std::string& param);
