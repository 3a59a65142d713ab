// The uninstall log: every change the installation makes is appended here right after it is
// made. A failed installation replays it at once (rollback); a finished one saves it for the
// uninstaller. Portable except Replay, which only the Windows builds define.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/callback.h"
#include "common/errors.h"

enum UndoKind : uint8_t {
  ukLaunchProgram = 0,        // program, parameters, working directory; flags rf*
  ukRemoveTree = 1,           // directory or wildcard path; flags tf*
  ukRemoveFile = 2,           // file, pending replacement [, font value name, font file]; flags ff*
  ukRemoveProgmanEntry = 3,   // group, item (empty: the group itself)
  ukRemoveIniKey = 4,         // INI file (empty: WIN.INI), section, key
  ukRemoveIniSection = 5,     // INI file (empty: WIN.INI), section; flags sf*
  ukRemoveRegKey = 6,         // subkey; ExtraData is the root key
  ukBlankRegValue = 7,        // subkey, value name; root key
  ukRemoveRegKeyIfEmpty = 8,  // subkey; root key
  ukRemoveRegValue = 9,       // subkey, value name; root key
};

// ukLaunchProgram
constexpr uint32_t rfNoWait = 0x01;
// ukRemoveTree
constexpr uint32_t tfUninstallOnly = 0x01;
constexpr uint32_t tfRemoveDir = 0x02;
constexpr uint32_t tfDeleteFiles = 0x04;
constexpr uint32_t tfRecurse = 0x08;
constexpr uint32_t tfNotifyShell = 0x10;
// ukRemoveFile
constexpr uint32_t ffExistedBefore = 0x01;
constexpr uint32_t ffKeepOnRollback = 0x02;
constexpr uint32_t ffFont = 0x04;
constexpr uint32_t ffSharedCount = 0x08;
constexpr uint32_t ffUnregister = 0x10;
constexpr uint32_t ffNotifyShell = 0x20;
// ukRemoveIniSection
constexpr uint32_t sfOnlyIfEmpty = 0x01;

// A record is a 15-byte head plus its data and never exceeds 65,000 bytes in all.
constexpr size_t UndoRecordHeadSize = 15;
constexpr size_t MaxUndoDataSize = 65000 - UndoRecordHeadSize;

struct UndoRecord {
  uint32_t ExtraData = 0;  // flags, or the registry root key for the registry kinds
  uint8_t Kind = 0;
  std::string Data;        // the record's strings, each followed by one 0 byte

  uint16_t DataSize() const { return static_cast<uint16_t>(Data.size()); }
  // String index of Data: skips index terminated strings. Past the data: empty.
  std::string String(size_t index) const;
};

// The first bytes of the saved log file.
constexpr size_t UninstallLogHeaderSize = 340;
constexpr char UninstallLogMagic[8] = {'u', '1', '1', '1', '-', '3', '2', 0x1A};
constexpr size_t MaxLogAppNameLength = 63;
constexpr size_t MaxLogAppDirLength = 259;

// An uninstall log file that is damaged, cut short or not a log at all. The message names the
// file; Reason says what was wrong.
class EUninstallLogDamaged : public Exception {
public:
  EUninstallLogDamaged(const std::string& fileName, std::string reason);
  const std::string& Reason() const noexcept { return reason_; }

private:
  std::string reason_;
};

// How many strings a record of this kind (with these flags) carries; 0 for a kind the replay
// does not know.
size_t RequiredStrings(uint8_t kind, uint32_t extraData);

class TUndoChanges {
public:
  std::string AppName;        // written to the file header
  std::string AppDir;         // written to the file header; may be empty
  bool AdminInstall = false;
  // Called after each record has been appended; test builds of Setup fail on purpose here.
  Callback<void()> OnRecordAdded;
  // Called by Replay after each record has been undone and released; the uninstaller advances
  // its gauge here.
  Callback<void()> OnRecordUndone;

  TUndoChanges() = default;
  ~TUndoChanges() { Clear(); }
  TUndoChanges(const TUndoChanges&) = delete;
  TUndoChanges& operator=(const TUndoChanges&) = delete;

  // Appends one record whose data are a copy of data. More than MaxUndoDataSize bytes cannot
  // be stored in the 16-bit size field without losing strings, so they raise an Exception and
  // nothing is appended.
  void AddRecord(uint8_t kind, const void* data, size_t dataSize, uint32_t extraData);
  // Appends a record whose data are the strings, each followed by a 0 byte, in list order.
  void Add(uint8_t kind, const std::vector<std::string>& strings, uint32_t extraData);
  // Drops every record and resets the header fields.
  void Clear();

  // Writes the uninstall log file: a zero header, the records oldest first, then the real
  // header, so a file cut short by an error never carries the magic. Raises EInOutError.
  void SaveToFile(const std::string& fileName) const;

  // Reads an uninstall log file in place of the current records and header fields, after
  // checking all of it: the magic, the header's strings, exactly RecordCount records that end
  // where the file ends, and each record of a known kind carrying the strings its kind needs.
  // Raises EInOutError when the file cannot be read and EUninstallLogDamaged when it is not a
  // sound log; the log is unchanged then.
  void LoadFromFile(const std::string& fileName);

  // Undoes every record, newest first, and empties the log (Windows builds only). Rollback
  // mode (isUninstall false) undoes only what this installation did. True when no record
  // reported a failure.
  bool Replay(bool isUninstall);

  // Oldest and newest record; nullptr when the log is empty.
  const UndoRecord* First() const { return records_.empty() ? nullptr : &records_.front(); }
  const UndoRecord* Last() const { return records_.empty() ? nullptr : &records_.back(); }
  // All records, oldest first.
  const std::vector<UndoRecord>& Records() const { return records_; }

private:
  std::vector<UndoRecord> records_;  // oldest first
};
