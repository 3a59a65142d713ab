#pragma once

#include <cstdarg>
#include <string>

// Format (common/errors.h) for an argument list taken over from a caller.
std::string FormatList(const char* format, va_list args);
