// The setup data file: signature, header, texts and the ten entry lists, and the loader.
// Every record in memory is an owning value: its strings and fixed fields are released with it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "startup/setupstring.h"

class BinaryFile;

inline constexpr char SetupDataSignature[8] = {'o', '1', '1', '1', '-', '3', '2', 0x1A};

// Windows version pair: low word for the Windows 95 family, high word for NT; each major*256+minor.
struct WinVersionRange {
  uint32_t MinWinVersion = 0;
  uint32_t BelowWinVersion = 0;
  bool operator==(const WinVersionRange&) const = default;
};

struct DataHeader {
  static constexpr int StringCount = 6;
  static constexpr int FixedSize = 62;

  SetupString AppTitle, AppTitleVer, FooterText, DefaultAppDir, DefaultGroup, UninstallIconTitle;
  int32_t DirCount = 0, FileCount = 0, IconCount = 0, IniCount = 0, RegistryCount = 0;
  int32_t InstallDeleteCount = 0, UninstallDeleteCount = 0, RunCount = 0, UninstallRunCount = 0;
  int32_t LicenseTextSize = 0, InfoBeforeTextSize = 0, InfoAfterTextSize = 0;
  WinVersionRange Versions;
  int32_t BackgroundColor = 0;
  uint8_t Flags = 0;
  uint8_t Flags2 = 0;
  bool operator==(const DataHeader&) const = default;
};

// DataHeader.Flags
enum : uint8_t {
  hfWithUninstall = 0x02,
  hfUsesAppDir = 0x04,
  hfNoDirPage = 0x08,
  hfNoDirExistsWarning = 0x10,
  hfNoGroupPage = 0x20,
  hfOfferNoIcons = 0x40,
  hfRestartAlways = 0x80,
};
// DataHeader.Flags2
enum : uint8_t {
  hf2SolidBackground = 0x01,
  hf2UninstallIconAlways = 0x02,
  hf2ReplaceUninstallKey = 0x04,
  // Installs for the running user alone on Windows NT, whatever rights the user has (the setup
  // asks for no elevation): the Uninstall key under HKEY_CURRENT_USER, the user's own shell folders.
  hf2InstallsPerUser = 0x08,
};

struct DirRecord {
  static constexpr int StringCount = 1;
  static constexpr int FixedSize = 9;
  SetupString DirPath;
  WinVersionRange Versions;
  uint8_t DirFlags = 0;
  bool operator==(const DirRecord&) const = default;
};
enum : uint8_t { dfKeepOnUninstall = 0x01, dfRemoveAfterInstall = 0x02, dfRemoveEvenIfExisted = 0x04 };

enum ReplaceMode : uint8_t { ReplaceNormal = 0, ReplaceIfMissing = 1, ReplaceAlways = 2, ReplaceUnlessNewer = 3 };

struct FileRecord {
  static constexpr int StringCount = 2;
  static constexpr int FixedSize = 43;
  SetupString DestPath, FontTitle;
  WinVersionRange Versions;
  uint32_t FileTimeLow = 0, FileTimeHigh = 0;  // Windows file time in local time
  int32_t VersionMS = 0, VersionLS = 0;
  uint32_t FileSize = 0;
  int32_t PackedSize = 0;
  uint32_t DataChecksum = 0;
  uint32_t Attributes = 0;
  uint8_t ReplaceMode = ReplaceNormal;
  uint8_t FileFlags = 0;
  uint8_t FileFlags2 = 0;
  bool operator==(const FileRecord&) const = default;
};
enum : uint8_t {
  ffConfirmReplace = 0x01,
  ffKeepOnUninstall = 0x02,
  ffReplaceOnRestart = 0x04,
  ffRemoveAfterInstall = 0x08,
  ffRegisterServer = 0x10,
  ffCountShared = 0x20,
  ffIsReadme = 0x40,
  ffIsUninstaller = 0x80,
};
enum : uint8_t { ff2CompareTimeIfSameVersion = 0x01, ff2Reserved = 0x02, ff2HasVersion = 0x04 };

struct FileLocationRecord {
  static constexpr int StringCount = 0;
  static constexpr int FixedSize = 12;
  int32_t FirstDisk = 0, LastDisk = 0, StartOffset = 0;
  bool operator==(const FileLocationRecord&) const = default;
};

struct IconRecord {
  static constexpr int StringCount = 5;
  static constexpr int FixedSize = 13;
  SetupString IconPath, TargetPath, Arguments, StartIn, IconFile;
  WinVersionRange Versions;
  int32_t IconIndex = 0;
  uint8_t IconFlags = 0;
  bool operator==(const IconRecord&) const = default;
};
enum : uint8_t { icKeepOnUninstall = 0x01, icStartMinimized = 0x02, icOnlyIfTargetExists = 0x04 };

