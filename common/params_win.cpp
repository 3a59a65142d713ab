#include "common/params.h"

#include <windows.h>

#include <vector>

#include "common/cmdline.h"
#include "common/widepath.h"

namespace {

// The process's command line does not change while it runs: its parameters are split once, so
// that asking for each of thousands of them does not walk the whole text again.
const std::vector<std::string>& Params() {
  static const std::vector<std::string> params = SplitParams(CommandLineTail());
  return params;
}

}  // namespace

std::string CommandLineTail() { return CommandLineTailOf(GetCommandLineA()); }

int CountParams() { return static_cast<int>(Params().size()); }

std::string ParamByIndex(int index) {
  if (index == 0) {
    // The wide name holds folders whose names the code page cannot; the Windows 95 family has
    // only the code-page one.
    std::wstring wide(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, wide.data(), static_cast<DWORD>(wide.size()));
    if (length > 0 && length < wide.size()) {
      wide.resize(length);
      return CodePagePath(wide);
    }
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return std::string(path, n < MAX_PATH ? n : MAX_PATH);
  }
  const std::vector<std::string>& params = Params();
  return index >= 1 && static_cast<size_t>(index) <= params.size() ? params[static_cast<size_t>(index) - 1]
                                                                    : std::string();
}
