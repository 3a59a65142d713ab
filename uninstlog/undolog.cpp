/*
 * Collects undo records in memory and converts them to and from the log file. Each record holds
 * its strings as one block with a 0 byte after each, which Add builds, String takes apart and
 * LoadFromFile verifies. Saving and loading share one layout: a 340-byte header, then the records
 * packed without gaps, numbers stored low byte first. RecordImage and HeaderImage write the
 * offsets that LoadFromFile reads, so a change to one side needs the same change on the other.
 */
#include "uninstlog/undolog.h"

#include <algorithm>
#include <cstring>

#include "common/binfile.h"
#include "common/errors.h"
#include "common/lebytes.h"

namespace {

void PutU16(std::string& out, uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}

void PutU32(std::string& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// Head and data of one record as they appear in the file. The link words carry nothing a
// reader uses (it rebuilds the order from the position), so they are written as 0.
std::string RecordImage(const UndoRecord& record) {
  // Offsets in the head: links at 0 and 4, ExtraData at 8, Kind at 12, data size at 13; the data
  // follow at 15.
  std::string image;
  image.reserve(UndoRecordHeadSize + record.Data.size());
  PutU32(image, 0);  // Prev
  PutU32(image, 0);  // Next
  PutU32(image, record.ExtraData);
  image += static_cast<char>(record.Kind);
  PutU16(image, record.DataSize());
  image += record.Data;
  return image;
}

// Layout: magic at 0, record count at 8, name length at 12, name at 13 to 75, directory at 76 to
// 335, admin flag at 336. The other bytes stay 0.
std::string HeaderImage(const TUndoChanges& log, uint32_t recordCount) {
  std::string header(UninstallLogHeaderSize, '\0');
  std::memcpy(header.data(), UninstallLogMagic, sizeof UninstallLogMagic);
  std::string count;
  PutU32(count, recordCount);
  header.replace(8, 4, count);
  // Longer names are cut to 63 bytes, which keeps them out of the directory field.
  const size_t nameLength = std::min(log.AppName.size(), MaxLogAppNameLength);
  header[12] = static_cast<char>(nameLength);
  header.replace(13, nameLength, log.AppName, 0, nameLength);
  // Cutting at 259 leaves at least one 0 byte of the 260-byte field as the terminator that loading
  // insists on.
  const size_t dirLength = std::min(log.AppDir.size(), MaxLogAppDirLength);
  header.replace(76, dirLength, log.AppDir, 0, dirLength);
  header[336] = log.AdminInstall ? 1 : 0;
  return header;
}

}  // namespace

// With the data "a", 0, "b", 0, index 1 moves start to 2 and returns "b"; index 2 moves it to 4,
// the end, and returns an empty string.
std::string UndoRecord::String(size_t index) const {
  size_t start = 0;
  for (; index > 0; --index) {
    const size_t end = Data.find('\0', start);
    if (end == std::string::npos) return {};
    start = end + 1;
  }
  if (start >= Data.size()) return {};
  const size_t end = Data.find('\0', start);
  return Data.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

void TUndoChanges::AddRecord(uint8_t kind, const void* data, size_t dataSize, uint32_t extraData) {
  // Checked before anything is built. The limit of 64,985 bytes also guarantees that DataSize fits
  // its 16 bits.
  if (dataSize > MaxUndoDataSize)
    throw Exception(Format("Eintrag für das Deinstallationsprotokoll zu lang (%u Bytes)",
                           static_cast<unsigned>(dataSize)));
  UndoRecord record;
  record.ExtraData = extraData;
  record.Kind = kind;
  record.Data.assign(static_cast<const char*>(data), dataSize);
  records_.push_back(std::move(record));
  // Called after the append, so if the callback raises, the record is already in the log and can
  // still be undone.
  if (OnRecordAdded) OnRecordAdded();
}

void TUndoChanges::Add(uint8_t kind, const std::vector<std::string>& strings, uint32_t extraData) {
  std::string data;
  // A text must not contain a 0 byte itself, because String would read it back as two.
  for (const std::string& text : strings) {
    data += text;
    data += '\0';
  }
  AddRecord(kind, data.data(), data.size(), extraData);
}

void TUndoChanges::Clear() {
  records_.clear();
  AppName.clear();
  AppDir.clear();
  AdminInstall = false;
}

void TUndoChanges::SaveToFile(const std::string& fileName) const {
  BinaryFile file(fileName, BinaryFile::Mode::Create);
  const std::string placeholder(UninstallLogHeaderSize, '\0');
  file.WriteExact(placeholder.data(), static_cast<uint32_t>(placeholder.size()));
  // The count is only known to the header image, which is why it is built after the loop.
  uint32_t count = 0;
  for (const UndoRecord& record : records_) {
    const std::string image = RecordImage(record);
    file.WriteExact(image.data(), static_cast<uint32_t>(image.size()));
    ++count;
  }
  file.Seek(0);
  const std::string header = HeaderImage(*this, count);
  file.WriteExact(header.data(), static_cast<uint32_t>(header.size()));
}

EUninstallLogDamaged::EUninstallLogDamaged(const std::string& fileName, std::string reason)
    : Exception(Format("Die Deinstallationsdatei \"%s\" ist beschädigt oder unvollständig.", fileName.c_str())),
      reason_(std::move(reason)) {}

// These are minimums: loading accepts additional strings. A font file needs 4 instead of 2, for
// the font's value name and file. Adding a new kind means adding its count here, or its records
// load unchecked.
size_t RequiredStrings(uint8_t kind, uint32_t extraData) {
  switch (kind) {
    case ukLaunchProgram: return 3;
    case ukRemoveTree: return 1;
    case ukRemoveFile: return (extraData & ffFont) ? 4 : 2;
    case ukRemoveProgmanEntry: return 2;
    case ukRemoveIniKey: return 3;
    case ukRemoveIniSection: return 2;
    case ukRemoveRegKey: return 1;
    case ukBlankRegValue: return 2;
    case ukRemoveRegKeyIfEmpty: return 1;
    case ukRemoveRegValue: return 2;
    default: return 0;
  }
}

void TUndoChanges::LoadFromFile(const std::string& fileName) {
  const auto damaged = [&fileName](const std::string& reason) { return EUninstallLogDamaged(fileName, reason); };
  BinaryFile file(fileName, BinaryFile::Mode::ReadShared);
  file.ReadAhead(BinaryFile::ReadAheadSize);  // the records are small and read one by one
  const uint64_t size = file.Size();
  if (size < UninstallLogHeaderSize) throw damaged("shorter than its header");
  uint8_t header[UninstallLogHeaderSize];
  file.ReadExact(header, sizeof header);
  if (std::memcmp(header, UninstallLogMagic, sizeof UninstallLogMagic) != 0) throw damaged("no log magic");
  const uint32_t count = LoadU32(header + 8);
  const size_t nameLength = header[12];
  if (nameLength > MaxLogAppNameLength) throw damaged("application name longer than its field");
  const auto* dirStart = reinterpret_cast<const char*>(header + 76);
  // Searches all 260 bytes of the field; without a 0 byte the length comes out as 260 and is
  // refused.
  const auto dirLength = static_cast<size_t>(std::find(dirStart, dirStart + MaxLogAppDirLength + 1, '\0') - dirStart);
  if (dirLength > MaxLogAppDirLength) throw damaged("application directory without its terminator");

  // Records are read one by one, so a count the file cannot hold costs nothing before it shows.
  std::vector<UndoRecord> records;
  uint64_t at = UninstallLogHeaderSize;
  for (uint32_t i = 0; i < count; ++i) {
    // at never passes size, because each advance is checked first, so this unsigned subtraction
    // cannot wrap around.
    if (size - at < UndoRecordHeadSize) throw damaged(Format("record %u cut short", i + 1));
    uint8_t head[UndoRecordHeadSize];
    file.ReadExact(head, sizeof head);
    UndoRecord record;
    record.ExtraData = LoadU32(head + 8);
    record.Kind = head[12];
    const size_t dataSize = head[13] | head[14] << 8;
    at += UndoRecordHeadSize;
    if (dataSize > MaxUndoDataSize || size - at < dataSize) throw damaged(Format("record %u cut short", i + 1));
    record.Data.resize(dataSize);
    if (dataSize > 0) file.ReadExact(record.Data.data(), static_cast<uint32_t>(dataSize));
    at += dataSize;
    // Counting 0 bytes counts complete strings. The last byte must be 0 too, otherwise the data
    // would end in an unterminated piece.
    const size_t strings = std::count(record.Data.begin(), record.Data.end(), '\0');
    if (strings < RequiredStrings(record.Kind, record.ExtraData) || (dataSize > 0 && record.Data.back() != '\0'))
      throw damaged(Format("record %u lacks strings of its kind", i + 1));
    records.push_back(std::move(record));
  }
  // Together with the checks in the loop this makes the record count and the file size agree
  // exactly.
  if (at != size) throw damaged("data after the last record");

  // The object is first touched here, after the last check, so a damaged file leaves the current
  // log as it was.
  records_ = std::move(records);
  AppName.assign(reinterpret_cast<const char*>(header + 13), nameLength);
  AppDir.assign(dirStart, dirLength);
  AdminInstall = header[336] != 0;
}
