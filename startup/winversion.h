// The running Windows version, computed once when the main module starts.
#pragma once

#include <cstdint>

extern bool IsNT;                 // platform id 2 (Windows NT)
extern uint16_t WindowsVersion;   // major * 256 + minor
extern bool IsWin4;               // WindowsVersion >= 0x0400

// Fills the three values from the system's version query (Windows builds only).
void InitWindowsVersion();
