// Reads a shortcut file (".lnk") back through the shell's own link object, for the tests of the
// links that Setup writes. Header only: the end-to-end and the Windows unit tests share it.
#pragma once

#include <windows.h>

#include <objbase.h>
#include <shlobj.h>

#include <optional>
#include <string>

namespace e2e {

struct LinkProperties {
  std::string Path, Arguments, WorkingDirectory, IconFile, Description;
  int IconIndex = 0;
  int ShowCmd = 0;  // SW_*
};

// Wine's link object writes the show command but does not read it back (GetShowCmd after Load
// answers SW_SHOWNORMAL), so it is taken from the file's header: a 32-bit value at offset 60.
inline int ShowCommandOf(const std::string& file) {
  const HANDLE handle = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return -1;
  unsigned char header[64] = {};
  DWORD read = 0;
  const bool ok = ReadFile(handle, header, sizeof header, &read, nullptr) && read == sizeof header;
  CloseHandle(handle);
  return ok ? header[60] | header[61] << 8 | header[62] << 16 | header[63] << 24 : -1;
}

// The link's properties; nothing when the file cannot be loaded as a link.
inline std::optional<LinkProperties> ReadShellLink(const std::string& file) {
  // Works on any thread: COM is initialised here when it is not yet.
  const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  std::optional<LinkProperties> result;
  IShellLinkA* link = nullptr;
  IPersistFile* persist = nullptr;
  WCHAR name[MAX_PATH];
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                 reinterpret_cast<void**>(&link))) &&
      SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))) &&
      MultiByteToWideChar(CP_ACP, 0, file.c_str(), -1, name, MAX_PATH) != 0 &&
      SUCCEEDED(persist->Load(name, STGM_READ))) {
    LinkProperties found;
    char text[1024] = "";
    if (SUCCEEDED(link->GetPath(text, sizeof text, nullptr, SLGP_RAWPATH))) found.Path = text;
    text[0] = 0;
    if (SUCCEEDED(link->GetArguments(text, sizeof text))) found.Arguments = text;
    text[0] = 0;
    if (SUCCEEDED(link->GetWorkingDirectory(text, sizeof text))) found.WorkingDirectory = text;
    text[0] = 0;
    if (SUCCEEDED(link->GetIconLocation(text, sizeof text, &found.IconIndex))) found.IconFile = text;
    text[0] = 0;
    if (SUCCEEDED(link->GetDescription(text, sizeof text))) found.Description = text;
    found.ShowCmd = ShowCommandOf(file);
    result = found;
  }
  if (persist) persist->Release();
  if (link) link->Release();
  if (SUCCEEDED(init)) CoUninitialize();
  return result;
}

}  // namespace e2e
