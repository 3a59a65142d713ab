// The portable decisions of the startup: command-line options, path parts, and the fallbacks of
// the directory values. The Windows side (prepare_win.cpp) supplies the system's answers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/switches.h"
#include "startup/setupdata.h"

// The run-time's text-to-integer conversion: an optional "+" or "-", then decimal digits, or
// hexadecimal digits after "$", "0x" or "0X". The value must fit in 32 bits (hexadecimal values
// above 7FFFFFFF wrap to negative numbers). Anything else raises EConvertError
// "'<text>' is not a valid integer value".
int32_t StrToInt(const std::string& text);

// Everything up to and including the last "\" or ":"; empty when there is neither.
std::string ExtractDirPart(const std::string& path);

// The drive of a path: "X:" when the second character is ":", "\\server\share" for a network
// path, otherwise empty.
std::string ExtractDrivePart(const std::string& path);

// What the command line says.
struct StartupParams {
  bool SLMode = false;
  std::string SLFile;
  int32_t SLDataOffset = 0;
  int32_t SLFilesOffset = 0;
  std::string SourceDir;  // directory of the program file or of SLFile, backslash stripped
  std::string DirParam;
  std::string GroupParam;
  RunSwitches Switches;  // the switches of unattended runs, and what nothing recognised
};

// params[0] is the program's own file name, params[1..] the parameters. "/SL" (exact case)
// followed by at least three parameters selects single-file mode; "/DIR=" and "/GROUP=" are
// recognised ignoring case, a later one replacing an earlier one; so are the switches of
// unattended runs. A "/SL" without its values is passed over; every other parameter is listed as
// unknown.
// Raises EConvertError when an offset of "/SL" is not an integer.
StartupParams ScanStartupParams(const std::vector<std::string>& params);

// Whether the system directory lies outside the Windows directory (the Windows directory is not
// its leading text, compared case-sensitively), so that its writability must be probed.
bool SystemDirNeedsProbe(const std::string& winDir, const std::string& systemDir);

// SystemDrive from the environment's "SystemDrive" (only consulted on NT), else the drive of the
// Windows directory, else "C:".
std::string ChooseSystemDrive(bool isNT, const std::string& envSystemDrive, const std::string& winDir);
// The registry's folder or its default below the system drive / program files directory.
std::string ChooseProgramFilesDir(const std::string& fromRegistry, const std::string& systemDrive);
std::string ChooseCommonFilesDir(const std::string& fromRegistry, const std::string& programFilesDir);
// The user's own folder for programs ({userpf}): the shell's known folder for per-user programs
// (Windows 7 and later), else "Programs" in the user's local application data folder (the
// folder of %LOCALAPPDATA%). The Windows 95 family (isNT false) has no folder of a user's own and
// no rights to keep apart, and takes the program files directory, as does a system that knows
// neither folder.
std::string ChooseUserProgramFilesDir(bool isNT, const std::string& knownFolder, const std::string& localAppData,
                                      const std::string& programFilesDir);

// The installation creates program icons (so a program group is needed).
bool ComputeWillCreateIcons(const SetupData& data, bool shellIsNew);
// Sum of the file sizes, wrapping at 32 bits.
uint32_t SumFileSizes(const EntryLists& entries);
