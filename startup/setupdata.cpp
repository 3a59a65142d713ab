/*
 * Turns the setup data file into memory: a signature, then one block per record, with the data
 * header first because its counts and text sizes tell how many blocks follow and of which kind.
 * Each record block is unpacked into a payload, which a bounds-checked reader walks field by field
 * in the stored order. Entries whose version range excludes the running Windows are read but
 * dropped, so IsNT and WindowsVersion must be set before a load with version tests. Payloads that
 * don't fit raise EZlibDataError, which the loader turns into a fatal message; the caller's data
 * is replaced only once the whole load has succeeded.
 */
#include "startup/setupdata.h"

#include <string_view>

#include "common/binfile.h"
#include "common/errors.h"
#include "common/exitcodes.h"
#include "common/lebytes.h"
#include "startup/block.h"
#include "startup/winversion.h"

namespace {

// Walks a record payload: the strings first, then a fixed part of exactly the kind's size.
// Any length that does not fit is damaged data.
class PayloadReader {
public:
  // Keeps a view, not a copy: the payload must outlive the reader and stay unchanged meanwhile.
  explicit PayloadReader(std::string_view payload) : rest_(payload) {}

  // A string is stored as a 32-bit length followed by its bytes. The length is checked first
  // because substr would silently shorten the text and remove_prefix past the end is undefined.
  // The bytes are copied, so the field may outlive the payload.
  void String(SetupString& field) {
    const uint32_t length = Take32();
    if (length > rest_.size()) throw EZlibDataError();
    field = SetupString(std::string(rest_.substr(0, length)));
    rest_.remove_prefix(length);
  }

  // Consumes nothing; it checks that exactly the fixed part is left, which catches both missing
  // and surplus bytes. Call it after the last string and before the first number.
  void BeginFixed(int fixedSize) {
    if (rest_.size() != static_cast<size_t>(fixedSize)) throw EZlibDataError();
  }

  void U8(uint8_t& field) {
    if (rest_.empty()) throw EZlibDataError();
    field = static_cast<uint8_t>(rest_[0]);
    rest_.remove_prefix(1);
  }
  void U32(uint32_t& field) { field = Take32(); }
  // The same 32 bits read as signed: FF FF FF FF gives -1.
  void I32(int32_t& field) { field = static_cast<int32_t>(Take32()); }
  void Versions(WinVersionRange& field) {
    U32(field.MinWinVersion);
    U32(field.BelowWinVersion);
  }

private:
  uint32_t Take32() {
    if (rest_.size() < 4) throw EZlibDataError();
    const auto* p = reinterpret_cast<const uint8_t*>(rest_.data());
    rest_.remove_prefix(4);
    // Little-endian whatever the alignment: 10 27 00 00 gives 0x2710, that is 10000. The top byte
    // is widened to unsigned before the shift, since a value of 128 or more would otherwise reach
    // the sign bit of an int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
  }

