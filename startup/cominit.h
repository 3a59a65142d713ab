// COM for the program's only thread, which the shell's folder lookups and link objects need.
#pragma once

// Arranges CoUninitialize for the program's termination, then calls CoInitialize. A failure
// raises Exception "CoInitialize fehlgeschlagen"; COM already initialised on this thread is fine.
void InitCom();
