/*
 * Turns a source pattern into a sorted list of files, and judges beforehand whether the pattern's
 * fixed part may be used. ExpandSourcePattern splits the pattern, joins the leading components
 * without wildcards to the start folder and lets Walk match the rest, one component per folder
 * level. MatchWildcard compares single names for both Walk and MatchExclude; the latter works on
 * path text alone and never touches the disk.
 */
#include "compiler/source_glob.h"

#include <algorithm>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view WorkFolderPrefix = ".ombrel-build-";

// Empty components are dropped, so "a//b/" gives "a" and "b". A leading separator vanishes too,
// which is why ExpandSourcePattern tests for it on the pattern itself.
std::vector<std::string> SplitComponents(std::string_view pattern, std::string_view separators) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= pattern.size()) {
    const size_t slash = std::min(pattern.find_first_of(separators, start), pattern.size());
    if (slash > start) parts.emplace_back(pattern.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

// The entries of a directory, sorted by name; none when it cannot be listed.
std::vector<fs::directory_entry> ListSorted(const fs::path& dir) {
  std::vector<fs::directory_entry> entries;
  std::error_code error;
  for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) entries.push_back(*it);
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  return entries;
}

// A wildcard reaches a name starting with '.' only when the pattern starts with '.' too.
bool Reachable(std::string_view part, const std::string& name) {
  if (name.starts_with(WorkFolderPrefix)) return false;
  // Reading part[0] relies on SplitComponents never producing an empty component. For "**" it is
  // '*', so names with a leading dot are refused.
  return name[0] != '.' || part[0] == '.';
}

// A symbolic link that leads nowhere: matched by a pattern, it would silently go missing.
void RefuseBrokenLink(const fs::directory_entry& entry) {
  // is_symlink looks at the link itself while exists follows it; the two together single out a
  // link without a target.
  std::error_code error;
  if (entry.is_symlink(error) && !fs::exists(entry.path(), error))
    throw SourcePatternError(entry.path().string() + " is a symbolic link to nothing");
}

// The position after the class starting at pattern[p] == '[', and whether c is in it; nothing
// when no ']' closes it (then '[' is an ordinary character).
std::optional<size_t> MatchClass(std::string_view pattern, size_t p, char c, bool& in) {
  // A ']' directly after "[" or "[!" is a member, as is a '-' just before the closing ']'. For
  // "[!a-c]" at p = 0 and c = 'd', the range is not hit, negation sets in to true, and 6 is
  // returned. Without a closing ']' in stays untouched.
  size_t i = p + 1;
  const bool negated = i < pattern.size() && pattern[i] == '!';
  if (negated) ++i;
  const size_t first = i;
  bool found = false;
  for (; i < pattern.size() && (pattern[i] != ']' || i == first); ++i) {
    if (i + 2 < pattern.size() && pattern[i + 1] == '-' && pattern[i + 2] != ']') {
      found |= pattern[i] <= c && c <= pattern[i + 2];
      i += 2;
    } else {
      found |= pattern[i] == c;
    }
  }
  if (i >= pattern.size()) return std::nullopt;
  in = found != negated;
  return i + 1;
}

// Matches parts[index] against the entries of dir; index must be below parts.size(). Earlier
// components accept only folders and the last one only regular files. relative is the path of dir
// below the start folder and grows by one name per level.
void Walk(const fs::path& dir, const std::string& relative, const std::vector<std::string>& parts, size_t index,
          std::vector<SourceMatch>& out) {
  const std::string& part = parts[index];
  const bool last = index + 1 == parts.size();
  const auto join = [&](const std::string& name) { return relative.empty() ? name : relative + "\\" + name; };
  if (part == "**") {
    // Zero directories, then each subdirectory in turn with the same "**" still to match.
    if (!last) Walk(dir, relative, parts, index + 1, out);
    for (const auto& entry : ListSorted(dir)) {
      const std::string name = entry.path().filename().string();
      if (!Reachable(part, name)) continue;
      std::error_code error;
      // Only the last component collects files, so only there would a broken link mean a file lost
      // from the result.
      if (last) RefuseBrokenLink(entry);
      if (entry.is_directory(error)) {
        if (!entry.is_symlink(error)) Walk(entry.path(), join(name), parts, index, out);
      } else if (last && entry.is_regular_file(error)) {
        out.push_back({entry.path(), join(name)});
      }
    }
    return;
  }
  // A literal name is looked up directly, without listing the folder. When it does not exist,
  // nothing is added and no error is raised.
  if (!HasWildcards(part)) {
    const fs::path next = dir / part;
    std::error_code error;
    if (last && fs::is_regular_file(next, error)) out.push_back({next, join(part)});
    else if (!last && fs::is_directory(next, error)) Walk(next, join(part), parts, index + 1, out);
    return;
  }
  for (const auto& entry : ListSorted(dir)) {
    const std::string name = entry.path().filename().string();
    if (!Reachable(part, name) || !MatchWildcard(part, name)) continue;
    std::error_code error;
    if (last) RefuseBrokenLink(entry);
    if (last && entry.is_regular_file(error)) out.push_back({entry.path(), join(name)});
    else if (!last && entry.is_directory(error)) Walk(entry.path(), join(name), parts, index + 1, out);
  }
}

bool MatchComponents(const std::vector<std::string>& pattern, size_t p, const std::vector<std::string>& path,
                     size_t n) {
  if (p == pattern.size()) return n == path.size();
  if (pattern[p] == "**") {
    for (size_t skip = n; skip <= path.size(); ++skip)
      if (MatchComponents(pattern, p + 1, path, skip)) return true;
    return false;
  }
  return n < path.size() && MatchWildcard(pattern[p], path[n]) && MatchComponents(pattern, p + 1, path, n + 1);
}

}  // namespace

