// Expansion of a manifest's source pattern into the files it names.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct SourceMatch {
  std::filesystem::path Path;  // the file on disk
  std::string Relative;        // its path below the pattern's fixed part, '\' separated
};

bool HasWildcards(std::string_view pattern);

// Components separated by '/' may hold '*' (any characters) and '?' (one character); the
// component "**" stands for any number of directories. Wildcards do not match names starting
// with '.'. Only regular files are returned, sorted by their relative path, so that builds
// do not depend on the order in which the file system lists a directory.
std::vector<SourceMatch> ExpandSourcePattern(const std::filesystem::path& baseDir, std::string_view pattern);

// Shell-style match of one name against one component pattern.
bool MatchWildcard(std::string_view pattern, std::string_view name);
