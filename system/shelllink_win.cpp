#include "system/shelllink.h"

#include <windows.h>

#include <shlobj.h>

#include "common/errors.h"
#include "system/cominterface.h"

void CreateShellLink(const std::string& linkFile, const std::string& description, const std::string& target,
                     const std::string& arguments, const std::string& workingDirectory, const std::string& iconFile,
                     int32_t iconIndex, bool showMinimized) {
  // Declared in this order, the file interface is released before the link.
  TComInterface<IShellLinkA> link;
  if (CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.Out()) != S_OK)
    throw Exception("CoCreateInstance fehlgeschlagen");
  link->SetPath(target.c_str());
  link->SetArguments(arguments.c_str());
  if (!workingDirectory.empty()) link->SetWorkingDirectory(workingDirectory.c_str());
  if (!iconFile.empty()) link->SetIconLocation(iconFile.c_str(), iconIndex);
  if (showMinimized) link->SetShowCmd(SW_SHOWMINNOACTIVE);
  link->SetDescription(description.c_str());

  TComInterface<IPersistFile> file;
  if (link->QueryInterface(IID_IPersistFile, file.Out()) != S_OK)
    throw Exception("IShellLink::QueryInterface fehlgeschlagen");
  WCHAR name[MAX_PATH];  // 259 characters and the terminator
  if (MultiByteToWideChar(CP_ACP, 0, linkFile.c_str(), -1, name, MAX_PATH) == 0)
    throw Exception(Format("Der Name der Verknüpfung \"%s\" ist zu lang", linkFile.c_str()));
  // A link that was not written is no success: the caller shows the error, and no record names a
  // file that does not exist.
  const HRESULT saved = file->Save(name, TRUE);
  if (FAILED(saved))
    throw Exception(Format("Die Verknüpfung \"%s\" konnte nicht gespeichert werden (0x%08X)", linkFile.c_str(),
                           static_cast<unsigned>(saved)));
}
