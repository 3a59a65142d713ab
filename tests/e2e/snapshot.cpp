/*
 * Flattens folders, INI files and registry subtrees into a sorted map of texts, then compares two
 * such maps item by item. The Add functions write into the caller's map, so several calls build up
 * one state. Each item name starts with its kind and the shown path, and two snapshots pair up
 * only when both were taken with the same shown names. AddTree hands INI files to AddIniSection
 * and reads other files through FileContents, while AddRegistry reads data through RegistryValue.
 */
#include "tests/e2e/snapshot.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace e2e {

namespace {

// Other attributes, such as the archive bit, are left out, so a change in them makes no
// difference. A read-only hidden file gives "ro hidden ".
std::string Attributes(DWORD attributes) {
  std::string text;
  if (attributes & FILE_ATTRIBUTE_READONLY) text += "ro ";
  if (attributes & FILE_ATTRIBUTE_HIDDEN) text += "hidden ";
  if (attributes & FILE_ATTRIBUTE_SYSTEM) text += "system ";
  return text;
}

std::string TimeText(const FILETIME& time) {
  char text[32];
  // Fixed width with the high half first: high 0x1D and low 0xA give "0000001D0000000A ".
  std::snprintf(text, sizeof text, "%08lX%08lX ", static_cast<unsigned long>(time.dwHighDateTime),
                static_cast<unsigned long>(time.dwLowDateTime));
  return text;
}

bool IsIniFile(const std::string& name) {
  // The size test keeps the pointer inside the name; a file called just ".ini" counts as an
  // ordinary file.
  return name.size() > 4 && _stricmp(name.c_str() + name.size() - 4, ".ini") == 0;
}

// Lists of zero-terminated texts ending with an empty one, as the profile functions return them.
std::vector<std::string> TextList(const std::vector<char>& buffer) {
  std::vector<std::string> texts;
  // "a\0b\0\0" gives a and b; a buffer that starts with a zero gives an empty list.
  for (const char* text = buffer.data(); *text; text += std::strlen(text) + 1) texts.emplace_back(text);
  return texts;
}

// Zero-filled, so TextList finds an end even if a call writes nothing.
std::vector<char> ProfileBuffer() { return std::vector<char>(32768, '\0'); }

}  // namespace

void AddIniSection(Snapshot& shot, const std::string& file, const std::string& section, const std::string& shown) {
  std::vector<char> keys = ProfileBuffer();
  if (file.empty())
    GetProfileSectionA(section.c_str(), keys.data(), static_cast<DWORD>(keys.size()));
  else
    GetPrivateProfileSectionA(section.c_str(), keys.data(), static_cast<DWORD>(keys.size()), file.c_str());
  std::string lines;
  for (const std::string& key : TextList(keys)) lines += key + ";";
  // A section without keys adds no item, so it compares the same as a missing one.
  if (!lines.empty()) shot["ini " + shown + " [" + section + "]"] = lines;
}

void AddTree(Snapshot& shot, const std::string& dir, const std::string& shown) {
  WIN32_FIND_DATAA entry;
  const HANDLE find = FindFirstFileA((dir + "\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = entry.cFileName;
    // Following these two would descend into the same folders again.
    if (name == "." || name == "..") continue;
    const std::string path = dir + "\\" + name;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      shot["dir " + shown + "\\" + name] = Attributes(entry.dwFileAttributes);
      AddTree(shot, path, shown + "\\" + name);
    } else if (IsIniFile(name)) {
      // By content: the profile functions may lay the text out anew.
      std::vector<char> sections = ProfileBuffer();
      GetPrivateProfileSectionNamesA(sections.data(), static_cast<DWORD>(sections.size()), path.c_str());
      // Neither time nor raw text goes in here, so a rewrite that keeps sections and keys is no
      // difference.
      shot["file " + shown + "\\" + name] = Attributes(entry.dwFileAttributes);
      for (const std::string& section : TextList(sections)) AddIniSection(shot, path, section, shown + "\\" + name);
    } else {
      // The time is part of the state: rewriting a file with the same contents still shows as a
      // change.
      shot["file " + shown + "\\" + name] =
          Attributes(entry.dwFileAttributes) + TimeText(entry.ftLastWriteTime) + FileContents(path);
    }
  } while (FindNextFileA(find, &entry));
  FindClose(find);
}

void AddRegistry(Snapshot& shot, HKEY root, const std::string& subKey, const std::string& shown) {
  HKEY key;
  if (RegOpenKeyExA(root, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  // The empty state records that the key exists, even without values or subkeys.
  shot["key " + shown] = "";
  for (DWORD i = 0;; ++i) {
    char name[16384];
    // The call overwrites this with the name's length, so it must be set anew on each turn.
    DWORD nameLength = sizeof name;
    DWORD type = 0, size = 0;
    if (RegEnumValueA(key, i, name, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
    shot["value " + shown + "\\" + name] = RegistryValue(root, subKey, name);
  }
  for (DWORD i = 0;; ++i) {
    char name[256];
    if (RegEnumKeyA(key, i, name, sizeof name) != ERROR_SUCCESS) break;
    AddRegistry(shot, root, subKey + "\\" + name, shown + "\\" + name);
  }
  RegCloseKey(key);
}

std::string Differences(const Snapshot& before, const Snapshot& after) {
  std::string text;
  // Whole states are compared but only 80 characters printed, so both sides of a "changed" line
  // can look alike.
  for (const auto& [item, state] : before) {
    const auto other = after.find(item);
    if (other == after.end())
      text += "only before: " + item + " = " + state.substr(0, 80) + "\n";
    else if (other->second != state)
      text += "changed: " + item + ": " + state.substr(0, 80) + " -> " + other->second.substr(0, 80) + "\n";
  }
  for (const auto& [item, state] : after)
    if (!before.count(item)) text += "only after: " + item + " = " + state.substr(0, 80) + "\n";
  return text;
}

std::string FileContents(const std::string& path) {
  // Sharing everything lets a file be read while another process still has it open for writing.
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<missing>";
  LARGE_INTEGER size{};
  GetFileSizeEx(file, &size);
  std::string content(static_cast<size_t>(size.QuadPart), '\0');
  DWORD read = 0;
  if (!content.empty()) ReadFile(file, content.data(), static_cast<DWORD>(content.size()), &read, nullptr);
  CloseHandle(file);
  // Keeps only the bytes that arrived; a failed read gives an empty text.
  content.resize(read);
  return content;
}

bool PutFileContents(const std::string& path, const std::string& contents) {
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  // A short write counts as failure too, though the old contents are already gone by then.
  const bool ok = WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr) &&
                  written == contents.size();
  CloseHandle(file);
  return ok;
}

std::string RegistryValue(HKEY root, const std::string& subKey, const std::string& name) {
  HKEY key;
  if (RegOpenKeyExA(root, subKey.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return {};
  DWORD type = 0, size = 0;
  std::string result;
  if (RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
    std::string data(size, '\0');
    RegQueryValueExA(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()), &size);
    data.resize(size);
    // The type prefix tells an existing value without data ("3:" for REG_BINARY) from a missing
    // one (""). A REG_SZ normally keeps its terminating zero, so "ab" gives "1:ab\0".
    result = std::to_string(type) + ":" + data;
  }
  RegCloseKey(key);
  return result;
}

bool RegistryKeyExists(HKEY root, const std::string& subKey) {
  HKEY key;
  // Any failure to open, including denied access, reads as not existing.
  if (RegOpenKeyExA(root, subKey.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

}  // namespace e2e
