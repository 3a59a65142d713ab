// A program file written into a folder that others may use (the temporary folder) and run from
// there, such as the uninstaller's copy of itself: nobody else may change it between its writing
// and the start of its process, nor while that process runs.
#pragma once

#include <windows.h>

#include <string>

// Writes contents as a new file "ob-XXXXX" + extension in directory (a name drawn as for every
// temporary file, and taken by creating the file) with the private DACL of TPrivateSecurity,
// through a handle that lets others only read, and closes it. Returns the file's full name.
// Raises Exception when every name is taken and EInOutError (naming the file) when it cannot be
// created or written; a file that was created is deleted again then.
std::string WritePrivateFile(const std::string& directory, const std::string& extension, const std::string& contents);

// Opens the file just written so that, while the returned handle is open, others may read it
// (the system loads a program from it) but neither write, rename nor delete it. With
// deleteOnClose (NT only) the handle is inheritable and deletes the file when the last handle to
// it closes, so a process started from the file can take it over. Since the file is opened by
// name again, it is read back through the handle: when it no longer holds contents (someone put
// another file there in between), it is closed and deleted and EInOutError raised, as when it
// cannot be opened.
HANDLE HoldUnchanged(const std::string& file, const std::string& contents, bool deleteOnClose);