struct IniRecord {
  static constexpr int StringCount = 4;
  static constexpr int FixedSize = 9;
  SetupString IniFile, Section, KeyName, ValueText;
  WinVersionRange Versions;
  uint8_t IniFlags = 0;
  bool operator==(const IniRecord&) const = default;
};
enum : uint8_t {
  inOnlyIfKeyMissing = 0x01,
  inRemoveKeyOnUninstall = 0x02,
  inRemoveSectionOnUninstall = 0x04,
  inRemoveSectionIfEmptyOnUninstall = 0x08,
  inWriteKey = 0x10,
};

enum RegValueKind : uint8_t { rvNone = 0, rvString = 1, rvExpandString = 2, rvDWord = 3, rvBinary = 4 };

struct RegistryRecord {
  static constexpr int StringCount = 3;
  static constexpr int FixedSize = 14;
  SetupString SubKey, ValueName, ValueData;
  WinVersionRange Versions;
  uint32_t RootKey = 0;  // 80000000h HKCR, 80000001h HKCU, 80000002h HKLM
  uint8_t ValueKind = rvNone;
  uint8_t RegFlags = 0;
  bool operator==(const RegistryRecord&) const = default;
};
enum : uint8_t {
  rfOnlyIfValueMissing = 0x01,
  rfRemoveValueOnUninstall = 0x02,
  rfClearValueOnUninstall = 0x04,
  rfRemoveRegKeyOnUninstall = 0x08,
  rfRemoveRegKeyIfEmptyOnUninstall = 0x10,
};

enum DeleteKind : uint8_t { DeleteFiles = 0, DeleteFilesAndDirs = 1, DeleteDirIfEmpty = 2 };

struct DeleteRecord {
  static constexpr int StringCount = 1;
  static constexpr int FixedSize = 9;
  SetupString DeletePath;
  WinVersionRange Versions;
  uint8_t DeleteKind = DeleteFiles;
  bool operator==(const DeleteRecord&) const = default;
};

struct RunRecord {
  static constexpr int StringCount = 3;
  static constexpr int FixedSize = 9;
  SetupString Program, Arguments, StartIn;
  WinVersionRange Versions;
  uint8_t RunFlags = 0;
  bool operator==(const RunRecord&) const = default;
};
enum : uint8_t { rnNoWait = 0x01 };

// The ten ordered lists of loaded entries, in file order, version-filtered.
struct EntryLists {
  std::vector<DirRecord> Dirs;
  std::vector<FileRecord> Files;
  std::vector<FileLocationRecord> FileLocations;  // parallel to Files
  std::vector<IconRecord> Icons;
  std::vector<IniRecord> IniEntries;
  std::vector<RegistryRecord> Registry;
  std::vector<DeleteRecord> InstallDeletes;
  std::vector<DeleteRecord> UninstallDeletes;
  std::vector<RunRecord> Runs;
  std::vector<RunRecord> UninstallRuns;
  bool operator==(const EntryLists&) const = default;
};

// Everything LoadSetupData produces. The texts are empty when their size is 0.
struct SetupData {
  DataHeader Header;
  std::string LicenseText, InfoBeforeText, InfoAfterText;
  EntryLists Entries;
  bool operator==(const SetupData&) const = default;
};

// The running Windows version, set once at module start (see winversion.h).
// TestWinVersion: 0 applies, 1 not on this platform, 2 too old, 3 too new.
int TestWinVersion(uint32_t minWinVersion, uint32_t belowWinVersion);
std::string FormatWinVersion(uint16_t version);

// Reads the record block at the file's position: its strings in field order, then the fixed part.
// A string running past the payload or a fixed part of the wrong size raises EZlibDataError.
// Defined for DataHeader, the seven entry record kinds and FileLocationRecord.
template <class Record>
void ReadRecord(BinaryFile& file, Record& record);

// Reads everything after the signature from the file's position: header, texts and lists. With
// versionTests, the header's version test ends the startup through FatalError and entries that do
// not apply are left out; without, every entry is kept. Damaged data raises EZlibDataError.
class BinaryFile;
void ReadSetupContainer(BinaryFile& file, SetupData& data, bool versionTests);

// Reads the whole container starting at startOffset. Failures of the signature, of damaged data
// and of the header's version test go through FatalError; I/O errors and EZlibInternalError pass on.
// The file is opened read-only, sharing read access, and closed in every case. into receives the
// result only when loading succeeds; the startup keeps it in Loaded() (startup/globals.h).
void LoadSetupData(const std::string& fileName, uint32_t startOffset, SetupData& into);

// What FatalError says when the setup data is damaged.
inline constexpr char DamagedSetupDataText[] =
    "Die Setup-Dateien sind fehlerhaft. Bitte erwerben Sie eine neue Kopie des Programms.";
