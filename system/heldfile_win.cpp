#include "system/heldfile.h"

#include "common/errors.h"
#include "common/pathtext.h"
#include "common/random.h"
#include "system/namecode.h"
#include "system/privatesecurity.h"

namespace {

[[noreturn]] void RaiseNamingFile(DWORD error, const std::string& file) {
  throw NamingFile(EInOutError(static_cast<int>(error)), file);
}

}  // namespace

std::string WritePrivateFile(const std::string& directory, const std::string& extension, const std::string& contents) {
  TPrivateSecurity security;
  HANDLE handle = INVALID_HANDLE_VALUE;
  const std::string file =
      FindFreeName(AppendBackslash(directory), extension, RandomBelow(NameCodeCount), [&](const std::string& name) {
        handle = CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, security.Attributes(), CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) return false;
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return true;
        RaiseNamingFile(error, name);
      });
  DWORD written = 0;
  DWORD error = ERROR_SUCCESS;
  if (!WriteFile(handle, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr))
    error = GetLastError();
  else if (written != contents.size())
    error = ERROR_DISK_FULL;
  CloseHandle(handle);
  if (error != ERROR_SUCCESS) {
    DeleteFileA(file.c_str());
    RaiseNamingFile(error, file);
  }
  return file;
}

HANDLE HoldUnchanged(const std::string& file, const std::string& contents, bool deleteOnClose) {
  // Sharing reading only: no other handle may write, rename or delete the file while this one is
  // open, and none that could was open when it was opened. The system's own opening of a program
  // file to start it asks for reading and allows deleting, so it goes with this handle's DELETE.
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  const HANDLE handle =
      deleteOnClose ? CreateFileA(file.c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ, &inheritable, OPEN_EXISTING,
                                  FILE_FLAG_DELETE_ON_CLOSE, nullptr)
                    : CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    DeleteFileA(file.c_str());
    RaiseNamingFile(error, file);
  }
  std::string found(contents.size() + 1, '\0');
  DWORD read = 0;
  const bool same = ReadFile(handle, found.data(), static_cast<DWORD>(found.size()), &read, nullptr) &&
                    read == contents.size() && found.compare(0, read, contents) == 0;
  if (!same) {
    CloseHandle(handle);
    if (!deleteOnClose) DeleteFileA(file.c_str());
    RaiseNamingFile(ERROR_FILE_INVALID, file);
  }
  return handle;
}
