/*
 * Renames a file through its open handle, with functions looked up in ntdll at run time. The new
 * path is first turned into the native form those functions expect, then placed in a
 * variable-length request. A refusal comes back as an NTSTATUS and is translated to a Win32 error,
 * so callers see only ordinary codes; error is written only on failure.
 */
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "common/widepath.h"
#include "system/fileutil.h"

namespace {

// The native rename of an open file; its structures as the system defines them.
struct IoStatusBlock {
  union {
    LONG Status;
    void* Pointer;
  };
  ULONG_PTR Information;
};
// The system reads these fields by offset: their order, types and natural alignment must stay as
// they are.
struct FileRenameInformation {
  BOOLEAN ReplaceIfExists;
  HANDLE RootDirectory;
  ULONG FileNameLength;
  WCHAR FileName[1];
};
constexpr int FileRenameInformationClass = 10;
using NtSetInformationFileProc = LONG(NTAPI*)(HANDLE, IoStatusBlock*, void*, ULONG, int);
using RtlNtStatusToDosErrorProc = ULONG(NTAPI*)(LONG);

// "\??\C:\dir\name" or "\??\UNC\server\share\name": the native name of a full path.
std::wstring NativeName(const std::string& path) {
  const std::wstring wide = WidePath(FullPath(path));
  if (wide.rfind(L"\\\\?\\", 0) == 0) return L"\\??\\" + wide.substr(4);
  if (wide.rfind(L"\\\\", 0) == 0) return L"\\??\\UNC\\" + wide.substr(2);
  return L"\\??\\" + wide;
}

}  // namespace

bool RenameOpenFile(HANDLE file, const std::string& newPath, DWORD& error) {
  // Only NT renames through a handle; ntdll is part of every NT process.
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  const auto setInformation = ntdll ? reinterpret_cast<NtSetInformationFileProc>(reinterpret_cast<void*>(
                                          GetProcAddress(ntdll, "NtSetInformationFile")))
                                    : nullptr;
  const auto toDosError = ntdll ? reinterpret_cast<RtlNtStatusToDosErrorProc>(reinterpret_cast<void*>(
                                      GetProcAddress(ntdll, "RtlNtStatusToDosError")))
                                : nullptr;
  // The high bit of GetVersion marks the Windows 95 family, which is turned away even if both
  // functions were found.
  if (!setInformation || !toDosError || (GetVersion() & 0x80000000u)) {
    error = ERROR_CALL_NOT_IMPLEMENTED;
    return false;
  }
  const std::wstring name = NativeName(newPath);
  const size_t nameBytes = name.size() * sizeof(WCHAR);
  // Counted from the offset of FileName, because sizeof would include its one-element array and
  // padding. A name of 10 characters takes 20 bytes plus 2 for a terminator, which FileNameLength
  // leaves out.
  std::vector<unsigned char> buffer(offsetof(FileRenameInformation, FileName) + nameBytes + sizeof(WCHAR));
  auto* info = reinterpret_cast<FileRenameInformation*>(buffer.data());
  info->ReplaceIfExists = FALSE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<ULONG>(nameBytes);
  std::copy(name.begin(), name.end(), info->FileName);
  IoStatusBlock status{};
  const LONG result = setInformation(file, &status, info, static_cast<ULONG>(buffer.size()), FileRenameInformationClass);
  // Negative NTSTATUS values are warnings and errors; zero and above mean success.
  if (result >= 0) return true;
  error = toDosError(result);
  return false;
}
