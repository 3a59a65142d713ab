// Records whose undoing must not happen twice. An uninstallation cut off in the middle (a crash,
// a power failure) is simply started again, and most records then find their change gone already
// and do nothing; these would act again. So the uninstaller writes its log anew with the records
// still to undo after each of them. Portable.
#pragma once

#include "uninstlog/undolog.h"

// A program run at uninstallation (it would run a second time, or fail once it is removed), or a
// shared file's counter (counted down again, it would take a user from the other programs).
bool UndoIsOnceOnly(const UndoRecord& record);
