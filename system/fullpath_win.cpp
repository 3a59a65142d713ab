#include <windows.h>

#include "common/pathtext.h"
#include "system/fileutil.h"

std::string FullPath(const std::string& path) {
  std::string full(MAX_PATH, '\0');
  for (;;) {
    const DWORD n = GetFullPathNameA(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n == 0) return path;
    if (FitToReturnedLength(full, n)) return full;
  }
}
