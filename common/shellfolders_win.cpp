#include "common/shellfolders.h"

#include <windows.h>

#include <shlobj.h>

#include "common/widepath.h"
#include "common/winplatform.h"
#include "system/syslibrary.h"

namespace {

// Owns the shell's allocator and an item list freed through it.
class TShellItemList {
public:
  TShellItemList() {
    if (FAILED(SHGetMalloc(&malloc_))) malloc_ = nullptr;
  }
  ~TShellItemList() {
    if (list_ && malloc_) malloc_->Free(list_);
    if (malloc_) malloc_->Release();
  }
  TShellItemList(const TShellItemList&) = delete;
  TShellItemList& operator=(const TShellItemList&) = delete;
  LPITEMIDLIST* Out() { return &list_; }
  LPITEMIDLIST Get() const { return list_; }

private:
  IMalloc* malloc_ = nullptr;
  LPITEMIDLIST list_ = nullptr;
};

}  // namespace

std::string ShellFolderPath(int csidl) {
  if (!ShellIsNew) return {};
  TShellItemList items;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, items.Out()))) return {};
  // The wide name holds folders whose names the code page cannot; the Windows 95 family's shell
  // may lack the function.
  static const auto getWidePath = SystemFunction<decltype(&SHGetPathFromIDListW)>("shell32.dll", "SHGetPathFromIDListW");
  wchar_t widePath[MAX_PATH] = {};
  if (getWidePath && getWidePath(items.Get(), widePath)) return CodePagePath(widePath);
  char path[MAX_PATH];
  if (!SHGetPathFromIDListA(items.Get(), path)) return {};
  return path;
}

std::string UserProgramFilesPath() {
  // Looked up at run time: only the shell of Windows Vista and later has the function. Asked
  // once in a run, so the function is not kept.
  using GetKnownFolderPath = HRESULT(WINAPI*)(const GUID&, DWORD, HANDLE, wchar_t**);
  const auto getPath = SystemFunction<GetKnownFolderPath>("shell32.dll", "SHGetKnownFolderPath");
  // FOLDERID_UserProgramFiles; KF_FLAG_DONT_VERIFY, since the folder appears with the first
  // program installed there.
  static constexpr GUID userProgramFiles = {0x5cd7aee2, 0x2219, 0x4a67, {0xb8, 0x5d, 0x6c, 0x9c, 0xe1, 0x56, 0x60, 0xcb}};
  constexpr DWORD dontVerify = 0x00004000;
  wchar_t* path = nullptr;
  std::string found;
  if (getPath && SUCCEEDED(getPath(userProgramFiles, dontVerify, nullptr, &path)) && path &&
      !TryCodePagePath(path, found))
    found.clear();
  CoTaskMemFree(path);
  return found;
}
