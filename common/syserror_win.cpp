/*
 * Fetches the system's message into a fixed buffer and trims its end by shortening the length; a
 * failed lookup gives an empty string.
 */
#include "common/syserror.h"

std::string SysErrorMessage(DWORD code) {
  char buffer[256];
  // Inserts such as %1 stay in the text, because no arguments are passed.
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ARGUMENT_ARRAY,
                                nullptr, code, 0, buffer, sizeof buffer, nullptr);
  while (length > 0 && (static_cast<unsigned char>(buffer[length - 1]) <= ' ' || buffer[length - 1] == '.')) --length;
  return std::string(buffer, length);
}
