// The engine's errors in the compiler's words: English, UTF-8. The engine's own messages are
// German in code page 1252, written for the user of setup.exe.
#pragma once

#include <exception>
#include <string>

std::string EngineErrorText(const std::exception& error);
