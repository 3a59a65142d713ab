/*
 * Adds a line to the [rename] section by splitting the text into lines and writing them out again
 * around the new entry. Other lines keep their text and order, while line ends become CR LF.
 */
#include "system/wininit.h"

#include <vector>

namespace {

std::vector<std::string> SplitLines(const std::string& contents) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < contents.size()) {
    size_t end = contents.find('\n', pos);
    if (end == std::string::npos) end = contents.size();
    std::string line = contents.substr(pos, end - pos);
    // Removes the CR of a CR LF pair, so both kinds of line end give the same text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    pos = end + 1;
  }
  return lines;
}

bool IsSectionHeader(const std::string& line) {
  // The cast keeps bytes from 0x80 up from counting as blanks where char is signed.
  size_t i = 0;
  while (i < line.size() && static_cast<unsigned char>(line[i]) <= ' ') ++i;
  return i < line.size() && line[i] == '[';
}

// ASCII letters only, as the section names are.
bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::string AddRenameEntry(const std::string& contents, const std::string& entry) {
  const std::vector<std::string> lines = SplitLines(contents);
  std::string out;
  auto write = [&out](const std::string& line) { out += line + "\r\n"; };

  // Copy up to the header that follows the rename section; the new entry goes before it.
  bool renameSeen = false;
  size_t i = 0;
  for (; i < lines.size(); ++i) {
    if (IsSectionHeader(lines[i])) {
      // Leaves i at this header, where the last loop resumes. With "[rename]", "A=B", "[x]" and
      // the entry "C=D", the result is "[rename]", "A=B", "C=D", "[x]".
      if (renameSeen) break;
      if (EqualsIgnoringCase(lines[i], "[rename]")) renameSeen = true;
    }
    write(lines[i]);
  }
  // Without the section, the first loop has copied every line, so the header and entry land at the
  // end; empty contents give just these two lines.
  if (!renameSeen) write("[rename]");
  write(entry);
  for (; i < lines.size(); ++i) write(lines[i]);
  return out;
}
