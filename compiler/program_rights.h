// The programs that a setup ships (setup.exe, the uninstaller) as its privileges want them: for a
// setup with the user's own rights, each asks for no elevation when it starts.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "compiler/manifest.h"

// The image of program as the setup must ship it, when that differs from the file; nothing when
// the file ships as it is. Raises BuildError "<program>: <what is wrong>".
std::optional<std::string> ProgramWithSetupRights(const std::filesystem::path& program, const Manifest& manifest);

// Writes the changed image to path with the modification time of original (the time the
// installation gives the file) and computes the header's checksum anew. Raises BuildError.
void WriteChangedProgram(const std::filesystem::path& path, const std::string& image,
                         const std::filesystem::path& original);
