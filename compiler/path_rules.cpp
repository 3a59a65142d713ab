/*
 * Judges paths purely as text, without looking at a disk. The checks share one reading of a path:
 * LeadingConstant finds a constant in front, NamesStart skips it or the drive, and what remains is
 * walked name by name. Texts hold one byte per character, and FoldCase keeps their length, so a
 * position found in folded text is valid in the original. WindowsNameProblem and SegmentProblem
 * divide the work: the first passes over empty names, "." and "..", which the second reports.
 */
#include "compiler/path_rules.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "compiler/suggest.h"
#include "startup/constants.h"

namespace {

// Windows's MAX_PATH, which counts the terminating zero.
constexpr size_t MaxPath = 260;

// Takes the name without its braces: 36 characters, dashes at the four fixed places and hex digits
// of either case elsewhere.
bool IsGuid(std::string_view name) {
  if (name.size() != 36) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? name[i] != '-' : !std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
  }
  return true;
}

// The name of the constant that starts text, when text starts with "{name}".
std::optional<std::string> LeadingConstant(std::string_view text) {
  if (!text.starts_with('{') || text.starts_with("{{")) return std::nullopt;
  // Looks for either brace, so that "{a{b}" stops at the second "{" and yields nothing. The name
  // found may be empty or unknown; callers that need a real constant ask IsConstantName as well.
  const size_t close = text.find_first_of("{}", 1);
  if (close == std::string_view::npos || text[close] != '}') return std::nullopt;
  return std::string(text.substr(1, close - 1));
}

// The backslash is required: "C:" and "C:file" are relative to the drive's current folder and do
// not count.
bool IsDriveStart(std::string_view path) {
  return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' && path[2] == '\\';
}

bool IsDeviceName(std::string_view name) {
  // Windows reserves a device name with any extension too, so only the part before the first dot
  // counts, less its trailing spaces: "CON .txt" becomes "con". "com1" to "com9" match below,
  // "com10" has five characters and does not.
  std::string base = FoldCase(name.substr(0, name.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (const char* device : {"con", "prn", "aux", "nul"})
    if (base == device) return true;
  return base.size() == 4 && (base.starts_with("com") || base.starts_with("lpt")) && base[3] >= '1' && base[3] <= '9';
}

// The path with every constant taken out: the shortest text it can expand to.
std::string WithoutConstants(std::string_view path) {
  std::string out;
  for (size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '{' && i + 1 < path.size() && path[i + 1] != '{') {
      const size_t close = path.find_first_of("{}", i + 1);
      // Only known constants are taken out. An unknown "{name}" stays in the text at full length,
      // because the engine leaves it there literally.
      if (close != std::string_view::npos && path[close] == '}' && IsConstantName(std::string(path.substr(i + 1, close - i - 1)))) {
        i = close;
        continue;
      }
    }
    out += path[i];
  }
  return out;
}

// Where the names of a path begin: after a drive, a share's two backslashes or a leading constant
// with the separator that follows it.
size_t NamesStart(std::string_view path) {
  // For "{app}\bin" the constant has 3 characters, its braces make 5, and the separator at index 5
  // moves the start to 6. For "{app}" alone the result is 5, the path's size, so callers must
  // expect a start at the very end. After a share's backslashes the server is already the first
  // name.
  if (IsDriveStart(path)) return 3;
  if (path.starts_with("\\\\")) return 2;
  if (const auto constant = LeadingConstant(path)) {
    const size_t end = constant->size() + 2;
    return end < path.size() && (path[end] == '\\' || path[end] == '/') ? end + 1 : end;
  }
  return 0;
}

// Texts in double quotes turn these escapes into control characters.
constexpr std::string_view EscapeLetters = "\b\t\n\f\r";
// Runs parallel to EscapeLetters: the same index gives the letter that was typed after the
// backslash. Add to both or to neither.
constexpr std::string_view EscapeNames = "btnfr";

}  // namespace

std::string FoldCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    const auto byte = static_cast<unsigned char>(c);
    // The C library handles only ASCII here; the letters above it are mapped by hand, so the
    // result for them does not hang on the program's locale. D7h is the multiplication sign, which
    // has no lower case.
    if (byte < 0x80) c = static_cast<char>(std::tolower(byte));
    else if (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7) c = static_cast<char>(byte + 0x20);  // À..Þ
    else if (byte == 0x8A || byte == 0x8C || byte == 0x8E) c = static_cast<char>(byte + 0x10);  // Š Œ Ž
    else if (byte == 0x9F) c = static_cast<char>(0xFF);                                       // Ÿ
  }
  return lower;
}