  std::string_view rest_;
};

// The order of the fields here is the file format, also inside the braced lists: swapping two of
// them still decodes without an error but puts the values in the wrong places.
void Decode(PayloadReader& in, DataHeader& r) {
  for (SetupString* field : {&r.AppTitle, &r.AppTitleVer, &r.FooterText, &r.DefaultAppDir,
                             &r.DefaultGroup, &r.UninstallIconTitle})
    in.String(*field);
  in.BeginFixed(DataHeader::FixedSize);
  for (int32_t* field : {&r.DirCount, &r.FileCount, &r.IconCount, &r.IniCount, &r.RegistryCount,
                         &r.InstallDeleteCount, &r.UninstallDeleteCount, &r.RunCount,
                         &r.UninstallRunCount, &r.LicenseTextSize, &r.InfoBeforeTextSize,
                         &r.InfoAfterTextSize})
    in.I32(*field);
  in.Versions(r.Versions);
  in.I32(r.BackgroundColor);
  in.U8(r.Flags);
  in.U8(r.Flags2);
}

void Decode(PayloadReader& in, DirRecord& r) {
  in.String(r.DirPath);
  // The reads below take 8 + 1 = 9 bytes, so a record with a path of 5 characters has a payload of
  // 4 + 5 + 9 = 18. A field added here needs FixedSize raised with it.
  in.BeginFixed(DirRecord::FixedSize);
  in.Versions(r.Versions);
  in.U8(r.DirFlags);
}

void Decode(PayloadReader& in, FileRecord& r) {
  in.String(r.DestPath);
  in.String(r.FontTitle);
  in.BeginFixed(FileRecord::FixedSize);
  in.Versions(r.Versions);
  in.U32(r.FileTimeLow);
  in.U32(r.FileTimeHigh);
  in.I32(r.VersionMS);
  in.I32(r.VersionLS);
  in.U32(r.FileSize);
  in.I32(r.PackedSize);
  in.U32(r.DataChecksum);
  in.U32(r.Attributes);
  in.U8(r.ReplaceMode);
  in.U8(r.FileFlags);
  in.U8(r.FileFlags2);
}

// Has no strings, so the size check covers the whole payload: three numbers, 12 bytes. It has no
// version range either and can be filtered only along with its file record.
void Decode(PayloadReader& in, FileLocationRecord& r) {
  in.BeginFixed(FileLocationRecord::FixedSize);
  in.I32(r.FirstDisk);
  in.I32(r.LastDisk);
  in.I32(r.StartOffset);
}

void Decode(PayloadReader& in, IconRecord& r) {
  for (SetupString* field : {&r.IconPath, &r.TargetPath, &r.Arguments, &r.StartIn, &r.IconFile})
    in.String(*field);
  in.BeginFixed(IconRecord::FixedSize);
  in.Versions(r.Versions);
  in.I32(r.IconIndex);
  in.U8(r.IconFlags);
}

void Decode(PayloadReader& in, IniRecord& r) {
  for (SetupString* field : {&r.IniFile, &r.Section, &r.KeyName, &r.ValueText}) in.String(*field);
  in.BeginFixed(IniRecord::FixedSize);
  in.Versions(r.Versions);
  in.U8(r.IniFlags);
}

void Decode(PayloadReader& in, RegistryRecord& r) {
  for (SetupString* field : {&r.SubKey, &r.ValueName, &r.ValueData}) in.String(*field);
  in.BeginFixed(RegistryRecord::FixedSize);
  in.Versions(r.Versions);
  in.U32(r.RootKey);
  in.U8(r.ValueKind);
  in.U8(r.RegFlags);
}

void Decode(PayloadReader& in, DeleteRecord& r) {
  in.String(r.DeletePath);
  in.BeginFixed(DeleteRecord::FixedSize);
  in.Versions(r.Versions);
  in.U8(r.DeleteKind);
}

void Decode(PayloadReader& in, RunRecord& r) {
  for (SetupString* field : {&r.Program, &r.Arguments, &r.StartIn}) in.String(*field);
  in.BeginFixed(RunRecord::FixedSize);
  in.Versions(r.Versions);
  in.U8(r.RunFlags);
}

}  // namespace

// Reads one block at the current file position and leaves the file at the next; the type of the
// record selects the Decode overload.
template <class Record>
void ReadRecord(BinaryFile& file, Record& record) {
  // The expected size is the header's own PlainSize: ReadBlockAfterHeader checks the header's
  // checksum before it trusts any of it. The header is read once, as a setup has thousands of
  // these small blocks.
  uint8_t header[BlockHeaderSize];
  file.ReadExact(header, sizeof header);

  std::string payload;
  // Since the expected size comes from the block itself, it says nothing about the kind of record.
  // That check is left to BeginFixed during decoding.
  ReadBlockAfterHeader(file, header, payload, static_cast<int32_t>(LoadU32(header + 8)));
  PayloadReader in(payload);
  Decode(in, record);
}

