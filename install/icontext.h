// The text rules of the program icons: the uninstall icon's name and the program manager's
// commands. Portable.
#pragma once

#include <cstdint>
#include <string>

// The uninstall icon's name: the setup's own title for it, or "Deinstalliere " and the
// application's title.
std::string UninstallIconName(const std::string& uninstallIconTitle, const std::string& appTitle);

// The program-manager item of an icon name: the name as stored, without a leading "{group}\".
std::string ProgmanItemName(const std::string& iconName);

std::string ProgmanCreateGroupCommand(const std::string& group);
std::string ProgmanShowGroupCommand(const std::string& group);
// Selects an existing item of that name, so that the next AddItem replaces it.
std::string ProgmanReplaceItemCommand(const std::string& item);
// The AddItem command: command line (target, blank, arguments), item, icon file and index, two
// empty positions, working directory, no hotkey, minimized. Empty optional fields stay empty.
std::string ProgmanAddItemCommand(const std::string& target, const std::string& arguments, const std::string& item,
                                  const std::string& iconFile, int32_t iconIndex, const std::string& workingDirectory,
                                  bool startMinimized);
