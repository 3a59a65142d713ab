// Window classes of the form library, registered once per process on first use.
#pragma once

#include <windows.h>

// Registers windowClass (its hInstance and lpszClassName set) unless a class of that name is
// already registered for the instance. Raises "Error creating window class" on failure.
void EnsureWindowClass(const WNDCLASSA& windowClass);
