/*
 * Picks removal records by comparing upper-cased paths as text; walking the records backwards
 * gives the replay's order.
 */
#include "uninstaller/retrydirs.h"

#include "common/pathtext.h"
#include "controls/dirlistlogic.h"

namespace {

// Whether dir is folder itself or one of the folders above it.
bool IsOrHolds(const std::string& dir, const std::string& folder) {
  const std::string upperDir = UpperText(StripBackslashUnlessRoot(dir));
  const std::string upperFolder = UpperText(StripBackslashUnlessRoot(folder));
  if (upperDir.empty()) return false;
  if (upperDir == upperFolder) return true;
  // The closing backslash makes the match stop at a whole folder name: C:\APP holds C:\APP\BIN,
  // but not C:\APPLE.
  return upperFolder.starts_with(AppendBackslash(upperDir));
}

}  // namespace

std::vector<RetryDir> DirectoriesToRetry(const std::vector<UndoRecord>& records, const std::string& uninstallerDir) {
  std::vector<RetryDir> dirs;
  for (auto record = records.rbegin(); record != records.rend(); ++record) {
    if (record->Kind != ukRemoveTree || !(record->ExtraData & tfRemoveDir)) continue;
    const std::string path = record->String(0);
    if (IsOrHolds(path, uninstallerDir)) dirs.push_back({path, (record->ExtraData & tfNotifyShell) != 0});
  }
  return dirs;
}
