// The checks of a manifest that look past one value: destinations and other paths as the engine
// will expand them on Windows, and the entries against each other. Certain mistakes are errors;
// likely ones are warnings, each with a name that an entry's (or [setup]'s) `allow` list takes to
// keep quiet about it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "compiler/manifest.h"

// Adds the errors to problems and the warnings to manifest.Warnings.
void CheckManifest(Manifest& manifest, std::vector<std::string>& problems);

// Not a warning but a permission that `allow` takes: sources outside the manifest's folder.
inline const std::string OutsideSource = "outside_source";

// The names `allow` takes: every warning's, and OutsideSource.
const std::vector<std::string>& WarningNames();
bool IsWarningName(std::string_view name);
std::string WarningNameList();  // "fixed_path, not_installed, ..."
