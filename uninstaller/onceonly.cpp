/*
 * Tells such records by their kind, and removed files also by ffSharedCount.
 */
#include "uninstaller/onceonly.h"

bool UndoIsOnceOnly(const UndoRecord& record) {
  return record.Kind == ukLaunchProgram || (record.Kind == ukRemoveFile && (record.ExtraData & ffSharedCount));
}
