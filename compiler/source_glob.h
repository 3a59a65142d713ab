// Expansion of a manifest's source pattern into the files it names.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct SourceMatch {
  std::filesystem::path Path;  // the file on disk
  std::string Relative;        // its path below the pattern's fixed part, '\' separated
};

// A pattern that met something it cannot take (a broken symbolic link).
struct SourcePatternError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

bool HasWildcards(std::string_view pattern);

// Why a source may not be taken as written, relative to baseDir (the folder of the manifest that
// names it): it is empty, it is the root of a file system, or (unless outsideAllowed) its fixed
// part lies outside baseDir, through an absolute path or "..".
std::optional<std::string> SourcePlaceProblem(const std::filesystem::path& baseDir, std::string_view source,
                                              bool outsideAllowed);

// Components separated by '/' may hold '*' (any characters), '?' (one character) and a class
// "[abc]", "[a-z]" or "[!abc]" (one character of the set, or not of it); the component "**"
// stands for any number of folders. A name starting with '.' is matched only by a component that
// starts with '.' itself, and "**" does not enter such folders. "**" does not enter symbolic links
// to folders either (a link can loop); every other link is followed. The build's own working
// folders (.ombrel-build-*) are never matched. Only regular files are returned, sorted by their
// relative path, so that builds do not depend on the order in which a folder is listed.
std::vector<SourceMatch> ExpandSourcePattern(const std::filesystem::path& baseDir, std::string_view pattern);

// Match of one name against one component pattern.
bool MatchWildcard(std::string_view pattern, std::string_view name);

// Match of a '\' or '/' separated relative path against an excludes pattern: one without '/' is
// matched against the file name in any folder, one with '/' against the whole path, where "**"
// stands for any number of folders.
bool MatchExclude(std::string_view pattern, std::string_view relative);
