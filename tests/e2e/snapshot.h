// The state of what a test's program may change, so that two states can be compared as a whole:
// folders with every file's contents, attributes and time, INI files by their sections and keys,
// and registry subtrees. Each item is "what" -> "state"; a difference names the item.
#pragma once

#include <windows.h>

#include <map>
#include <string>

namespace e2e {

using Snapshot = std::map<std::string, std::string>;

// Every entry below dir (shown as `shown` in the item names): directories with their read-only
// mark, files with attributes, last-write time and contents, INI files ("*.ini") by sections
// and keys as the profile functions read them.
void AddTree(Snapshot& shot, const std::string& dir, const std::string& shown);
// The key with its values (type and data) and subkeys; nothing when the key does not exist.
void AddRegistry(Snapshot& shot, HKEY root, const std::string& subKey, const std::string& shown);
// Sections and keys of one INI file (WIN.INI when file is empty), limited to those sections.
void AddIniSection(Snapshot& shot, const std::string& file, const std::string& section, const std::string& shown);

// The items whose state differs, one per line ("only before", "only after", or both states).
std::string Differences(const Snapshot& before, const Snapshot& after);

// The contents of a file; "<missing>" when it cannot be read.
std::string FileContents(const std::string& path);
// Creates or replaces the file with these contents; false when that fails.
bool PutFileContents(const std::string& path, const std::string& contents);
// Type and data of a registry value, as "type:data"; empty when the value is missing.
std::string RegistryValue(HKEY root, const std::string& subKey, const std::string& name);
bool RegistryKeyExists(HKEY root, const std::string& subKey);

}  // namespace e2e