std::vector<std::string> UnknownConstants(std::string_view text) {
  // The engine's scan: "{{" is a literal brace, "{name}" a constant or literal text.
  std::vector<std::string> problems;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t open = text.find('{', pos);
    if (open == std::string_view::npos) break;
    const size_t next = text.find_first_of("{}", open + 1);
    if (next == std::string_view::npos) break;
    // Covers "{{" and also "{a{b}": the scan resumes after the second brace, so "b}" is never
    // taken for a constant's name.
    if (text[next] == '{') {
      pos = next + 1;
      continue;
    }
    pos = next + 1;
    const std::string name(text.substr(open + 1, next - open - 1));
    // "{}" is passed over as literal text, like a class id.
    if (name.empty() || IsConstantName(name) || IsGuid(name)) continue;
    std::vector<std::string> known;
    for (const auto& constant : ConstantNames()) known.push_back("{" + constant + "}");
    problems.push_back("{" + name + "}: no such constant" + DidYouMean("{" + name + "}", known) +
                       " (write {{ for a brace that is meant as text)");
  }
  return problems;
}

bool IsRootedPath(std::string_view path) {
  if (IsFixedPath(path)) return true;
  const auto constant = LeadingConstant(path);
  // These two are valid constants but name no folder, so a path that starts with one is still
  // relative.
  return constant && IsConstantName(*constant) && *constant != "groupname" && *constant != "\\";
}

bool IsFixedPath(std::string_view path) { return IsDriveStart(path) || path.starts_with("\\\\"); }

std::optional<std::string> WindowsNameProblem(std::string_view path) {
  const std::string shortest = WithoutConstants(path);
  // The limit includes the terminating zero, so 259 characters pass and 260 do not. Constants
  // count as nothing here; a path that passes can still grow too long once they are expanded.
  if (shortest.size() >= MaxPath)
    return "is " + std::to_string(shortest.size()) + " characters long even before its constants are expanded; "
           "Windows takes at most " + std::to_string(MaxPath - 1);
  if (auto problem = ControlCharacterProblem(path)) return problem;
  // Starting behind the drive keeps the colon of "C:\" from being reported as a forbidden
  // character.
  size_t start = NamesStart(path);
  while (start < path.size()) {
    // Only the backslash separates names here. A "/" therefore stays inside a name and is refused
    // below. std::min turns npos into the end of the path for the last name.
    const size_t end = std::min(path.find('\\', start), path.size());
    const std::string_view name = path.substr(start, end - start);
    start = end + 1;
    // Left to SegmentProblem. Without this line "." and ".." would be reported as names ending in
    // a dot.
    if (name.empty() || name == "." || name == "..") continue;
    for (const char c : name)
      if (static_cast<unsigned char>(c) < 0x20 || std::string_view("<>:\"|?*/").find(c) != std::string_view::npos)
        return "the name \"" + std::string(name) + "\" holds '" + (static_cast<unsigned char>(c) < 0x20 ? std::string("a control character") : std::string(1, c)) +
               "', which Windows does not allow in a file name";
    if (IsDeviceName(name)) return "\"" + std::string(name) + "\" is a device name, which Windows does not allow as a file name";
    if (name.back() == '.' || name.back() == ' ')
      return "the name \"" + std::string(name) + "\" ends in a dot or a space, which Windows drops";
    if (name.size() > 255) return "a name of " + std::to_string(name.size()) + " characters; Windows takes at most 255";
  }
  return std::nullopt;
}

std::optional<std::string> ConstantPathFor(std::string_view fixedPath) {
  if (!IsDriveStart(fixedPath)) return std::nullopt;
  // Longest first: the system folder lies in the Windows folder.
  static const std::array<std::pair<std::string_view, std::string_view>, 8> folders = {{
      {"windows\\system32", "{sys}"}, {"winnt\\system32", "{sys}"}, {"windows\\system", "{sys}"},
      {"program files (x86)", "{pf}"}, {"program files", "{pf}"}, {"programme", "{pf}"},
      {"windows", "{win}"}, {"winnt", "{win}"}}};
  // Drops the drive, whichever letter it has. "C:\Programme\Acme" is compared as "programme\acme";
  // the match is 9 characters long, so the rest is taken from index 12 of the original, "\Acme",
  // in its own case. Asking for a backslash after the folder keeps "C:\WindowsOld" from matching
  // "windows".
  const std::string folded = FoldCase(fixedPath.substr(3));
  for (const auto& [folder, constant] : folders)
    if (folded == folder || folded.starts_with(std::string(folder) + "\\"))
      return std::string(constant) + std::string(fixedPath.substr(3 + folder.size()));
  return std::nullopt;
}

