// Undo records as one line of text each, for the logs of setup.exe and the uninstaller. Portable.
#pragma once

#include <cstdint>
#include <string>

#include "uninstlog/undolog.h"

// "HKEY_CURRENT_USER" and the other predefined root keys by their handle values; any other value
// as eight hexadecimal digits.
std::string RootKeyName(uint32_t rootKey);

// What undoing the record does, e.g. "Datei löschen: C:\App\a.exe".
std::string DescribeRecord(const UndoRecord& record);
