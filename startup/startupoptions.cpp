#include "startup/startupoptions.h"

#include <cctype>

#include "common/errors.h"
#include "common/pathtext.h"

namespace {

[[noreturn]] void NotAnInteger(const std::string& text) {
  throw EConvertError(Format("'%s' is not a valid integer value", text.c_str()));
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}


}  // namespace

int32_t StrToInt(const std::string& text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

  bool hex = false;
  if (i < text.size() && text[i] == '$') {
    hex = true;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  if (i >= text.size()) NotAnInteger(text);

  // Decimal values are limited to the int32 range; hexadecimal ones to 32 bits.
  const uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const int digit = hex ? HexDigitValue(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
    if (digit < 0) NotAnInteger(text);
    value = value * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
    if (value > limit) NotAnInteger(text);
  }
  const auto bits = static_cast<uint32_t>(value);
  return static_cast<int32_t>(negative ? 0u - bits : bits);
}

std::string ExtractDirPart(const std::string& path) {
  const size_t last = path.find_last_of("\\:");
  return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}

std::string ExtractDrivePart(const std::string& path) {
  if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2);
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
    // "\\server\share": up to, not including, the backslash after the share name.
    const size_t afterServer = path.find('\\', 2);
    if (afterServer == std::string::npos) return path;
    const size_t afterShare = path.find('\\', afterServer + 1);
    return afterShare == std::string::npos ? path : path.substr(0, afterShare);
  }
  return std::string();
}

StartupParams ScanStartupParams(const std::vector<std::string>& params) {
  auto param = [&](size_t index) { return index < params.size() ? params[index] : std::string(); };
  const size_t count = params.empty() ? 0 : params.size() - 1;

  StartupParams result;
  size_t firstOption = 1;
  if (count >= 4 && param(1) == "/SL") {
    result.SLMode = true;
    result.SLFile = param(2);
    result.SourceDir = ExtractDirPart(result.SLFile);
    result.SLDataOffset = StrToInt(param(3));
    result.SLFilesOffset = StrToInt(param(4));
    firstOption = 5;
  } else {
    result.SourceDir = ExtractDirPart(param(0));
  }
  result.SourceDir = StripBackslashUnlessRoot(result.SourceDir);

  for (size_t i = firstOption; i <= count; ++i) {
    const std::string& p = params[i];
    if (StartsWithIgnoringCase(p, "/DIR=")) result.DirParam = p.substr(5);
    else if (StartsWithIgnoringCase(p, "/GROUP=")) result.GroupParam = p.substr(7);
    else if (p == "/SL") continue;  // without its three values it means nothing
    else if (!TakeRunSwitch(p, SwitchOwner::Setup, result.Switches)) result.Switches.Unknown.push_back(p);
  }
  return result;
}

bool SystemDirNeedsProbe(const std::string& winDir, const std::string& systemDir) {
  // An empty Windows directory counts as not found at the beginning.
  return winDir.empty() || systemDir.compare(0, winDir.size(), winDir) != 0;
}

std::string ChooseSystemDrive(bool isNT, const std::string& envSystemDrive, const std::string& winDir) {
  std::string drive = isNT ? envSystemDrive : std::string();
  if (drive.empty()) drive = ExtractDrivePart(winDir);
  if (drive.empty()) drive = "C:";
  return drive;
}

std::string ChooseProgramFilesDir(const std::string& fromRegistry, const std::string& systemDrive) {
  return fromRegistry.empty() ? systemDrive + "\\Program Files" : fromRegistry;
}

std::string ChooseCommonFilesDir(const std::string& fromRegistry, const std::string& programFilesDir) {
  return fromRegistry.empty() ? AppendBackslash(programFilesDir) + "Common Files" : fromRegistry;
}

std::string ChooseUserProgramFilesDir(bool isNT, const std::string& knownFolder, const std::string& localAppData,
                                      const std::string& programFilesDir) {
  if (!isNT) return programFilesDir;
  if (!knownFolder.empty()) return StripBackslashUnlessRoot(knownFolder);
  if (!localAppData.empty()) return AppendBackslash(localAppData) + "Programs";
  return programFilesDir;
}

bool ComputeWillCreateIcons(const SetupData& data, bool shellIsNew) {
  const uint8_t flags = data.Header.Flags;
  const bool uninstallIcon = (flags & hfWithUninstall) != 0 &&
                             ((data.Header.Flags2 & hf2UninstallIconAlways) != 0 || !shellIsNew);
  return !data.Entries.Icons.empty() || uninstallIcon;
}

uint32_t SumFileSizes(const EntryLists& entries) {
  uint32_t sum = 0;
  for (const FileRecord& file : entries.Files) sum += file.FileSize;
  return sum;
}
