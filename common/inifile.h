// INI file helpers (Windows). An empty file name means WIN.INI.
#pragma once

#include <string>

// Whether the key exists in the section (probed with two different defaults).
bool IniKeyPresent(const std::string& section, const std::string& key, const std::string& file);
// Writes the value; returns the system's success.
bool WriteIniValue(const std::string& section, const std::string& key, const std::string& value,
                   const std::string& file);
