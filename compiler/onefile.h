// The one-file program (--exe): setup.exe with the setup data and the file data appended and a
// locator at its end (formats/onefile), which setup.exe finds in its own file when it starts.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "compiler/manifest.h"
#include "compiler/pe_version.h"
#include "formats/onefile/onefile_format.h"

inline constexpr char SetupProgramName[] = "setup.exe";

// Where ombrel looks for setup.exe: beside itself, in ../share/ombrel, in ../startup, in
// ../../win32/startup.
std::vector<std::filesystem::path> SetupProgramPlaces(const std::filesystem::path& ombrelPath);

// The version the program shows: [output] version, else what follows app_title in
// app_title_ver ("Hello 1.2" gives "1.2"); empty when neither says one.
std::string ApplicationVersion(const Manifest& manifest);
// "1.2" as numbers (1.2.0.0); nothing when the text is no version of up to four numbers.
std::optional<FileVersion> VersionNumbers(const std::string& text);

// The texts of the program's version resource, in code page 1252, each cut to 200 characters.
std::vector<std::pair<std::string, std::string>> OneFileVersionTexts(const Manifest& manifest,
                                                                     const std::string& programName);

// setup.exe ready to carry the setup: read, checked (a Windows program, not signed, carrying no
// setup yet), and given the version resource of the application. Raises BuildError.
std::string OneFileProgramImage(const std::filesystem::path& setupExe, const Manifest& manifest,
                                const std::string& programName);

// Writes the program to path: image, setup data, the file data from fileData, the locator; then
// computes the header's checksum anew. Raises BuildError.
OneFileLocator WriteOneFileProgram(const std::filesystem::path& path, const std::string& image,
                                   std::string_view setupData, const std::filesystem::path& fileData);
