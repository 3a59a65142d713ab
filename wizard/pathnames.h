// The names a directory or group path may not contain although every character in them is
// allowed: "." and "..", which step out of the chosen folder; names ending in a dot or a blank,
// which the file system silently cuts off; and the system's device names, which open a device
// instead of a folder. Portable: no Windows header.
#pragma once

#include <cstdint>
#include <string>

enum class NameFault : uint8_t { nfNone, nfDotName, nfTrailingDotOrBlank, nfDeviceName };

struct NameProblem {
  NameFault fault = NameFault::nfNone;
  std::string name;  // the offending name as written
};

// Judges the names of path between its backslashes, left to right, and reports the first that is
// refused. Empty names (around doubled, leading or trailing backslashes) are not judged here.
NameProblem FindNameProblem(const std::string& path);

// CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to LPT9, ignoring case, also followed by an extension
// or by blanks before it ("nul.txt", "lpt1 .x"): the system takes all of them for the device.
bool IsDeviceName(const std::string& name);
