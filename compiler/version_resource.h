// A version resource (VS_VERSIONINFO) written from scratch: the fixed part with the file and
// product version, and texts in one German table (language 0407, code page 1252), which is what
// Explorer shows on a program's details page.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "compiler/pe_version.h"

// texts: (key, value in code page 1252) in the order to store them. The version goes into both
// the file and the product version; without one both are 0.
std::string VersionResource(const std::optional<FileVersion>& version,
                            const std::vector<std::pair<std::string, std::string>>& texts);
