#include "common/params.h"

#include <windows.h>

#include "common/cmdline.h"

std::string CommandLineTail() { return CommandLineTailOf(GetCommandLineA()); }

int CountParams() { return CountParamsIn(CommandLineTail()); }

std::string ParamByIndex(int index) {
  if (index == 0) {
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return std::string(path, n < MAX_PATH ? n : MAX_PATH);
  }
  return ParamOf(CommandLineTail(), index);
}
