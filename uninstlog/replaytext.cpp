/*
 * Holds the replay's decisions that need no system call: splitting paths, decoding and encoding
 * shared-file counters, and building or reading program-manager texts. The functions keep no
 * state. A counter passes through DecodeSharedCount, is changed by the caller and returns through
 * EncodeSharedCount with the type it was decoded with.
 */
#include "uninstlog/replaytext.h"

#include <charconv>

#include "common/pathtext.h"

namespace {

size_t LastPathDelimiter(const std::string& path) { return path.find_last_of("\\:"); }

// Folds only a to z, so the result does not depend on the locale; both texts must also end
// together.
bool EqualsIgnoringCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return i == a.size() && !b[i];
}

}  // namespace

std::string DirectoryOf(const std::string& path) {
  // "C:\A\B.TXT" gives "C:\A", and "C:FILE" gives "C:" because a colon also ends the directory
  // part.
  const size_t at = LastPathDelimiter(path);
  return StripBackslashUnlessRoot(at == std::string::npos ? std::string() : path.substr(0, at + 1));
}

bool IsBelowDir(const std::string& entry, const std::string& dir) {
  // The backslash test keeps "C:\AB" from counting as below "C:\A". dir must come without a
  // trailing backslash: "C:\" would not match "C:\A".
  return entry.size() > dir.size() && entry.compare(0, dir.size(), dir) == 0 && entry[dir.size()] == '\\';
}

std::vector<std::string> HelpCompanions(const std::string& file) {
  const size_t dot = file.rfind('.');
  const size_t delimiter = LastPathDelimiter(file);
  // A dot before the last delimiter belongs to a directory, as in "C:\A.HLP\README", and is no
  // extension.
  if (dot == std::string::npos || (delimiter != std::string::npos && dot < delimiter)) return {};
  if (!EqualsIgnoringCase(file.substr(dot), ".HLP")) return {};
  const std::string base = file.substr(0, dot);
  return {base + ".GID", base + ".FTS"};
}

std::optional<int32_t> ParseInteger(const std::string& text) {
  const char* first = text.data();
  const char* last = first + text.size();
  // from_chars accepts a minus but no plus, so the plus is skipped here and "+-5" is refused
  // explicitly.
  if (first != last && *first == '+') {
    ++first;
    if (first != last && *first == '-') return std::nullopt;
  }
  int32_t value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  // Trailing characters fail as well: "12 " stops before the blank, and 2147483648 is out of
  // range.
  if (error != std::errc() || end != last) return std::nullopt;
  return value;
}

SharedCount DecodeSharedCount(uint32_t type, const std::string& data, bool readOk) {
  const SharedCount unreadable{2, CountTypeDword};
  if (!readOk) return unreadable;
  if (type == CountTypeText) {
    const std::optional<int32_t> value = ParseInteger(data);
    return value ? SharedCount{*value, CountTypeText} : unreadable;
  }
  const bool binary = type == CountTypeBinary && !data.empty() && data.size() <= 4;
  const bool dword = type == CountTypeDword && data.size() == 4;
  if (!binary && !dword) return unreadable;
  uint32_t value = 0;
  // Lowest byte first: the binary bytes 02 01 give 258. Four FF bytes become -1, while a single FF
  // is 255.
  for (size_t i = 0; i < data.size(); ++i) value |= static_cast<uint32_t>(static_cast<uint8_t>(data[i])) << (8 * i);
  return {static_cast<int32_t>(value), type};
}

std::string EncodeSharedCount(const SharedCount& count) {
  if (count.Type == CountTypeText) return std::to_string(count.Value) + '\0';
  const auto value = static_cast<uint32_t>(count.Value);
  std::string bytes;
  for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((value >> shift) & 0xFF);
  return bytes;
}

// DeleteItem works on the active group, so ShowGroup has to come first.
std::string ProgmanDeleteItemCommand(const std::string& group, const std::string& item) {
  return "[ShowGroup(\"" + group + "\",5)][DeleteItem(\"" + item + "\")]";
}

std::string ProgmanDeleteGroupCommand(const std::string& group) {
  return "[DeleteGroup(\"" + group + "\")]";
}

std::optional<bool> ProgmanGroupIsEmpty(const std::string& description) {
  // Past the quoted name, then past the two commas that enclose the group file.
  size_t at = 0;
  // For "Tools",C:\TOOLS.GRP,0 the scan stops at the 0. Consuming both quotes first keeps commas
  // inside the name from being taken for separators.
  for (const char separator : {'"', '"', ',', ','}) {
    at = description.find(separator, at);
    if (at == std::string::npos) return std::nullopt;
    ++at;
  }
  return at < description.size() && description[at] == '0';
}

const char* const SharedFileQuestionCaption = "Entferne gemeinsam benutzte Dateien?";
const char* const ReplayErrorCaption = "Deinstallation";

std::string SharedFileQuestion(const std::string& file) {
  return "Das System gibt an, das folgende gemeinsam genutzte Datei von keinem Programm mehr "
         "benötigt wird. Möchten Sie diese Datei entfernen?\r\n\r\n" +
         file +
         "\r\n\r\nWenn irgendein Programm diese Datei doch benötigen und Sie entfernen sie, laufen "
         "diese Programme möglicherweise nicht mehr korrekt. Sind Sie sich nicht sicher, wählen Sie "
         "Nein. Diese Datei in Ihrem System zu belassen verursacht keine Fehler.";
}
