/*
 * Reads the fixed part of a file's version resource through version.dll, loaded at run time by
 * SystemFunction. A missing library, function or resource gives false, and info is then left
 * unchanged.
 */
#include <cstring>
#include <vector>

#include "system/fileutil.h"
#include "system/syslibrary.h"

bool ReadFixedVersionInfo(const std::string& file, VS_FIXEDFILEINFO& info) {
  // Looked up on the first call and kept, null results included.
  static const auto infoSize = SystemFunction<decltype(&GetFileVersionInfoSizeA)>("version.dll", "GetFileVersionInfoSizeA");
  static const auto readInfo = SystemFunction<decltype(&GetFileVersionInfoA)>("version.dll", "GetFileVersionInfoA");
  static const auto queryValue = SystemFunction<decltype(&VerQueryValueA)>("version.dll", "VerQueryValueA");
  if (!infoSize || !readInfo || !queryValue) return false;
  DWORD handle;
  const DWORD size = infoSize(file.c_str(), &handle);
  if (size == 0) return false;
  std::vector<BYTE> data(size);
  if (!readInfo(file.c_str(), handle, size, data.data())) return false;
  void* fixed = nullptr;
  UINT length = 0;
  if (!queryValue(data.data(), "\\", &fixed, &length) || !fixed || length < sizeof(info)) return false;
  // fixed points into data, which is freed on return, so the structure is copied out.
  std::memcpy(&info, fixed, sizeof(info));
  return true;
}
