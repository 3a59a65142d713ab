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
#include "system/heldfile.h"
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

}  // namespace

void StartUninstallCopy(const std::string& switches, uint64_t resultPipe) {
  const std::string original = ParamByIndex(0);
  const std::string contents = ReadWholeFile(original);
  // Nobody else can change the copy from its writing until the copy's process ends. On NT closing
  // this handle is what deletes the copy, also when it cannot be started.
  const std::string copy = WritePrivateFile(TempDirPath(), ".tmp", contents);
  const bool deleteOnClose = PlatformIsNT();
  const TKernelHandle keepsCopy(HoldUnchanged(copy, contents, deleteOnClose));

  std::string commandLine =
      "\"" + copy + "\" " + CopyCommandLineTail({original, GetCurrentProcessId(), resultPipe}) + switches;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const std::string directory = StripBackslashUnlessRoot(DirectoryPart(copy));
  // The copy inherits the result pipe's writing end and, on NT, the handle that deletes it.
  if (!CreateProcessA(copy.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, directory.c_str(), &startup,
                      &process)) {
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