bool HasWildcards(std::string_view pattern) { return pattern.find_first_of("*?[") != std::string_view::npos; }

std::optional<std::string> SourcePlaceProblem(const fs::path& baseDir, std::string_view source, bool outsideAllowed) {
  if (source.empty())
    return "is empty; name a file, a folder or a pattern below the manifest's folder (a ${...} without a value?)";
  // The part before the first wildcard: the folder the source cannot leave.
  fs::path fixed;
  for (const auto& part : fs::path(source)) {
    if (HasWildcards(part.string())) break;
    fixed /= part;
  }
  std::error_code error;
  const fs::path base = fs::absolute(baseDir, error).lexically_normal();
  const fs::path target = (base / fixed).lexically_normal();
  // Tested before outsideAllowed, so that permission does not open the root.
  if (!target.has_relative_path())
    return "\"" + std::string(source) + "\" starts at the root of the file system, which no setup packs; name the folder of "
           "the application's files";
  const fs::path inside = target.lexically_relative(base);
  // An empty result means that no relative path exists, as between two Windows drives, and counts
  // as outside.
  if (outsideAllowed || (!inside.empty() && *inside.begin() != "..")) return std::nullopt;
  return "\"" + std::string(source) + "\" lies outside " + base.string() + ", the folder of the manifest that names it; "
         "move the files below it, or say that this is meant with allow = [\"outside_source\"]";
}

// Works without recursion: on a mismatch it returns to the latest '*' and lets that take one more
// character. With "*.txt" and "a.txt.txt" the first ".txt" fits but leaves text over, so the star
// grows until the second one ends the name.
bool MatchWildcard(std::string_view pattern, std::string_view name) {
  size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    bool in = false;
    std::optional<size_t> afterClass;
    if (p < pattern.size() && pattern[p] == '[') afterClass = MatchClass(pattern, p, name[n], in);
    if (afterClass && in) {
      // A closed class that does not hold the character must not fall through to comparing '['
      // literally, hence the !afterClass below; an unclosed one does exactly that.
      p = *afterClass, ++n;
    } else if (p < pattern.size() && !afterClass && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p, ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// "*.pdb" matches bin\x.pdb, while "/x.pdb" matches only at the top, since its '/' selects the
// whole-path comparison.
bool MatchExclude(std::string_view pattern, std::string_view relative) {
  const auto path = SplitComponents(relative, "\\/");
  if (pattern.find('/') == std::string_view::npos)
    return !path.empty() && MatchWildcard(pattern, path.back());
  return MatchComponents(SplitComponents(pattern, "/"), 0, path, 0);
}

std::vector<SourceMatch> ExpandSourcePattern(const fs::path& baseDir, std::string_view pattern) {
  const auto parts = SplitComponents(pattern, "/");
  std::vector<SourceMatch> out;
  if (parts.empty()) return out;
  // The fixed leading components are not part of the relative path.
  size_t fixed = 0;
  // The last component is never taken as fixed, so Walk has something to match and Relative holds
  // at least the file name: docs/readme.txt gives readme.txt.
  fs::path start = pattern.starts_with('/') ? fs::path("/") : baseDir;
  while (fixed + 1 < parts.size() && !HasWildcards(parts[fixed])) start /= parts[fixed++];
  const std::vector<std::string> rest(parts.begin() + static_cast<std::ptrdiff_t>(fixed), parts.end());
  Walk(start, "", rest, 0, out);
  // Walk's order is not that of the full relative paths, because it sorts folder by folder.
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.Relative < b.Relative; });
  return out;
}