std::optional<std::string> SegmentProblem(std::string_view path) {
  const size_t start = NamesStart(path);
  // "{group}\": a constant and a separator, then no name.
  if (start == path.size() && LeadingConstant(path) && start > LeadingConstant(path)->size() + 2)
    return std::string("holds an empty name (a backslash at the end); the installer would not write what it seems to name");
  // A bare "{app}" or "C:\" has no names to check and is fine.
  if (start >= path.size()) return std::nullopt;
  // Runs while at equals the size, to catch a separator at the end. "{app}\bin\" has 10
  // characters: after "bin" at is 10, and one more round finds the empty name. Without the last
  // backslash the size is 9 and the loop ends.
  for (size_t at = start; at <= path.size();) {
    // Unlike WindowsNameProblem, this takes "/" as a separator too.
    const size_t end = std::min(path.find_first_of("\\/", at), path.size());
    const std::string_view name = path.substr(at, end - at);
    if (name.empty())
      return std::string("holds an empty name (") + (end == path.size() ? "a backslash at the end" : "two backslashes together") +
             "); the installer would not write what it seems to name";
    if (name == "." || name == "..")
      return "holds the name \"" + std::string(name) + "\", which " + (name == ".." ? "climbs out of the folder before it" : "names no folder of its own") +
             "; write the folder meant";
    at = end + 1;
  }
  return std::nullopt;
}

std::optional<std::string> ControlCharacterProblem(std::string_view path) {
  for (const char c : path) {
    if (static_cast<unsigned char>(c) >= 0x20) continue;
    // "{app}\bin" in double quotes arrives as "{app}", the byte 08h and "in". The byte is found at
    // index 0, which gives back the "b" for the message. The first control character decides the
    // answer.
    const size_t escape = EscapeLetters.find(c);
    if (escape == std::string_view::npos) return "holds a control character, which Windows does not allow in a name";
    return std::string("holds a control character where a double-quoted string read \"\\") + EscapeNames[escape] +
           "\" as an escape; write Windows paths in single quotes, which take backslashes as written: '{app}\\bin'";
  }
  return std::nullopt;
}

bool NamesSharedFolder(std::string_view deletePath) {
  std::string path = FoldCase(deletePath);
  // "{win}\*.ini" deletes every file of a kind in the shared folder: as bad as all of them.
  const size_t lastSlash = path.rfind('\\');
  // Reduces the path to the folder it empties: "{win}\*.ini" and "{win}\" both become "{win}", and
  // "C:\*" becomes "c:". "{win}\acme\*" becomes "{win}\acme", which the length test below lets
  // through as a folder of its own.
  if (lastSlash != std::string::npos && path.find_first_of("*?", lastSlash) != std::string::npos)
    path.erase(lastSlash);
  else if (path.ends_with("\\"))
    path.pop_back();
  if (path.size() == 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') return true;
  const auto constant = LeadingConstant(path);
  if (!constant || constant->size() + 2 != path.size()) return false;
  // The folders of the setup's own run and choice belong to it; every other constant's does not.
  static const std::array<std::string_view, 5> owned = {"app", "tmp", "group", "groupname", "\\"};
  // Shared is the default: a constant that IsConstantName comes to know counts as shared until it
  // is added to owned.
  return IsConstantName(*constant) && !constant->starts_with('%') &&
         std::find(owned.begin(), owned.end(), *constant) == owned.end();
}

std::optional<AdminFolder> AdminOnlyFolder(std::string_view path) {
  // A fixed path is first rewritten with its constant, so "C:\Windows\x.ini" is judged as
  // "{win}\x.ini". One with no such constant, a network share for instance, becomes empty and
  // gives no answer.
  const std::string written = IsFixedPath(path) ? ConstantPathFor(path).value_or("") : std::string(path);
  const auto constant = LeadingConstant(written);
  if (!constant) return std::nullopt;
  static const std::array<std::pair<std::string_view, std::string_view>, 5> adminOnly = {
      {{"pf", "{userpf}"}, {"cf", "{userpf}"}, {"win", "{app}"}, {"sys", "{app}"}, {"fonts", ""}}};
  for (const auto& [name, instead] : adminOnly)
    if (*constant == name) return AdminFolder{"{" + *constant + "}", std::string(instead), false};
  // The two tables are read by the same slot. A name that stands in both at one slot is no
  // separate all-users folder and is not reported.
  for (int slot = 0; slot < ShellFolderSlotCount; ++slot)
    if (*constant == CommonFolderNames[slot] && *constant != UserFolderNames[slot])
      return AdminFolder{"{" + *constant + "}", "{" + std::string(UserFolderNames[slot]) + "}", true};
  return std::nullopt;
}
