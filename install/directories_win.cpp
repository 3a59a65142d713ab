// Directories, and the deletions at installation and uninstallation.
#include <windows.h>

#include <shlobj.h>

#include "common/errors.h"
#include "common/pathtext.h"
#include "common/sysdirs.h"
#include "install/installform.h"
#include "install/phases.h"
#include "startup/constants.h"
#include "startup/globals.h"
#include "system/fileutil.h"
#include "uninstlog/undolog.h"

// Works from the wanted directory up to the first existing parent, then creates downwards. With
// only the drive present, C:\A\B first calls itself for C:\A, whose own call for the drive returns
// at once; C:\A is then created and recorded before C:\A\B.
void CreateDirectories(std::string dir, TCreateDirOptions options, TUndoChanges& log) {
  dir = StripBackslash(dir);
  if (dir.empty() || dir.back() == ':' || DirectoryPart(dir) == dir) return;  // a drive or root
  if (!IsDirectory(dir)) {
    TCreateDirOptions parentOptions = options;
    // Parents that already exist must not be recorded because of this entry; the other options
    // still apply to parents that are created.
    parentOptions.RecordIfExisted = false;
    CreateDirectories(DirectoryPart(dir), parentOptions, log);
    // Made absolute so that the name kept for removal does not depend on the current directory.
    dir = FullPath(dir);
    if (!CreateDirectoryA(dir.c_str(), nullptr))
      throw Exception(Format("Setup konnte das Verzeichnis \"%s\" nicht erstellen", dir.c_str()));
    if (options.NotifyShell) {
      SHChangeNotify(SHCNE_MKDIR, SHCNF_PATHA, dir.c_str(), nullptr);
      const std::string parent = StripBackslashUnlessRoot(DirectoryPart(dir));
      SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATHA | SHCNF_FLUSH, parent.c_str(), nullptr);
    }
  } else if (!options.RecordIfExisted) {
    return;
  }
  // RemoveAtExit wins over NoRecord: a directory with both goes on the exit list and not into the
  // log.
  if (options.RemoveAtExit) {
    RemoveDirsAtExit.push_back(dir);
  } else if (!options.NoRecord) {
    log.Add(ukRemoveTree, {dir}, tfRemoveDir | (options.NotifyShell ? tfNotifyShell : 0));
  }
}

// The three switches passed to DeletePathTree line up with tfRemoveDir, tfDeleteFiles and
// tfRecurse in RecordUninstallDeletes; keep the two mappings in step.
void ProcessInstallDeletes() {
  for (const DeleteRecord& entry : Loaded().Entries.InstallDeletes) {
    const std::string path = SubstituteConstants(entry.DeletePath.Text());
    switch (entry.DeleteKind) {
      case DeleteFiles: DeletePathTree(path, false, true, false); break;
      case DeleteFilesAndDirs: DeletePathTree(path, false, true, true); break;
      case DeleteDirIfEmpty: DeletePathTree(path, true, false, false); break;
      default: break;
    }
  }
}

// Walks the list backwards, so that a log read from its end meets the entries in their listed
// order.
void RecordUninstallDeletes(TUndoChanges& log) {
  const auto& deletes = Loaded().Entries.UninstallDeletes;
  for (auto entry = deletes.rbegin(); entry != deletes.rend(); ++entry) {
    uint32_t flags = 0;
    switch (entry->DeleteKind) {
      case DeleteFiles: flags = tfUninstallOnly | tfDeleteFiles; break;
      case DeleteFilesAndDirs: flags = tfUninstallOnly | tfDeleteFiles | tfRecurse; break;
      case DeleteDirIfEmpty: flags = tfUninstallOnly | tfRemoveDir; break;
      // Moves on to the next entry of the loop, so an unknown kind adds no record.
      default: continue;
    }
    log.Add(ukRemoveTree, {SubstituteConstants(entry->DeletePath.Text())}, flags);
  }
}

void CreateDirs(TInstallRun& run) {
  // The chosen directory comes first, so listed entries below it find their parent in place.
  CreateDirectories(ChosenDir, {}, run.Form.UndoLog);
  for (const DirRecord& entry : Loaded().Entries.Dirs) {
    TCreateDirOptions options;
    options.NoRecord = entry.DirFlags & dfKeepOnUninstall;
    options.RemoveAtExit = entry.DirFlags & dfRemoveAfterInstall;
    options.RecordIfExisted = entry.DirFlags & dfRemoveEvenIfExisted;
    CreateDirectories(SubstituteConstants(entry.DirPath.Text()), options, run.Form.UndoLog);
  }
}
