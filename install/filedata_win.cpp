#include "install/filedata.h"

#include <windows.h>

#include <utility>

#include "common/errors.h"
#include "common/exitcodes.h"
#include "common/pathtext.h"
#include "common/runlog.h"
#include "common/switches.h"
#include "common/sysdirs.h"
#include "install/install.h"
#include "install/installform.h"
#include "install/newdisk.h"
#include "startup/globals.h"
#include "system/fileutil.h"

std::string LastDiskDir;

std::string LocateSliceFile(int32_t disk, const std::string& lastDiskDir, const std::string& sourceDir,
                            bool (*exists)(const std::string&)) {
  const std::string name = Format("SETUP.%d", static_cast<int>(disk));
  const std::string sibling = Format("..\\DISK%d\\SETUP.%d", static_cast<int>(disk), static_cast<int>(disk));
  std::string candidates[] = {
      AppendBackslash(lastDiskDir) + name,
      AppendBackslash(sourceDir) + name,
      FullPath(AppendBackslash(lastDiskDir) + sibling),
      FullPath(AppendBackslash(sourceDir) + sibling),
  };
  for (std::string& candidate : candidates)
    if (exists(candidate)) return std::move(candidate);
  return {};
}

std::string FindSliceFile(int32_t disk) {
  std::string found = LocateSliceFile(disk, LastDiskDir, SourceDir);
  if (!found.empty()) return found;
  const std::string name = Format("SETUP.%d", static_cast<int>(disk));

  if (RunsUnattended()) {
    // Nobody can insert a disk: the data is missing, which fails the installation.
    RunLog(Format("Die Datei %s wurde nicht gefunden.", name.c_str()));
    RunExitCode = ecFatalError;
    throw EAbort();
  }
  if (InstallForm) InstallForm->ShowFilenameNow();
  std::string directory = SourceDir;
  if (!SelectDisk(disk, name, directory)) throw EAbort();
  LastDiskDir = directory;
  found = AppendBackslash(directory) + name;
  return found;
}

void TInstallDataHost::DataRead(uint32_t count) {
  form_.AddProgress(count);
  CheckForCancel();
}

// TakePrefetchedData takes this mark before using prefetched data and restores it when that fails,
// so data read again is not counted twice.
int64_t TInstallDataHost::ProgressMark() { return form_.ProgressGauge.Progress(); }

void TInstallDataHost::RestoreProgress(int64_t mark) { form_.SetProgress(static_cast<int32_t>(mark)); }
