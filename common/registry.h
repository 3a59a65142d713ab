// Registry helpers (Windows).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// Owns an open registry key; closes it on destruction.
class TRegKey {
public:
  TRegKey() = default;
  explicit TRegKey(HKEY key) : key_(key) {}
  ~TRegKey() { Close(); }
  TRegKey(const TRegKey&) = delete;
  TRegKey& operator=(const TRegKey&) = delete;

  // RegOpenKeyExA / RegCreateKeyExA; return the system's result code.
  LONG Open(HKEY root, const std::string& subKey, REGSAM access);
  LONG Create(HKEY root, const std::string& subKey, REGSAM access);
  void Close();
  HKEY Get() const { return key_; }
  explicit operator bool() const { return key_ != nullptr; }

private:
  HKEY key_ = nullptr;
};

// The predefined root key that a stored 32-bit handle value (80000002h for HKEY_LOCAL_MACHINE)
// stands for. The predefined handles are sign-extended values, so a 64-bit build must widen it
// with its sign.
inline HKEY RootKeyHandle(uint32_t value) {
  return reinterpret_cast<HKEY>(static_cast<LONG_PTR>(static_cast<int32_t>(value)));
}

// True for REG_SZ and REG_EXPAND_SZ values (returned unexpanded). A value shorter than 2
// bytes gives an empty text. Other types and missing values: false, text untouched.
bool ReadRegString(HKEY key, const std::string& valueName, std::string& text);
// Whether the value exists; for the unnamed value (empty name) only when the key really has a
// value with an empty name.
bool RegValuePresent(HKEY key, const std::string& valueName);
// Deletes root\subKey with everything under it; true when subKey itself was deleted.
bool DeleteRegKeyTree(HKEY root, const std::string& subKey);
// Newer shell: string value under HKLM\Software\Microsoft\Windows\CurrentVersion; else empty.
std::string CurrentVersionString(const std::string& valueName);
std::string ProgramFilesPath();  // CurrentVersionString("ProgramFilesDir")
std::string CommonFilesPath();   // CurrentVersionString("CommonFilesDir")
