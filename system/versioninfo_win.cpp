#include <cstring>
#include <vector>

#include "system/fileutil.h"

bool ReadFixedVersionInfo(const std::string& file, VS_FIXEDFILEINFO& info) {
  DWORD handle;
  const DWORD size = GetFileVersionInfoSizeA(file.c_str(), &handle);
  if (size == 0) return false;
  std::vector<BYTE> data(size);
  if (!GetFileVersionInfoA(file.c_str(), handle, size, data.data())) return false;
  void* fixed = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(data.data(), "\\", &fixed, &length) || !fixed || length < sizeof(info)) return false;
  std::memcpy(&info, fixed, sizeof(info));
  return true;
}
