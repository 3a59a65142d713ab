// The named mutex that lets one installation or removal of an application run at a time; setup.exe
// and the uninstaller both hold it while they change the system. Portable: the names only.
#pragma once

#include <cstdint>
#include <string>

// The mutex's name for the application's title, the same whatever the title's letter case.
std::string ApplicationMutexName(const std::string& appTitle);
// What a run says when the mutex is held already.
std::string OtherRunText(const std::string& appTitle);
// The FNV-1a hash of a text, which keeps long names of kernel objects apart within their limit.
uint32_t NameHash(const std::string& text);
