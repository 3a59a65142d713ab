// The uninstaller program that every setup which can be uninstalled carries: when the author's
// manifest names none, the build adds the one built with ombrel, found from ombrel's own place.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "compiler/manifest.h"

inline constexpr char UninstallerProgramName[] = "uninst.exe";

// with_uninstall is on and no file entry of the author is marked is_uninstaller.
bool NeedsUninstaller(const Manifest& manifest);

// Where ombrel looks for the uninstaller, in this order: beside ombrel and in ../share/ombrel
// (the installed layouts), in the uninstaller folder of the same build tree, and in the 32-bit
// build tree beside this one (the native and release builds carry the shipped 32-bit program).
std::vector<std::filesystem::path> UninstallerPlaces(const std::filesystem::path& ombrelPath);

// The first of UninstallerPlaces that is a file.
std::optional<std::filesystem::path> FindUninstaller(const std::filesystem::path& ombrelPath);

// The file entry for the uninstaller program: flagged is_uninstaller, meant for every Windows the
// setup runs on. Time and version come from the program when the build stamps it.
ManifestFile UninstallerEntry(const Manifest& manifest, const std::filesystem::path& program);

// ombrel's own executable file; empty when the system does not tell.
std::filesystem::path OwnProgramPath();
