// Expansion of the directory constants ({app}, {sys}, {group}, {%NAME}, ...) in paths and texts
// of the setup data. Values come from the process-wide values in globals.h. Portable: the
// environment is read through a lookup that the Windows startup installs.
#pragma once

#include <string>
#include <vector>

#include "startup/globals.h"

// Value of an environment variable; empty when it is not set.
using EnvironmentLookup = std::string (*)(const std::string& name);

// Installs the lookup for {%NAME}. Until one is installed, the C library's getenv serves.
void SetEnvironmentLookup(EnvironmentLookup lookup);

// Returns text with every constant replaced by its value. "{{" stands for "{"; names that are
// not constants stay as they are. Raises Exception "Interner Fehler C100" when {group} or a
// shell-folder constant other than {fonts} names a folder that is not known.
std::string SubstituteConstants(const std::string& text);
// The same for a zero-terminated text.
std::string SubstituteConstants(const char* text);

// The constants that name directories determined at startup ({src} ... {cf}), without braces.
inline constexpr int DirectoryConstantCount = 8;
extern const char* const DirectoryConstantNames[DirectoryConstantCount];
// {userpf}: the user's own folder for programs (UserProgramFilesDir).
inline constexpr char UserProgramFilesName[] = "userpf";
// The shell folders' constants, in the slots of ShellFolders.
extern const char* const UserFolderNames[ShellFolderSlotCount];
extern const char* const CommonFolderNames[ShellFolderSlotCount];

// The names of the constants ({app} is "app"), in the order they are looked up; {%NAME} is not
// among them. IsConstantName also takes every "%NAME".
std::vector<std::string> ConstantNames();
bool IsConstantName(const std::string& name);
