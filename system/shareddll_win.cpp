#include <climits>
#include <cstdint>

#include "common/errors.h"
#include "common/registry.h"
#include "system/fileutil.h"

namespace {

const char SharedDllsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

// An optional sign and decimal digits that fit a signed 32-bit number, nothing else.
bool ParseDecimal(const std::string& text, int32_t& value) {
  if (text.empty()) return false;
  const bool negative = text[0] == '-';
  size_t i = (negative || text[0] == '+') ? 1 : 0;
  if (i == text.size()) return false;
  int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > int64_t{INT32_MAX} + 1) return false;  // stops before the sum could overflow
  }
  if (!negative && magnitude > INT32_MAX) return false;
  value = static_cast<int32_t>(negative ? -magnitude : magnitude);
  return true;
}

// Reads the stored counter; type becomes the stored type when it is one that is kept.
int32_t ReadCount(HKEY key, const std::string& name, DWORD& type) {
  type = REG_DWORD;
  DWORD storedType, size = 0;
  if (RegQueryValueExA(key, name.c_str(), nullptr, &storedType, nullptr, &size) != ERROR_SUCCESS) return 0;
  switch (storedType) {
    case REG_SZ: {
      std::string text;
      int32_t count;
      if (!ReadRegString(key, name, text) || !ParseDecimal(text, count)) return 0;
      type = REG_SZ;
      return count;
    }
    case REG_BINARY: {
      if (size < 1 || size > 4) return 0;
      BYTE bytes[4] = {0, 0, 0, 0};
      if (RegQueryValueExA(key, name.c_str(), nullptr, nullptr, bytes, &size) != ERROR_SUCCESS) return 0;
      type = REG_BINARY;
      return static_cast<int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24);
    }
    case REG_DWORD: {
      BYTE bytes[4] = {0, 0, 0, 0};
      DWORD length = sizeof(bytes);
      if (RegQueryValueExA(key, name.c_str(), nullptr, nullptr, bytes, &length) != ERROR_SUCCESS) return 0;
      return static_cast<int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24);
    }
    default:
      return 0;
  }
}

}  // namespace

void CountUpSharedFile(const std::string& file, bool alreadyExisted) {
  TRegKey key;
  if (key.Create(HKEY_LOCAL_MACHINE, SharedDllsKey, KEY_QUERY_VALUE | KEY_SET_VALUE) != ERROR_SUCCESS)
    throw Exception(Format("Fehler beim Öffnen von Registrierungsschlüssel:\r\n%s\\%s", "HKEY_LOCAL_MACHINE",
                           SharedDllsKey));
  DWORD type;
  int32_t count = ReadCount(key.Get(), file, type);
  if (count < 0) count = 0;
  if (count == 0 && alreadyExisted) count = 1;  // the file already there counts as one user
  ++count;

  // Written back in the type found; a failure to write is not reported.
  if (type == REG_SZ) {
    const std::string text = std::to_string(count);
    RegSetValueExA(key.Get(), file.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));
  } else {
    const uint32_t value = static_cast<uint32_t>(count);
    const BYTE bytes[4] = {BYTE(value), BYTE(value >> 8), BYTE(value >> 16), BYTE(value >> 24)};
    RegSetValueExA(key.Get(), file.c_str(), 0, type, bytes, sizeof(bytes));
  }
}
