// The directories an uninstallation tries once more at its very end. While the log is replayed the
// uninstaller and its log still lie in the application folder, so the replay cannot remove that
// folder nor the folders made for it above; once both files are gone these can go. Portable.
#pragma once

#include <string>
#include <vector>

#include "uninstlog/undolog.h"

struct RetryDir {
  std::string Path;
  bool NotifyShell;  // the record asked to tell the shell when the directory goes
};

// From the log's records (oldest first): the directories recorded for removal (ukRemoveTree with
// tfRemoveDir) that are the uninstaller's folder or hold it (letter case ignored), in the order of
// the replay, newest first, so that a folder comes before the folders above it.
std::vector<RetryDir> DirectoriesToRetry(const std::vector<UndoRecord>& records, const std::string& uninstallerDir);
