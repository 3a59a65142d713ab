// The manifest's TOML before its keys are read: the text of each file parsed (a UTF-8 byte order
// mark is skipped, UTF-16 refused), the files named by `include` merged in, and ${name} replaced
// in every string by the value of [defines] or of the command line's -D.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/manifest.h"
#include "compiler/toml.h"

// Every file the manifest was read from, by the name that its TOML nodes carry.
struct ManifestSource {
  std::string Text;               // as parsed (without a byte order mark)
  std::filesystem::path BaseDir;  // the folder its relative paths start in
};
using ManifestSources = std::map<std::string, ManifestSource, std::less<>>;

struct ManifestTree {
  toml::table Root;
  ManifestSources Sources;
  std::vector<std::string> Warnings;
};

// Raises ManifestError with every problem found.
ManifestTree LoadManifestTree(std::string_view text, const std::string& displayName,
                              const std::filesystem::path& baseDir, const ManifestDefines& defines);

// "file:line:column" of a region, the file being the one its node came from.
std::string PlaceText(const std::string& fallbackFile, const toml::source_region& region);
