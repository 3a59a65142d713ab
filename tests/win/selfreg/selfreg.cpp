// A self-registering library for the tests: registering creates a key under HKCU, unregistering
// deletes it again and fails when there is nothing to delete.
#include <windows.h>

namespace {
const char* const RegistrationKey = "Software\\OmbrelTest\\SelfReg";
}

extern "C" __declspec(dllexport) HRESULT WINAPI DllRegisterServer() {
  HKEY key;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, RegistrationKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return E_FAIL;
  const char value[] = "yes";
  RegSetValueExA(key, "Registered", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), sizeof value);
  RegCloseKey(key);
  return S_OK;
}

extern "C" __declspec(dllexport) HRESULT WINAPI DllUnregisterServer() {
  return RegDeleteKeyA(HKEY_CURRENT_USER, RegistrationKey) == ERROR_SUCCESS ? S_OK : E_FAIL;
}
