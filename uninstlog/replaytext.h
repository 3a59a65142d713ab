// The text rules of the log replay: path pieces, shared-file counters, program-manager commands
// and the texts shown to the user. Portable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The directory holding path (its last component removed), without a trailing backslash
// unless it is a drive root.
std::string DirectoryOf(const std::string& path);
// Whether entry begins with dir followed by a backslash (compared exactly).
bool IsBelowDir(const std::string& entry, const std::string& dir);
// A help file (".HLP", any letter case) leaves an index and a full-text search file of the
// same name behind; their names, or nothing for other files.
std::vector<std::string> HelpCompanions(const std::string& file);

// Value types a shared-file counter is stored in (the registry's type codes).
constexpr uint32_t CountTypeText = 1;    // REG_SZ
constexpr uint32_t CountTypeBinary = 3;  // REG_BINARY
constexpr uint32_t CountTypeDword = 4;   // REG_DWORD

struct SharedCount {
  int64_t Value;
  uint32_t Type;  // the type it is written back in
};
// The counter of a stored value: for text the text read, otherwise the raw bytes. Anything
// unreadable counts as 2 and is rewritten as a DWORD.
SharedCount DecodeSharedCount(uint32_t type, const std::string& data, bool readOk);
// The bytes written back: decimal text with its 0 for text, 4 little-endian bytes otherwise.
std::string EncodeSharedCount(const SharedCount& count);
// A decimal integer with an optional sign that fits 32 bits; nothing else.
std::optional<int32_t> ParseInteger(const std::string& text);

// Program-manager commands of the replay.
std::string ProgmanDeleteItemCommand(const std::string& group, const std::string& item);
std::string ProgmanDeleteGroupCommand(const std::string& group);
// From a group's description ("name",file,items,...): whether its item count is 0; nothing
// when a separator is missing.
std::optional<bool> ProgmanGroupIsEmpty(const std::string& description);

// The question before a shared file whose count reached 0 is deleted.
extern const char* const SharedFileQuestionCaption;
std::string SharedFileQuestion(const std::string& file);
// Caption of the box that reports a record that failed.
extern const char* const ReplayErrorCaption;
