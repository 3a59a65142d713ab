#include "controls/dirlistlogic.h"

#include <algorithm>
#include <cstdint>

#include "common/pathtext.h"
#include "startup/startupoptions.h"

namespace {

// Case mapping of code page 1252 (what the system's ANSI case functions do there): a-z, the
// accented letters C0-DE / E0-FE except the multiplication and division signs, and the pairs
// Š/š, Œ/œ, Ž/ž, Ÿ/ÿ. ß and µ have no partner.
unsigned char LowerOf(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  switch (c) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: return c;
  }
}

unsigned char UpperOf(unsigned char c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  switch (c) {
    case 0x9A: return 0x8A;
    case 0x9C: return 0x8C;
    case 0x9E: return 0x8E;
    case 0xFF: return 0x9F;
    default: return c;
  }
}

std::string LowerText(const std::string& text) {
  std::string result = text;
  for (char& c : result) c = static_cast<char>(LowerOf(static_cast<unsigned char>(c)));
  return result;
}

// <0, 0, >0 comparing the lower-case forms byte by byte.
int CompareIgnoringCase(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int ca = LowerOf(static_cast<unsigned char>(a[i]));
    const int cb = LowerOf(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca - cb;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// The root of directory (drive part and "\"), and the rest that follows it.
struct RootAndRest {
  std::string drive, root, rest;
  bool unc;
};

RootAndRest SplitRoot(const std::string& directory) {
  RootAndRest r;
  r.drive = DrivePartOf(directory);
  r.root = r.drive + "\\";
  r.unc = r.root.size() >= 2 && r.root[0] == '\\' && r.root[1] == '\\';
  if (r.unc)
    r.rest = directory.size() > r.root.size() ? directory.substr(r.root.size()) : std::string();
  else
    r.rest = directory;
  return r;
}

}  // namespace

std::string DrivePartOf(const std::string& path) { return ExtractDrivePart(path); }

std::vector<DirItem> PathItems(const std::string& directory, int& selectionIndex) {
  std::vector<DirItem> items;
  const RootAndRest r = SplitRoot(directory);
  if (r.unc) items.push_back({r.root, r.rest.empty() ? fkCurrent : fkOpen});
  if (!r.rest.empty()) {
    if (r.rest.back() == '\\') {
      items.push_back({r.rest, fkCurrent});
    } else {
      size_t start = 0;
      bool first = true;
      for (size_t pos; (pos = r.rest.find('\\', start)) != std::string::npos; start = pos + 1) {
        std::string part = r.rest.substr(start, pos - start);
        if (first && !r.unc) part += '\\';  // the root reads like C:\ ...
        items.push_back({part, fkOpen});
        first = false;
      }
      items.push_back({r.rest.substr(start), fkCurrent});
    }
  }
  selectionIndex = static_cast<int>(items.size()) - 1;
  return items;
}

namespace {

// Sorts the names ignoring case, names equal but for case in the order given. A merge sort of
// runs doubling in width: the standard library's stable sort brings some 2 KB of code into Setup
// for this one use.
void SortIgnoringCase(std::vector<std::string>& names) {
  const size_t count = names.size();
  std::vector<std::string> merged(count);
  for (size_t width = 1; width < count; width *= 2) {
    for (size_t low = 0; low < count; low += 2 * width) {
      const size_t middle = std::min(low + width, count);
      const size_t high = std::min(low + 2 * width, count);
      size_t left = low, right = middle;
      for (size_t out = low; out < high; ++out) {
        const bool takeRight = left == middle || (right < high && CompareIgnoringCase(names[right], names[left]) < 0);
        merged[out].swap(names[takeRight ? right++ : left++]);
      }
    }
    names.swap(merged);
  }
}

}  // namespace

std::vector<DirItem> SubdirectoryItems(std::vector<std::string> names) {
  SortIgnoringCase(names);
  std::vector<DirItem> items;
  items.reserve(names.size());
  for (std::string& name : names) items.push_back({std::move(name), fkClosed});
  return items;
}

std::string ItemPath(const std::string& directory, const std::vector<DirItem>& items, int index) {
  if (index < 0 || static_cast<size_t>(index) >= items.size()) return std::string();
  const std::string drive = DrivePartOf(directory);
  if (index == 0) return drive + "\\";
  switch (items[static_cast<size_t>(index)].kind) {
    case fkClosed: return AppendBackslash(directory) + items[static_cast<size_t>(index)].name;
    case fkCurrent: return directory;
    case fkOpen:
    default: {
      // The rest after the drive part, up to (not including) its (index + 1)-th backslash.
      const std::string rest = directory.substr(drive.size());
      size_t pos = std::string::npos;
      for (int found = 0; found <= index; ++found) {
        pos = rest.find('\\', pos == std::string::npos ? 0 : pos + 1);
        if (pos == std::string::npos) break;
      }
      return drive + (pos == std::string::npos ? rest : rest.substr(0, pos));
    }
  }
}

int ItemIndent(const std::string& directory, int index, FolderKind kind) {
  if (kind != fkClosed) return 4 * index + 4;
  const std::string withBackslash = AppendBackslash(directory);
  int level = static_cast<int>(std::count(withBackslash.begin(), withBackslash.end(), '\\'));
  if (withBackslash.size() >= 2 && withBackslash[0] == '\\' && withBackslash[1] == '\\') level -= 3;
  return 4 * level + 4;
}

std::string DisplayCase(const std::string& name, bool preserveCase, bool caseSensitive) {
  if (!name.empty() && name.back() == '\\') return name;
  if (preserveCase && UpperText(name) != name) return name;
  if (caseSensitive) return name;
  return LowerText(name);
}

bool SameDirectory(const std::string& a, const std::string& b, bool caseSensitive) {
  return caseSensitive ? a == b : CompareIgnoringCase(a, b) == 0;
}

DriveKind DriveKindOfType(unsigned driveType) {
  switch (driveType) {
    case 2: return dkFloppy;   // DRIVE_REMOVABLE
    case 4: return dkNetwork;  // DRIVE_REMOTE
    case 5: return dkCdrom;    // DRIVE_CDROM
    case 6: return dkRam;      // DRIVE_RAMDISK
    default: return dkHard;    // DRIVE_FIXED and any other type
  }
}

std::string DriveItemText(char letter, const std::string& labelOrNetName, bool removable, TNewTextCase textCase) {
  const bool upper = textCase == tcUpperCase;
  const std::string drive(1, static_cast<char>(upper ? UpperOf(static_cast<unsigned char>(letter))
                                                     : LowerOf(static_cast<unsigned char>(letter))));
  if (removable) return drive + ":";
  return drive + ": " + (upper ? UpperText(labelOrNetName) : LowerText(labelOrNetName));
}

std::string UpperText(const std::string& text) {
  std::string result = text;
  for (char& c : result) c = static_cast<char>(UpperOf(static_cast<unsigned char>(c)));
  return result;
}
