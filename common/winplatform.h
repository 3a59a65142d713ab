// Platform, shell generation and administrator check (Windows).
#pragma once

// True when the major Windows version is 4 or higher (Start menu shell). Set by InitShellIsNew.
extern bool ShellIsNew;

// Platform id is Windows NT.
bool PlatformIsNT();
// Sets ShellIsNew; called once at program start before anything reads it.
void InitShellIsNew();
bool ReadShellIsNew();
// Not NT: true. NT: the service control manager opens with generic read/write/execute.
bool UserIsAdmin();
