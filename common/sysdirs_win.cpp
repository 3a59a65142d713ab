#include "common/sysdirs.h"

#include <windows.h>

#include "common/pathtext.h"
#include "common/widepath.h"

namespace {

// Sets the process error mode so that critical errors (drive not ready) fail without a box,
// and restores the previous mode on destruction.
class TNoCriticalErrorBoxes {
public:
  TNoCriticalErrorBoxes() : previous_(SetErrorMode(SEM_FAILCRITICALERRORS)) {}
  ~TNoCriticalErrorBoxes() { SetErrorMode(previous_); }
  TNoCriticalErrorBoxes(const TNoCriticalErrorBoxes&) = delete;
  TNoCriticalErrorBoxes& operator=(const TNoCriticalErrorBoxes&) = delete;

private:
  UINT previous_;
};

// The growing-buffer pattern: call(buffer, size) returns 0 on failure, the length when the
// value fitted, or the size it needs. Returns false on failure.
template <typename Call>
bool FetchGrowing(std::string& buffer, size_t initialSize, Call call) {
  buffer.assign(initialSize, '\0');
  for (;;) {
    const DWORD n = call(buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return false;
    if (FitToReturnedLength(buffer, n)) return true;
  }
}

}  // namespace

uint32_t PathAttributes(const std::string& path) {
  std::string name = path;
  if (!(name.size() >= 2 && name.compare(name.size() - 2, 2, ":\\") == 0)) name = StripBackslash(name);
  TNoCriticalErrorBoxes noBoxes;
  return GetFileAttributesA(name.c_str());
}

bool IsDirectory(const std::string& path) {
  const uint32_t attributes = PathAttributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool PathExists(const std::string& path) { return PathAttributes(path) != INVALID_FILE_ATTRIBUTES; }

bool FileExists(const std::string& path) {
  const uint32_t attributes = PathAttributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string EnvValue(const std::string& name) {
  std::string value;
  if (!FetchGrowing(value, 255, [&](char* buffer, DWORD size) {
        return GetEnvironmentVariableA(name.c_str(), buffer, size);
      }))
    return {};
  return value;
}

std::string ShortPathOf(const std::string& path) {
  std::string shortPath;
  if (!FetchGrowing(shortPath, MAX_PATH, [&](char* buffer, DWORD size) {
        return GetShortPathNameA(path.c_str(), buffer, size);
      }))
    return path;
  return shortPath;
}

std::string WindowsDirPath() {
  char path[MAX_PATH];
  const UINT n = GetWindowsDirectoryA(path, MAX_PATH);
  return std::string(path, n < MAX_PATH ? n : 0);
}

std::string SystemDirPath() {
  char path[MAX_PATH];
  const UINT n = GetSystemDirectoryA(path, MAX_PATH);
  return std::string(path, n < MAX_PATH ? n : 0);
}

namespace {

// A folder named by an environment variable, in the code page (common/widepath.h); the Windows 95
// family, which has no wide environment, gets the code-page value.
std::string EnvPath(const char* name) {
  const std::wstring wideName(name, name + std::char_traits<char>::length(name));
  std::wstring value(MAX_PATH, L'\0');
  DWORD n = GetEnvironmentVariableW(wideName.c_str(), value.data(), static_cast<DWORD>(value.size()));
  if (n >= value.size()) {
    value.assign(n, L'\0');
    n = GetEnvironmentVariableW(wideName.c_str(), value.data(), static_cast<DWORD>(value.size()));
  }
  if (n == 0 || n >= value.size()) return GetLastError() == ERROR_CALL_NOT_IMPLEMENTED ? EnvValue(name) : "";
  value.resize(n);
  return CodePagePath(value);
}

}  // namespace

std::string TempDirPath() {
  std::string dir = EnvPath("TMP");
  if (dir.empty() || !IsDirectory(dir)) {
    dir = EnvPath("TEMP");
    if (dir.empty() || !IsDirectory(dir)) dir = WindowsDirPath();
  }
  std::string full;
  if (FetchGrowing(full, MAX_PATH, [&](char* buffer, DWORD size) {
        return GetFullPathNameA(dir.c_str(), size, buffer, nullptr);
      }))
    dir = full;
  return AppendBackslash(dir);
}
