#include "install/icontext.h"

#include <gtest/gtest.h>

namespace {

TEST(IconText, UninstallIconNameAndProgmanItem) {
  EXPECT_EQ("Deinstalliere Mein Programm", UninstallIconName("", "Mein Programm"));
  EXPECT_EQ("Entfernen", UninstallIconName("Entfernen", "Mein Programm"));

  EXPECT_EQ("Programm", ProgmanItemName("{group}\\Programm"));
  EXPECT_EQ("Unter\\Programm", ProgmanItemName("{group}\\Unter\\Programm"));
  // Only the exact prefix goes; other names stay as stored, constants unexpanded.
  EXPECT_EQ("{GROUP}\\Programm", ProgmanItemName("{GROUP}\\Programm"));
  EXPECT_EQ("{group}Programm", ProgmanItemName("{group}Programm"));
  EXPECT_EQ("{app}\\Programm", ProgmanItemName("{app}\\Programm"));
}

TEST(IconText, ProgmanCommands) {
  EXPECT_EQ("[CreateGroup(\"Meine Gruppe\")]", ProgmanCreateGroupCommand("Meine Gruppe"));
  EXPECT_EQ("[ShowGroup(\"Meine Gruppe\",5)]", ProgmanShowGroupCommand("Meine Gruppe"));
  EXPECT_EQ("[ReplaceItem(\"Programm\")]", ProgmanReplaceItemCommand("Programm"));

  struct Case {
    const char *target, *arguments, *iconFile;
    int32_t iconIndex;
    const char* workingDirectory;
    bool minimized;
    const char* command;
  };
  const Case cases[] = {
      // The working directory is the seventh field, with or without an icon file.
      {"T", "A", "F", 1, "W", true, "[AddItem(T A,\"I\",\"F\",1,,,\"W\",,1)]"},
      {"T", "", "", 4, "", false, "[AddItem(T,\"I\",,,,,)]"},
      {"T", "", "", 0, "", true, "[AddItem(T,\"I\",,,,,,,1)]"},
      {"T", "", "", 0, "W", false, "[AddItem(T,\"I\",,,,,\"W\")]"},
      {"T", "", "F", -2, "", false, "[AddItem(T,\"I\",\"F\",-2,,,)]"},
      // A target with a blank is quoted; its arguments follow the quotes.
      {"C:\\Mein Programm\\p.exe", "/x \"a b\"", "", 0, "", false,
       "[AddItem(\"C:\\Mein Programm\\p.exe\" /x \"a b\",\"I\",,,,,)]"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.command, ProgmanAddItemCommand(c.target, c.arguments, "I", c.iconFile, c.iconIndex,
                                               c.workingDirectory, c.minimized));

  // Far past the program manager's old 2048-byte buffer, built whole.
  const std::string longTarget(3000, 'p');
  EXPECT_EQ("[AddItem(" + longTarget + ",\"I\",,,,,)]", ProgmanAddItemCommand(longTarget, "", "I", "", 0, "", false));
}

}  // namespace
