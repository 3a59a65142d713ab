/*
 * Turns each record into bytes by appending its fields in a fixed order, strings first. Nothing in
 * the output names a field or pads it, so the order and width of the calls are the format:
 * swapping two lines or widening one shifts the meaning of everything after it. The records carry
 * no kind and no total length either.
 */
#include "compiler/writer/record_writer.h"

#include "compiler/writer/le_bytes.h"

namespace {

// An empty string still takes its four length bytes, so the number of strings in a record never
// varies.
void Strings(ByteWriter& out, std::initializer_list<const SetupString*> fields) {
  for (const SetupString* field : fields) out.String(field->Bytes());
}

// Eight bytes. The minimum packs two platforms into one number, NT in the high 16 bits and Windows
// in the low ones, as the check of the engine's loader splits it.
void Versions(ByteWriter& out, const WinVersionRange& versions) {
  out.U32(versions.MinWinVersion);
  out.U32(versions.BelowWinVersion);
}

}  // namespace

std::string EncodeRecord(const DataHeader& r) {
  ByteWriter out;
  Strings(out, {&r.AppTitle, &r.AppTitleVer, &r.FooterText, &r.DefaultAppDir, &r.DefaultGroup,
                &r.UninstallIconTitle});
  // Nine entry counts, then three text sizes, 48 bytes together; the texts themselves are not part
  // of this record.
  for (int32_t value : {r.DirCount, r.FileCount, r.IconCount, r.IniCount, r.RegistryCount,
                        r.InstallDeleteCount, r.UninstallDeleteCount, r.RunCount, r.UninstallRunCount,
                        r.LicenseTextSize, r.InfoBeforeTextSize, r.InfoAfterTextSize})
    out.I32(value);
  Versions(out, r.Versions);
  out.I32(r.BackgroundColor);
  out.U8(r.Flags);
  out.U8(r.Flags2);
  return out.Take();
}

// For the path {app} this gives 4 + 5 bytes of string, 8 of versions and 1 of flags, 18 in all.
std::string EncodeRecord(const DirRecord& r) {
  ByteWriter out;
  Strings(out, {&r.DirPath});
  Versions(out, r.Versions);
  out.U8(r.DirFlags);
  return out.Take();
}

// The fixed part is 43 bytes: versions, eight 32-bit fields and three single bytes.
std::string EncodeRecord(const FileRecord& r) {
  ByteWriter out;
  Strings(out, {&r.DestPath, &r.FontTitle});
  Versions(out, r.Versions);
  out.U32(r.FileTimeLow);
  out.U32(r.FileTimeHigh);
  out.I32(r.VersionMS);
  out.I32(r.VersionLS);
  out.U32(r.FileSize);
  out.I32(r.PackedSize);
  out.U32(r.DataChecksum);
  out.U32(r.Attributes);
  out.U8(r.ReplaceMode);
  out.U8(r.FileFlags);
  out.U8(r.FileFlags2);
  return out.Take();
}

// The one record without strings or versions, so it is always 12 bytes long.
std::string EncodeRecord(const FileLocationRecord& r) {
  ByteWriter out;
  out.I32(r.FirstDisk);
  out.I32(r.LastDisk);
  out.I32(r.StartOffset);
  return out.Take();
}

// Five strings come before the 13 fixed bytes, so the smallest icon record has 33.
std::string EncodeRecord(const IconRecord& r) {
  ByteWriter out;
  Strings(out, {&r.IconPath, &r.TargetPath, &r.Arguments, &r.StartIn, &r.IconFile});
  Versions(out, r.Versions);
  out.I32(r.IconIndex);
  out.U8(r.IconFlags);
  return out.Take();
}

std::string EncodeRecord(const IniRecord& r) {
  ByteWriter out;
  Strings(out, {&r.IniFile, &r.Section, &r.KeyName, &r.ValueText});
  Versions(out, r.Versions);
  out.U8(r.IniFlags);
  return out.Take();
}

std::string EncodeRecord(const RegistryRecord& r) {
  ByteWriter out;
  Strings(out, {&r.SubKey, &r.ValueName, &r.ValueData});
  Versions(out, r.Versions);
  // The root key is a full 32-bit value, unlike the single bytes for kind and flags after it.
  out.U32(r.RootKey);
  out.U8(r.ValueKind);
  out.U8(r.RegFlags);
  return out.Take();
}

std::string EncodeRecord(const DeleteRecord& r) {
  ByteWriter out;
  Strings(out, {&r.DeletePath});
  Versions(out, r.Versions);
  out.U8(r.DeleteKind);
  return out.Take();
}

std::string EncodeRecord(const RunRecord& r) {
  ByteWriter out;
  Strings(out, {&r.Program, &r.Arguments, &r.StartIn});
  Versions(out, r.Versions);
  out.U8(r.RunFlags);
  return out.Take();
}