// The template's body is visible only in this source file, so other sources can link just the
// kinds instantiated here. A new kind needs a Decode overload and a line in this list.
template void ReadRecord(BinaryFile&, DataHeader&);
template void ReadRecord(BinaryFile&, DirRecord&);
template void ReadRecord(BinaryFile&, FileRecord&);
template void ReadRecord(BinaryFile&, FileLocationRecord&);
template void ReadRecord(BinaryFile&, IconRecord&);
template void ReadRecord(BinaryFile&, IniRecord&);
template void ReadRecord(BinaryFile&, RegistryRecord&);
template void ReadRecord(BinaryFile&, DeleteRecord&);
template void ReadRecord(BinaryFile&, RunRecord&);

// Returns 0 when the running Windows fits, 1 when the range has no minimum for this platform, 2
// when Windows is too old, 3 when it has reached the upper bound. Each value packs two versions,
// NT in the high word and the other platform in the low word: with a minimum of 0x04000000, NT
// 0x0333 gives 2, and a Windows that isn't NT gives 1.
int TestWinVersion(uint32_t minWinVersion, uint32_t belowWinVersion) {
  const unsigned shift = IsNT ? 16 : 0;
  const uint16_t min = static_cast<uint16_t>(minWinVersion >> shift);
  const uint16_t below = static_cast<uint16_t>(belowWinVersion >> shift);
  // Must come first: a zero minimum means "not for this platform", yet it would pass the
  // comparison below as older than any Windows.
  if (min == 0) return 1;
  if (min > WindowsVersion) return 2;
  // The upper bound is exclusive, and zero means there is none.
  if (below != 0 && below <= WindowsVersion) return 3;
  return 0;
}

// The high byte is the major version, the low byte the minor in hundredths. A minor divisible by
// 10 is shown with one digit, others with two: 0x040A gives 4.1, 0x0333 gives 3.51 and 0x0305
// gives 3.05.
std::string FormatWinVersion(uint16_t version) {
  const int major = version >> 8;
  const int minor = version & 0xFF;
  if (minor % 10 == 0) return Format("%d.%.*d", major, 1, minor / 10);
  return Format("%d.%.*d", major, 2, minor);
}

namespace {

void RaiseVersionFailure(int result, const WinVersionRange& versions) {
  // Replaces the bad-data exit code that the caller set before loading, as the data is sound here
  // and merely unsuited to this Windows.
  RunExitCode = ecUnsupportedOs;
  const unsigned shift = IsNT ? 16 : 0;
  const auto min = FormatWinVersion(static_cast<uint16_t>(versions.MinWinVersion >> shift));
  const auto below = FormatWinVersion(static_cast<uint16_t>(versions.BelowWinVersion >> shift));
  switch (result) {
    case 1:
      // The cases need no break because FatalError leaves by an exception.
      FatalError(IsNT ? "Dieses Programm läuft nicht unter Windows NT."
                      : "Dieses Programm läuft nur unter Windows NT.");
    case 2:
      FatalError(Format(IsNT ? "Dieses Programm benötigt Windows NT Version %s oder höher."
                             : "Dieses Programm benötigt Windows Version %s oder höher.",
                        min.c_str()));
    default:
      FatalError(Format(IsNT ? "Dieses Programm kann nicht auf WindowsNT Version %s oder höher installiert werden."
                             : "Dieses Programm kann nicht auf Windows Version %s oder höher installiert werden.",
                        below.c_str()));
  }
}

// A text block: its payload must be exactly the size the header gives.
void ReadText(BinaryFile& file, int32_t size, std::string& text) {
  if (size < 0) throw EZlibDataError();  // a header that claims a negative size is damaged
  // For an empty text no block is read, so the file position stays at the next item.
  if (size > 0) ReadBlock(file, text, size);
}

bool Applies(const WinVersionRange& versions, bool versionTests) {
  return !versionTests || TestWinVersion(versions.MinWinVersion, versions.BelowWinVersion) == 0;
}

template <class Record>
void ReadFilteredList(BinaryFile& file, int32_t count, std::vector<Record>& list, bool versionTests) {
  for (int32_t i = 0; i < count; ++i) {
    Record record;
    // Read even when the entry is then dropped, because the next record starts where this one
    // ends. The list may thus end up shorter than the header's count; later code should go by the
    // list's size.
    ReadRecord(file, record);
    if (Applies(record.Versions, versionTests)) list.push_back(std::move(record));
  }
}

void ReadFilesAndLocations(BinaryFile& file, int32_t count, EntryLists& lists, bool versionTests) {
  std::vector<FileRecord> files;
  std::vector<FileLocationRecord> locations;
  // The file holds all file records first and then all locations, so nothing can be filtered until
  // both runs are read. With three files of which the second doesn't apply, both lists receive
  // entries 0 and 2.
  for (int32_t i = 0; i < count; ++i) ReadRecord(file, files.emplace_back());
  for (int32_t i = 0; i < count; ++i) ReadRecord(file, locations.emplace_back());
  // The locations belong to the files by index, so both keep or drop the same entries.
  for (size_t i = 0; i < files.size(); ++i) {
    if (!Applies(files[i].Versions, versionTests)) continue;
    lists.Files.push_back(std::move(files[i]));
    lists.FileLocations.push_back(locations[i]);
  }
}

}  // namespace

