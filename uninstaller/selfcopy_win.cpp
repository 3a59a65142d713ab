#include "uninstaller/selfcopy_win.h"

#include <windows.h>

#include "common/binfile.h"
#include "common/errors.h"
#include "common/params.h"
#include "common/pathtext.h"
#include "common/sysdirs.h"
#include "common/winplatform.h"
#include "system/fileutil.h"
#include "system/handles.h"
#include "uninstaller/copyargs.h"

namespace {

constexpr DWORD OriginalEndTimeoutMs = 30000;
// How long a just-ended program may still be held by the system: 20 tries, 250 ms apart.
constexpr int DeleteTries = 20;
constexpr DWORD DeleteRetryMs = 250;

std::string ReadWholeFile(const std::string& path) {
  BinaryFile file(path, BinaryFile::Mode::ReadShared);
  std::string contents(static_cast<size_t>(file.Size()), '\0');
  if (!contents.empty()) file.ReadExact(contents.data(), static_cast<uint32_t>(contents.size()));
  return contents;
}

// The copy of the running program under a new temporary name.
std::string WriteCopy(const std::string& program) {
  const std::string contents = ReadWholeFile(program);
  BinaryFile file;
  const std::string copy = CreateUniqueFile(TempDirPath(), ".tmp", file);
  try {
    file.WriteExact(contents.data(), static_cast<uint32_t>(contents.size()));
    file.Close();
  } catch (...) {
    file.Close();
    DeleteFileA(copy.c_str());
    throw;
  }
  return copy;
}

// A handle that deletes the copy when it is closed; the copy's process inherits it and closes
// it last, when it ends. Sharing lets the system load the program from the file meanwhile. When
// it cannot be opened the copy is deleted at once.
HANDLE OpenForDeletionOnClose(const std::string& copy) {
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  const HANDLE handle = CreateFileA(copy.c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                    &inheritable, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle != INVALID_HANDLE_VALUE) return handle;
  const DWORD error = GetLastError();
  DeleteFileA(copy.c_str());
  throw NamingFile(EInOutError(static_cast<int>(error)), copy);
}

}  // namespace

void StartUninstallCopy() {
  const std::string original = ParamByIndex(0);
  const std::string copy = WriteCopy(original);
  // On NT closing this handle is what deletes the copy, also when it cannot be started.
  const bool deleteOnClose = PlatformIsNT();
  const TKernelHandle deletesCopy(deleteOnClose ? OpenForDeletionOnClose(copy) : nullptr);

  std::string commandLine = "\"" + copy + "\" " + CopyCommandLineTail({original, GetCurrentProcessId()});
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const std::string directory = StripBackslashUnlessRoot(DirectoryPart(copy));
  if (!CreateProcessA(copy.c_str(), commandLine.data(), nullptr, nullptr, deleteOnClose, 0, nullptr, directory.c_str(),
                      &startup, &process)) {
    const DWORD error = GetLastError();
    if (!deleteOnClose) DeleteFileA(copy.c_str());
    throw NamingFile(EInOutError(static_cast<int>(error)), copy);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

void WaitForOriginalToEnd(uint32_t processId) {
  const TKernelHandle original(OpenProcess(SYNCHRONIZE, FALSE, processId));
  if (original.Get()) WaitForSingleObject(original.Get(), OriginalEndTimeoutMs);
}

void ScheduleOwnRemoval() {
  if (PlatformIsNT()) return;
  try {
    RestartReplace(ParamByIndex(0), "");
  } catch (const Exception&) {
    // The copy stays in the temporary folder; nothing else depends on it.
  }
}

bool DeleteOwnFile(const std::string& file) {
  for (int attempt = 1;; ++attempt) {
    if (DeleteFileA(file.c_str()) || !PathExists(file)) return true;
    if (attempt == DeleteTries) break;
    Sleep(DeleteRetryMs);
  }
  try {
    RestartReplace(file, "");
  } catch (const Exception&) {
  }
  return false;
}
