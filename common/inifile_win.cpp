#include "common/inifile.h"

#include <windows.h>

namespace {

// Reads the key into an 8-byte buffer with the given default.
std::string ReadProbe(const std::string& section, const std::string& key, const std::string& file,
                      const char* defaultValue) {
  char buffer[8];
  const DWORD n = file.empty() ? GetProfileStringA(section.c_str(), key.c_str(), defaultValue, buffer, sizeof(buffer))
                         : GetPrivateProfileStringA(section.c_str(), key.c_str(), defaultValue, buffer,
                                                    sizeof(buffer), file.c_str());
  return std::string(buffer, n);  // at most 7 characters: longer values are cut
}

}  // namespace

bool IniKeyPresent(const std::string& section, const std::string& key, const std::string& file) {
  // A missing key returns each default in turn; a present key cannot equal both.
  return ReadProbe(section, key, file, "x1234x") != "x1234x" || ReadProbe(section, key, file, "x5678x") != "x5678x";
}

bool WriteIniValue(const std::string& section, const std::string& key, const std::string& value,
                   const std::string& file) {
  if (file.empty()) return WriteProfileStringA(section.c_str(), key.c_str(), value.c_str());
  return WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str());
}
