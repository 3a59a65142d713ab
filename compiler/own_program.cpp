// ombrel's own file: the one place where the compiler asks the system about itself.
#include "compiler/uninstaller.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace fs = std::filesystem;

fs::path OwnProgramPath() {
#if defined(_WIN32)
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) return {};
    if (length < name.size()) return fs::path(name.substr(0, length));
    name.resize(name.size() * 2);  // cut short: try a longer buffer
  }
#else
  std::error_code error;
  const fs::path path = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : path;
#endif
}
