#include "common/params.h"

#include <windows.h>

#include "common/cmdline.h"
#include "common/widepath.h"

std::string CommandLineTail() { return CommandLineTailOf(GetCommandLineA()); }

int CountParams() { return CountParamsIn(CommandLineTail()); }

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
  return ParamOf(CommandLineTail(), index);
}
