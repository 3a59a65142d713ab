#include "system/syslibrary.h"

#include <string>

#include "common/pathtext.h"
#include "common/sysdirs.h"

namespace {

// Whether SetDefaultDllDirectories has taken effect; LoadLibraryExA then knows the flag below.
bool SearchRestricted = false;

// Libraries outside the known DLLs that the system's own code loads by name into these programs:
// under Wine (a +loaddll trace of an installation and an uninstallation) the theme engine's
// uxtheme and its msimg32; on Windows Vista and 7 the theme engine's dwmapi, the folder browser's
// comctl32, the input method's imm32 (a known DLL only from Windows 7 on), and what advapi32 and
// the shell's folder lookups load there (cryptbase, ntmarta, userenv, profapi); and the two the
// programs use themselves, version and mpr. Missing ones are skipped.
constexpr const char* LoadedByName[] = {"uxtheme.dll", "msimg32.dll",  "dwmapi.dll",  "comctl32.dll",
                                        "imm32.dll",   "cryptbase.dll", "ntmarta.dll", "userenv.dll",
                                        "profapi.dll", "version.dll",   "mpr.dll"};

}  // namespace

void RestrictLibrarySearch() {
  const auto setDefault = SystemFunction<decltype(&SetDefaultDllDirectories)>("kernel32.dll", "SetDefaultDllDirectories");
  if (setDefault && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) {
    SearchRestricted = true;
    return;
  }
  if (const auto setDirectory = SystemFunction<decltype(&SetDllDirectoryA)>("kernel32.dll", "SetDllDirectoryA"))
    setDirectory("");
  // A library already loaded is found by its name before any folder is searched.
  for (const char* name : LoadedByName) SystemLibrary(name);
}

HMODULE SystemLibrary(const char* fileName) {
  const std::string folder = SystemDirPath();
  if (folder.empty()) return nullptr;
  const std::string path = AppendBackslash(folder) + fileName;
  // A library missing on this Windows version is no error worth a box.
  const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  const HMODULE library =
      LoadLibraryExA(path.c_str(), nullptr, SearchRestricted ? LOAD_LIBRARY_SEARCH_SYSTEM32 : LOAD_WITH_ALTERED_SEARCH_PATH);
  SetErrorMode(oldMode);
  return library;
}
