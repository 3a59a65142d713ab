#include "common/registry.h"

#include <vector>

#include "common/winplatform.h"

LONG TRegKey::Open(HKEY root, const std::string& subKey, REGSAM access) {
  Close();
  return RegOpenKeyExA(root, subKey.c_str(), 0, access, &key_);
}

LONG TRegKey::Create(HKEY root, const std::string& subKey, REGSAM access) {
  Close();
  DWORD disposition;
  return RegCreateKeyExA(root, subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key_,
                         &disposition);
}

void TRegKey::Close() {
  if (key_) RegCloseKey(key_);
  key_ = nullptr;
}

bool ReadRegString(HKEY key, const std::string& valueName, std::string& text) {
  DWORD type, size = 0;
  if (RegQueryValueExA(key, valueName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ))
    return false;
  if (size < 2) {
    text.clear();
    return true;
  }
  // The stored size counts the terminating zero.
  std::vector<char> buffer(size);
  if (RegQueryValueExA(key, valueName.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.data()), &size) !=
      ERROR_SUCCESS) {
    text.clear();
    return false;
  }
  text.assign(buffer.data(), buffer.size() - 1);
  return true;
}

bool RegValuePresent(HKEY key, const std::string& valueName) {
  if (RegQueryValueExA(key, valueName.c_str(), nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) return false;
  if (!valueName.empty()) return true;
  // The query of the unnamed value may succeed although the key has none; only a value with
  // an empty name among the key's values counts.
  for (DWORD index = 0;; ++index) {
    char name[256];
    DWORD nameLength = sizeof(name);
    const LONG result = RegEnumValueA(key, index, name, &nameLength, nullptr, nullptr, nullptr, nullptr);
    if (result == ERROR_SUCCESS && nameLength == 0) return true;
    if (result != ERROR_SUCCESS && result != ERROR_MORE_DATA) return false;
  }
}

bool DeleteRegKeyTree(HKEY root, const std::string& subKey) {
  // An empty name would open the root itself and empty it completely: never a key of ours.
  if (subKey.empty()) return false;
  // The Windows 95 family deletes a key with its sub-keys; NT needs them deleted first.
  if (PlatformIsNT()) {
    TRegKey key;
    if (key.Open(root, subKey, KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE) != ERROR_SUCCESS) return false;
    DWORD maxNameLength = 0;
    if (RegQueryInfoKeyA(key.Get(), nullptr, nullptr, nullptr, nullptr, &maxNameLength, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
      if (maxNameLength < 1) maxNameLength = 1;
      std::vector<char> name(maxNameLength + 1);
      DWORD index = 0;
      for (;;) {
        DWORD nameLength = static_cast<DWORD>(name.size());
        if (RegEnumKeyExA(key.Get(), index, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
          break;
        // A deleted sub-key moves the next one into this index.
        if (!DeleteRegKeyTree(key.Get(), std::string(name.data(), nameLength))) ++index;
      }
    }
  }
  return RegDeleteKeyA(root, subKey.c_str()) == ERROR_SUCCESS;
}

std::string CurrentVersionString(const std::string& valueName) {
  if (!ShellIsNew) return {};
  TRegKey key;
  std::string value;
  if (key.Open(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", KEY_QUERY_VALUE) !=
          ERROR_SUCCESS ||
      !ReadRegString(key.Get(), valueName, value))
    return {};
  return value;
}

std::string ProgramFilesPath() { return CurrentVersionString("ProgramFilesDir"); }

std::string CommonFilesPath() { return CurrentVersionString("CommonFilesDir"); }
