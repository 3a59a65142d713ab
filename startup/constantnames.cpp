// The list of constant names, for the compiler's checks; kept out of constants.cpp so that
// setup.exe, which only substitutes constants, does not carry it.
#include <algorithm>
#include <iterator>

#include "startup/constants.h"

std::vector<std::string> ConstantNames() {
  std::vector<std::string> names = {"\\"};
  names.insert(names.end(), std::begin(DirectoryConstantNames), std::end(DirectoryConstantNames));
  names.insert(names.end(), {"groupname", "group", UserProgramFilesName});
  for (const auto* row : {UserFolderNames, CommonFolderNames})
    for (int slot = 0; slot < ShellFolderSlotCount; ++slot)
      if (std::find(names.begin(), names.end(), row[slot]) == names.end()) names.push_back(row[slot]);
  return names;
}

bool IsConstantName(const std::string& name) {
  if (name.starts_with('%')) return true;
  static const std::vector<std::string> names = ConstantNames();
  return std::find(names.begin(), names.end(), name) != names.end();
}