// The order of the reads is the order in the file and can't be changed. With versionTests off,
// nothing is refused or dropped for its version. Entries are appended, so data should come in with
// empty lists.
void ReadSetupContainer(BinaryFile& file, SetupData& data, bool versionTests) {
  DataHeader& header = data.Header;
  ReadRecord(file, header);
  if (versionTests) {
    const int result = TestWinVersion(header.Versions.MinWinVersion, header.Versions.BelowWinVersion);
    if (result != 0) RaiseVersionFailure(result, header.Versions);
  }

  ReadText(file, header.LicenseTextSize, data.LicenseText);
  ReadText(file, header.InfoBeforeTextSize, data.InfoBeforeText);
  ReadText(file, header.InfoAfterTextSize, data.InfoAfterText);

  EntryLists& lists = data.Entries;
  ReadFilteredList(file, header.DirCount, lists.Dirs, versionTests);
  ReadFilesAndLocations(file, header.FileCount, lists, versionTests);
  ReadFilteredList(file, header.IconCount, lists.Icons, versionTests);
  ReadFilteredList(file, header.IniCount, lists.IniEntries, versionTests);
  ReadFilteredList(file, header.RegistryCount, lists.Registry, versionTests);
  ReadFilteredList(file, header.InstallDeleteCount, lists.InstallDeletes, versionTests);
  ReadFilteredList(file, header.UninstallDeleteCount, lists.UninstallDeletes, versionTests);
  ReadFilteredList(file, header.RunCount, lists.Runs, versionTests);
  ReadFilteredList(file, header.UninstallRunCount, lists.UninstallRuns, versionTests);
}

void LoadSetupData(const std::string& fileName, uint32_t startOffset, SetupData& into) {
  BinaryFile file(fileName, BinaryFile::Mode::ReadShared);  // closed by its destructor
  file.Seek(startOffset);
  // Records are small and read one by one, each in two reads.
  file.ReadAhead(BinaryFile::ReadAheadSize);
  char signature[sizeof SetupDataSignature];
  file.ReadExact(signature, sizeof signature);
  // Compared with explicit lengths, so that zero bytes count like any others.
  if (std::string_view(signature, sizeof signature) !=
      std::string_view(SetupDataSignature, sizeof SetupDataSignature))
    FatalError(
        "Die Setup-Dateien sind fehlerhaft oder nicht kompatibel zu dieser Version von Setup. "
        "Bitte beheben Sie das Problem oder erwerben Sie eine neue Kopie des Programms.");

  SetupData data;
  try {
    ReadSetupContainer(file, data, true);
  } catch (const EZlibDataError&) {
    // Only damaged data is translated here; read errors pass on to the caller, which adds the file
    // name.
    FatalError(DamagedSetupDataText);
  }
  into = std::move(data);
}
