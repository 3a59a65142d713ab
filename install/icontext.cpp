/*
 * Builds the texts for program icons without calling the system. For an item, CreateProgmanItem
 * takes the name from ProgmanItemName, sends the replace command, and then sends the add command
 * behind the group command.
 */
#include "install/icontext.h"

#include "common/errors.h"
#include "common/pathtext.h"

std::string UninstallIconName(const std::string& uninstallIconTitle, const std::string& appTitle) {
  return uninstallIconTitle.empty() ? Format("Deinstalliere %s", appTitle.c_str()) : uninstallIconTitle;
}

std::string ProgmanItemName(const std::string& iconName) {
  constexpr char groupPrefix[] = "{group}\\";
  // sizeof counts the closing null, hence the - 1: eight characters are cut, and "{group}\App"
  // becomes "App".
  return iconName.starts_with(groupPrefix) ? iconName.substr(sizeof groupPrefix - 1) : iconName;
}

std::string ProgmanCreateGroupCommand(const std::string& group) { return "[CreateGroup(\"" + group + "\")]"; }

std::string ProgmanShowGroupCommand(const std::string& group) { return "[ShowGroup(\"" + group + "\",5)]"; }

std::string ProgmanReplaceItemCommand(const std::string& item) { return "[ReplaceItem(\"" + item + "\")]"; }

std::string ProgmanAddItemCommand(const std::string& target, const std::string& arguments, const std::string& item,
                                  const std::string& iconFile, int32_t iconIndex, const std::string& workingDirectory,
                                  bool startMinimized) {
  std::string command = "[AddItem(" + QuoteIfSpaced(target);
  if (!arguments.empty()) command += " " + arguments;
  command += ",\"" + item + "\"";
  // Both branches write five commas, which keeps the working directory in the same position.
  // Target C:\A.EXE and item App with nothing else give [AddItem(C:\A.EXE,"App",,,,,)].
  if (!iconFile.empty())
    command += ",\"" + iconFile + "\"," + std::to_string(iconIndex) + ",,,";
  else
    command += ",,,,,";
  if (!workingDirectory.empty()) command += "\"" + workingDirectory + "\"";
  if (startMinimized) command += ",,1";
  return command + ")]";
}
