/*
 * Registers a file to replace another, or to be deleted, at the next restart. NT records the
 * request itself through MoveFileExA; on the other systems the list in WININIT.INI is rewritten
 * here. An empty destination means deletion on both paths, and failures on either are raised as
 * exceptions.
 */
#include "common/binfile.h"
#include "common/errors.h"
#include "common/pathtext.h"
#include "common/sysdirs.h"
#include "common/winplatform.h"
#include "system/fileutil.h"
#include "system/wininit.h"

namespace {

std::string ReadWholeFile(const std::string& path) {
  BinaryFile file(path, BinaryFile::Mode::ReadShared);
  std::string contents(file.Size(), '\0');
  file.ReadExact(contents.data(), static_cast<uint32_t>(contents.size()));
  return contents;
}

void WriteWholeFile(const std::string& path, const std::string& contents) {
  BinaryFile file(path, BinaryFile::Mode::Create);
  file.WriteExact(contents.data(), static_cast<uint32_t>(contents.size()));
}

// The Windows 95 family carries out the [rename] list of WININIT.INI at the next start.
void AddToWininit(const std::string& tempFile, const std::string& destination) {
  const std::string windowsDir = WindowsDirPath();
  const std::string ini = AppendBackslash(windowsDir) + "WININIT.INI";
  // The target stands on the left: "C:\A.DLL=C:\B.TMP" puts B.TMP in the place of A.DLL, and
  // "NUL=C:\B.TMP" deletes B.TMP.
  const std::string entry = (destination.empty() ? std::string("NUL") : ShortPathOf(destination)) + "=" +
                            ShortPathOf(tempFile);
  if (!PathExists(ini)) {
    WriteWholeFile(ini, AddRenameEntry({}, entry));
    return;
  }
  // The new text is completed in a second file in the same folder, so a failed write leaves the
  // existing WININIT.INI untouched and the final move is a plain rename.
  const std::string newIni = MakeUniqueName(windowsDir, ".tmp");
  // Must come before ReadWholeFile, or entries still held in the cache would be missing from the
  // rewritten list.
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini.c_str());  // flush the cached copy
  try {
    WriteWholeFile(newIni, AddRenameEntry(ReadWholeFile(ini), entry));
  } catch (...) {
    DeleteFileA(newIni.c_str());
    throw;
  }
  // A failed swap would lose the entry without a word: report it.
  if (!DeleteFileA(ini.c_str())) {
    const DWORD code = GetLastError();
    DeleteFileA(newIni.c_str());
    throw EInOutError(static_cast<int>(code));
  }
  if (!MoveFileA(newIni.c_str(), ini.c_str())) throw EInOutError(static_cast<int>(GetLastError()));
}

}  // namespace

void RestartReplace(const std::string& tempFile, const std::string& destination) {
  if (!PlatformIsNT()) {
    AddToWininit(tempFile, destination);
    return;
  }
  // A null destination asks for deletion. The call only records the request, so tempFile must stay
  // in place until the restart.
  if (!MoveFileExA(tempFile.c_str(), destination.empty() ? nullptr : destination.c_str(),
                   MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING))
    throw Exception(Format("%s fehlgeschlagen; Code %d", "MoveFileEx", static_cast<int>(GetLastError())));
}
