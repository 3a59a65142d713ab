// Libraries of the system, loaded only out of the system folder.
//
// Windows looks for a library that is not one of its known DLLs in the program's own folder
// first, and Setup is started from download folders where anyone may have left a library of such
// a name. So the programs import statically only known DLLs, which Windows always takes from the
// system folder together with the libraries they import (kernel32, user32, gdi32, advapi32,
// shell32, ole32, msvcrt: all listed under HKLM\System\CurrentControlSet\Control\Session
// Manager\KnownDLLs on Windows 10 and 11, as Microsoft's "Dynamic-link library search order"
// describes it). Every other system library (version, mpr, ...) is loaded by its full path
// through SystemFunction, and RestrictLibrarySearch keeps the libraries that the system's own
// code loads by name (uxtheme, comctl32, ...) out of the program's folder as well.
#pragma once

#include <windows.h>

// Called first in WinMain, before anything else can load a library: from then on a library
// loaded by name comes out of the system folder only (SetDefaultDllDirectories, Windows 8 and
// Windows Vista and 7 with update KB2533623). Where that is missing, the current folder is at
// least left out of the search (SetDllDirectoryA, Windows XP SP1 and later) and the libraries
// that the system's code is known to load by name are loaded from the system folder at once, so
// that a later load by name finds them loaded. Both functions are looked up at run time, since the
// oldest Windows versions the programs run on lack them.
void RestrictLibrarySearch();

// The library of that file name in the system folder (loaded by full path, its own imports looked
// for beside it); it stays loaded for the process. nullptr when it is missing.
HMODULE SystemLibrary(const char* fileName);

// The function that the system library fileName exports as name, as a pointer of type Function
// (such as decltype(&WNetGetConnectionA)); nullptr when the library or the function is missing.
template <typename Function>
Function SystemFunction(const char* fileName, const char* name) {
  const HMODULE library = SystemLibrary(fileName);
  if (!library) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}
