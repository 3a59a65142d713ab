/*
 * Derives both names from a path's text alone, so every process that starts from the same path
 * arrives at the same log and the same mutex.
 */
#include "uninstaller/uninstnames.h"

#include <cstdint>

#include "common/appmutex.h"
#include "common/errors.h"
#include "controls/dirlistlogic.h"

namespace {

constexpr char MutexPrefix[] = "OmbrelUninstall:";

}  // namespace

std::string LogFileNameOf(const std::string& uninstaller) {
  const size_t nameStart = uninstaller.find_last_of("\\:") + 1;  // 0 when there is no directory
  const size_t dot = uninstaller.rfind('.');
  const size_t baseEnd = dot != std::string::npos && dot >= nameStart ? dot : uninstaller.size();
  return uninstaller.substr(0, baseEnd) + ".dat";
}

std::string UninstallMutexName(const std::string& logFile) {
  std::string path = UpperText(logFile);
  for (char& c : path)
    if (c == '\\') c = '/';
  const std::string prefix = MutexPrefix;
  if (prefix.size() + path.size() <= MaxMutexNameLength) return prefix + path;
  const std::string checksum = Format("%08X:", NameHash(path));
  // The path has more than 243 characters here and keep is 259 - 16 - 9 = 234, so the subtraction
  // below cannot wrap.
  const size_t keep = MaxMutexNameLength - prefix.size() - checksum.size();
  return prefix + checksum + path.substr(path.size() - keep);
}
