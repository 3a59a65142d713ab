/*
 * Carries out the system side of the replay: it counts down, unregisters, deletes and removes,
 * reads INI sections and drains the message queue. The functions do not call each other. Only the
 * caller's two directory lists carry state between calls, and RemoveDirWaiting relies on its list
 * to know which subdirectories were removed earlier. Turning counter bytes into numbers and back
 * is left to the portable text rules.
 */
#include "uninstlog/replayhelpers.h"

#include <windows.h>

#include <shlobj.h>

#include "common/errors.h"
#include "common/registry.h"
#include "common/sysdirs.h"
#include "uninstlog/replaytext.h"
#include "uninstlog/simplestringlist.h"

namespace {

const char* const SharedDllsKey = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

// Owns one loaded module. Copying is disabled because a second owner would free the same module
// twice.
class LibraryHandle {
public:
  explicit LibraryHandle(const std::string& fileName) : module_(LoadLibraryA(fileName.c_str())) {}
  ~LibraryHandle() {
    if (module_) FreeLibrary(module_);
  }
  LibraryHandle(const LibraryHandle&) = delete;
  LibraryHandle& operator=(const LibraryHandle&) = delete;
  HMODULE Get() const { return module_; }

private:
  HMODULE module_;
};

}  // namespace

bool CountDownSharedFile(const std::string& fileName) {
  TRegKey key;
  if (key.Create(HKEY_LOCAL_MACHINE, SharedDllsKey, KEY_QUERY_VALUE | KEY_SET_VALUE) != ERROR_SUCCESS)
    throw Exception(
        Format("Fehler beim Öffnen von Registrierungsschlüssel:\r\n%s\\%s", "HKEY_LOCAL_MACHINE", SharedDllsKey));
  DWORD type = 0, size = 0;
  if (RegQueryValueExA(key.Get(), fileName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;

  std::string data;
  bool readOk = true;
  if (type == REG_SZ) {
    readOk = ReadRegString(key.Get(), fileName, data);
  } else if (size <= 4) {  // longer values are no counter of any type
    data.resize(size);
    readOk = RegQueryValueExA(key.Get(), fileName.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()),
                              &size) == ERROR_SUCCESS;
  }
  // An unreadable counter decodes as 2, so this call stores 1 and returns false, and the file is
  // kept.
  SharedCount count = DecodeSharedCount(type, data, readOk);
  // Catches stored counts of 0 or less too: 0 becomes -1 and the value is removed, just as 1
  // becomes 0.
  if (--count.Value <= 0) {
    RegDeleteValueA(key.Get(), fileName.c_str());
    return true;
  }
  const std::string bytes = EncodeSharedCount(count);
  RegSetValueExA(key.Get(), fileName.c_str(), 0, count.Type, reinterpret_cast<const BYTE*>(bytes.data()),
                 static_cast<DWORD>(bytes.size()));
  return false;
}

bool UnregisterServer(const std::string& fileName) {
  try {
    // Must live until the entry point has returned, since freeing the module would unmap the
    // running code.
    const LibraryHandle library(fileName);
    if (!library.Get()) return false;
    using EntryPoint = HRESULT(WINAPI*)();
    const auto unregister =
        reinterpret_cast<EntryPoint>(reinterpret_cast<void*>(GetProcAddress(library.Get(), "DllUnregisterServer")));
    return unregister && SUCCEEDED(unregister());
  } catch (...) {
    return false;
  }
}

bool DeleteFileAndCompanions(const std::string& fileName, bool notify, TSimpleStringList& changedDirs) {
  // Runs before the existence check, so leftover companions go even when the help file itself is
  // already gone; their failures are ignored.
  for (const std::string& companion : HelpCompanions(fileName)) DeleteFileA(companion.c_str());
  if (!FileExists(fileName)) return true;
  if (!DeleteFileA(fileName.c_str())) return false;
  if (notify) {
    SHChangeNotify(SHCNE_DELETE, SHCNF_PATHA, fileName.c_str(), nullptr);
    changedDirs.AddUnique(DirectoryOf(fileName));
  }
  return true;
}

bool RemoveDirWaiting(const std::string& directory, TSimpleStringList& removedDirs) {
  // 20 rounds of 250 ms give the 5 s limit; after that the removal is tried anyway and its own
  // result decides.
  for (int attempt = 0; attempt < 20; ++attempt) {
    bool lingering = false;
    for (int32_t i = 0; i < removedDirs.Count() && !lingering; ++i)
      lingering = IsBelowDir(removedDirs[i], directory) && IsDirectory(removedDirs[i]);
    if (!lingering) break;
    Sleep(250);
  }
  if (!RemoveDirectoryA(directory.c_str())) return false;
  removedDirs.AddUnique(directory);
  return true;
}

bool IniSectionEmpty(const std::string& section, const std::string& iniFile) {
  // Without a key name the call lists the section's key names. Only the first byte is examined, so
  // a list cut off at 256 bytes still gives the right answer.
  char keys[256] = {};
  if (iniFile.empty())
    GetProfileStringA(section.c_str(), nullptr, "", keys, sizeof keys);
  else
    GetPrivateProfileStringA(section.c_str(), nullptr, "", keys, sizeof keys, iniFile.c_str());
  return keys[0] == '\0';
}

void PumpMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}
