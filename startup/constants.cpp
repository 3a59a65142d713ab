#include "startup/constants.h"

#include <cstdlib>
#include <iterator>
#include <optional>

#include "common/errors.h"
#include "common/pathtext.h"
#include "startup/globals.h"

// In the order of `directories` in ValueOf.
const char* const DirectoryConstantNames[DirectoryConstantCount] = {"src", "tmp", "app", "win",
                                                                    "sys", "sd",  "pf",  "cf"};

// The user row is searched before the all-users row, so the names that occur in both ("sendto",
// "fonts") always take the user's folder.
const char* const UserFolderNames[ShellFolderSlotCount] = {
    "userdesktop", "userstartmenu", "userprograms", "userstartup", "sendto", "fonts"};
const char* const CommonFolderNames[ShellFolderSlotCount] = {
    "commondesktop", "commonstartmenu", "commonprograms", "commonstartup", "sendto", "fonts"};

namespace {

std::string GetEnv(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value ? std::string(value) : std::string();
}

EnvironmentLookup environmentLookup = &GetEnv;

[[noreturn]] void UnknownFolder() { throw Exception("Interner Fehler C100"); }

std::string ShellFolderValue(const ShellFolders& folders, int slot) {
  const std::string& folder = folders[slot];
  if (!folder.empty()) return folder;
  if (slot == sfFonts) return FontsDir;
  UnknownFolder();
}


struct ConstantValue {
  std::string text;
  bool backslashRule;
};

// The value of the constant name, or nothing when name is not a constant.
std::optional<ConstantValue> ValueOf(const std::string& name) {
  if (name[0] == '%') return ConstantValue{environmentLookup(name.substr(1)), true};
  if (name == "\\") return ConstantValue{"\\", false};

  const std::string* const directories[] = {&SourceDir,   &TempDir,         &ChosenDir,     &WinDir,
                                            &SystemDir,   &SystemDrive,     &ProgramFilesDir, &CommonFilesDir};
  for (size_t i = 0; i < std::size(directories); ++i)
    if (name == DirectoryConstantNames[i]) return ConstantValue{*directories[i], true};

  if (name == "groupname") return ConstantValue{ChosenGroup, false};
  EnsureShellFolders();
  if (name == "group") {
    if (CommonFolders[sfPrograms].empty()) UnknownFolder();
    return ConstantValue{AppendBackslash(CommonFolders[sfPrograms]) + ChosenGroup, true};
  }
  if (name == UserProgramFilesName) return ConstantValue{UserProgramFilesDir, true};
  for (int slot = 0; slot < ShellFolderSlotCount; ++slot)
    if (name == UserFolderNames[slot]) return ConstantValue{ShellFolderValue(UserFolders, slot), true};
  for (int slot = 0; slot < ShellFolderSlotCount; ++slot)
    if (name == CommonFolderNames[slot]) return ConstantValue{ShellFolderValue(CommonFolders, slot), true};
  return std::nullopt;
}

}  // namespace

void SetEnvironmentLookup(EnvironmentLookup lookup) { environmentLookup = lookup ? lookup : &GetEnv; }

std::string SubstituteConstants(const std::string& text) {
  std::string s = text;
  size_t pos = 0;
  while (pos < s.size()) {
    const size_t open = s.find('{', pos);
    if (open == std::string::npos) break;
    const size_t next = s.find_first_of("{}", open + 1);
    if (next == std::string::npos) break;  // a lone "{" and no brace after it
    if (s[next] == '{') {
      // "{{": the second brace goes, the first stays as an ordinary character.
      s.erase(next, 1);
      pos = next;
      continue;
    }
    pos = next + 1;
    const std::string name = s.substr(open + 1, next - open - 1);
    if (name.empty()) continue;
    const std::optional<ConstantValue> value = ValueOf(name);
    if (!value) continue;

    s.replace(open, next - open + 1, value->text);
    // The inserted value is never scanned again.
    pos = open + value->text.size();
    // "{app}\x" with the root "C:\" gives "C:\x", not "C:\\x".
    if (value->backslashRule && !value->text.empty() && value->text.back() == '\\' &&
        pos < s.size() && s[pos] == '\\')
      s.erase(pos, 1);
  }
  return s;
}

std::string SubstituteConstants(const char* text) {
  return SubstituteConstants(text ? std::string(text) : std::string());
}
