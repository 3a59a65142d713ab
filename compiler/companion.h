// Programs built beside ombrel that a build takes into its output (the uninstaller, setup.exe),
// looked for from ombrel's own place unless an option names one.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Where ombrel looks for fileName, in this order: beside ombrel (the Windows package), in
// ../share/ombrel (the Linux packages: bin/ombrel, share/ombrel/setup.exe), in the folder
// buildFolder of the same build tree, and in buildFolder of the 32-bit build tree beside this
// one (the native and release builds take the shipped 32-bit programs).
std::vector<std::filesystem::path> CompanionPlaces(const std::filesystem::path& ombrelPath,
                                                   const std::string& buildFolder, const std::string& fileName);

// The first of places that is a file.
std::optional<std::filesystem::path> FirstFileOf(const std::vector<std::filesystem::path>& places);

// Raises BuildError naming option unless file is a Windows GUI program (a PE file for the
// Windows subsystem), as the uninstaller and setup.exe are.
void CheckWindowsGuiProgram(const std::filesystem::path& file, const std::string& option);

// given when it is not empty (raises BuildError "<option>: <given> is not a file" unless it is a
// file), else the first of places that is a file. When none is, raises BuildError: missing, the
// places looked at, and advice.
std::filesystem::path CompanionProgram(const std::filesystem::path& given, const std::string& option,
                                       const std::vector<std::filesystem::path>& places, const std::string& missing,
                                       const std::string& advice);
