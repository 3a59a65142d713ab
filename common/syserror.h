// The system's text for an error code, without the trailing line break and full stop.
#pragma once

#include <windows.h>

#include <string>

std::string SysErrorMessage(DWORD code);
