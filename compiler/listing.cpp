/*
 * Prints a loaded setup as indented text for reading, one block per record. ListSetup writes the
 * header first, then hands each entry list to Section, which prints the title, the count and
 * numbered items and calls a lambda for the fields. The small helpers above turn raw values into
 * words: flag bits and kinds through name tables, with a numeric fallback so that a value the
 * tables lack still shows. Nothing here changes the data or keeps state between calls. Files are
 * the one list read together with a second one, FileLocations, matched by index.
 */
#include "compiler/listing.h"

#include <cstdio>
#include <string>

#include "compiler/cp1252.h"
#include "compiler/field_names.h"
#include "install/icontext.h"

namespace {

// Converts the stored Windows-1252 bytes to UTF-8 between plain quotes. Nothing is escaped here,
// so a quote inside the text appears as it is: the result is for reading, not for parsing.
std::string Quoted(const SetupString& text) {
  std::string quoted = "\"";
  quoted += Cp1252ToUtf8(text.Bytes());
  quoted += '"';
  return quoted;
}

// Pads with zeros to at least the given digits: Hex(10, 2) is 0A and Hex(10) is 0000000A. A larger
// value is not cut, and 16 characters hold the eight digits of any 32-bit value plus the
// terminator.
std::string Hex(uint32_t value, int digits = 8) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*X", digits, value);
  return buffer;
}

// Appends a word, separated by a space from the words before it.
void AddWord(std::string& text, std::string_view word) {
  if (!text.empty()) text += ' ';
  text += word;
}

// Names the set bits in the table's order. The table's bits gather in known, so a bit without a
// name is still reported: with names for 01 and 02, the value 05 gives the first name and then
// "other bits 04". No bits at all give "-".
std::string Flags(uint8_t value, const FlagNames& names) {
  std::string text;
  uint8_t known = 0;
  for (const auto& [name, bit] : names) {
    known |= bit;
    if (value & bit) AddWord(text, name);
  }
  // The complement is an int with its high bits set, but the AND with an 8-bit value brings it
  // back to 0..FF, so two digits suffice.
  if (value & ~known) AddWord(text, "other bits " + Hex(value & ~known, 2));
  return text.empty() ? "-" : text;
}

// The value is an index into the table. One past its end is shown as "unknown" and the number
// instead of being read out of bounds.
std::string Named(uint32_t value, const ValueNames& names) {
  return value < names.size() ? std::string(names[value]) : "unknown " + std::to_string(value);
}

// Zero means different things at the two ends of a range: as a minimum it shows "not" for that
// platform, as an upper bound "no limit".
std::string Platform(uint16_t word, bool isMin) {
  if (word == 0) return isMin ? "not" : "no limit";
  return FormatWinVersion(word);
}

// Each bound packs two platforms in 32 bits, the win version in the low word and the nt version in
// the high word. The upper bound is exclusive, hence "below".
std::string Versions(const WinVersionRange& v) {
  return "min win " + Platform(static_cast<uint16_t>(v.MinWinVersion), true) + ", nt " +
         Platform(static_cast<uint16_t>(v.MinWinVersion >> 16), true) + "; below win " +
         Platform(static_cast<uint16_t>(v.BelowWinVersion), false) + ", nt " +
         Platform(static_cast<uint16_t>(v.BelowWinVersion >> 16), false);
}

// A top byte of 80 marks a system colour whose index is the low byte, so 8000000F prints "system
// colour 15". Otherwise red is the lowest byte, so 00FF0000 is blue and prints #0000FF.
std::string Color(int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  if ((v & 0xFF000000u) == 0x80000000u) return "system colour " + std::to_string(v & 0xFF);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
  return buffer;
}

// A file time as its wall-clock date and time; the setup data keeps local time.
std::string FileTimeText(uint32_t low, uint32_t high) {
  // Ticks are 100 ns, counted from the start of 1601, so a day has 864,000,000,000 of them.
  const uint64_t ticks = (static_cast<uint64_t>(high) << 32) | low;
  int64_t days = static_cast<int64_t>(ticks / 864'000'000'000ull);
  const uint64_t inDay = ticks % 864'000'000'000ull;
  // Civil date: days since 1601-01-01, moved to days since 0000-03-01 (1970-01-01 is day 134774
  // after the first and day 719468 after the second).
  days += 719468 - 134774;
  // The Gregorian calendar repeats every 400 years, which are 146097 days. Years run from March
  // here, so a leap day comes last and the month lengths follow one formula. Tick 0 gives day
  // 584694, which is era 4 and day 306 within it.
  const int64_t era = days / 146097;
  const int64_t doe = days - era * 146097;
  // Year within the era: the terms take out the leap days of every 4 years, put back those of
  // centuries and take out that of the 400th year, so that dividing by 365 does not run over at a
  // year's end.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March as 0, and 153 days make five of them. Day 306 of the year gives month
  // 10 and day 1, which the next lines turn into January 1.
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the March-based year before, so they add one: era 4 with year 0
  // becomes 1601 for tick 0.
  const int64_t year = yoe + era * 400 + (month <= 2);
  const uint64_t seconds = inDay / 10'000'000;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04lld-%02lld-%02lld %02llu:%02llu:%02llu.%03llu", static_cast<long long>(year),
                static_cast<long long>(month), static_cast<long long>(day),
                static_cast<unsigned long long>(seconds / 3600), static_cast<unsigned long long>(seconds / 60 % 60),
                static_cast<unsigned long long>(seconds % 60),
                static_cast<unsigned long long>(inDay % 10'000'000 / 10'000));
  return buffer;
}

// Works as Flags does but over 32 bits; bits without a name follow as one eight-digit number,
// without the words "other bits".
std::string Attributes(uint32_t value) {
  std::string text;
  uint32_t known = 0;
  for (const auto& [name, bit] : AttributeNames) {
    known |= bit;
    if (value & bit) AddWord(text, name);
  }
  if (value & ~known) AddWord(text, Hex(value & ~known));
  return text.empty() ? "-" : text;
}

// Chooses the display by the value's kind. A DWORD of exactly four bytes is shown as a number, one
// of another length falls through to the byte dump, and the remaining kinds are shown as quoted
// text.
std::string ValueData(const RegistryRecord& r) {
  const std::string& bytes = r.ValueData.Bytes();
  if (r.ValueKind == rvDWord && bytes.size() == 4) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    // Assembles the bytes lowest first, whatever the host's byte order: 10 00 00 00 prints "16
    // (00000010)". The top byte is widened to unsigned before the shift so that a value of 80 or
    // more does not shift into an int's sign bit.
    const uint32_t value = p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
    return std::to_string(value) + " (" + Hex(value) + ")";
  }
  if (r.ValueKind == rvDWord || r.ValueKind == rvBinary) {
    std::string text;
    // Without the cast a byte of 80 or more could be sign-extended and print as FFFFFF80 where
    // char is signed.
    for (const char c : bytes) AddWord(text, Hex(static_cast<uint8_t>(c), 2));
    return "hex [" + text + "]";
  }
  return Quoted(r.ValueData);
}

// Items are numbered from 1 for the reader, while print gets the index from 0, which it can use to
// look into a parallel list. An empty list still prints its title with (0).
template <class Records, class Print>
void Section(std::ostream& out, const char* title, const Records& records, Print print) {
  out << "\n" << title << " (" << records.size() << ")\n";
  for (size_t i = 0; i < records.size(); ++i) {
    out << "  [" << i + 1 << "]\n";
    print(records[i], i);
  }
}

}  // namespace

// The per-user bit of Flags2 is taken out of the flags2 line because the privileges line shows it
// as a word. When the uninstall icon has no title, the name made from the application's title is
// shown beside the empty text.
void ListSetup(const SetupData& data, std::ostream& out) {
  const DataHeader& h = data.Header;
  out << "setup\n"
      << "  app_title            " << Quoted(h.AppTitle) << "\n"
      << "  app_title_ver        " << Quoted(h.AppTitleVer) << "\n"
      << "  footer_text          " << Quoted(h.FooterText) << "\n"
      << "  default_app_dir      " << Quoted(h.DefaultAppDir) << "\n"
      << "  default_group        " << Quoted(h.DefaultGroup) << "\n"
      << "  uninstall_icon_title " << Quoted(h.UninstallIconTitle)
      << (h.UninstallIconTitle.Empty()
              ? " (so the installer names it \"" +
                    Cp1252ToUtf8(UninstallIconName(h.UninstallIconTitle.Text(), h.AppTitle.Text())) + "\")"
              : std::string())
      << "\n"
      << "  versions             " << Versions(h.Versions) << "\n"
      << "  background_color     " << Color(h.BackgroundColor) << "\n"
      << "  flags                " << Flags(h.Flags, HeaderFlagNames) << "\n"
      << "  flags2               " << Flags(h.Flags2 & ~hf2InstallsPerUser, HeaderFlag2Names) << "\n"
      << "  privileges           " << PrivilegesNames[(h.Flags2 & hf2InstallsPerUser) ? 1 : 0] << "\n"
      << "  license text         " << h.LicenseTextSize << " bytes\n"
      << "  info before text     " << h.InfoBeforeTextSize << " bytes\n"
      << "  info after text      " << h.InfoAfterTextSize << " bytes\n";

  const EntryLists& e = data.Entries;
  Section(out, "dirs", e.Dirs, [&](const DirRecord& r, size_t) {
    out << "    dir_path " << Quoted(r.DirPath) << "\n    " << Versions(r.Versions) << "\n    flags "
        << Flags(r.DirFlags, DirFlagNames) << "\n";
  });
  Section(out, "files", e.Files, [&](const FileRecord& r, size_t i) {
    // This line comes in addition to the usual fields, which follow for the uninstaller too.
    if (r.FileFlags & ffIsUninstaller)
      out << "    (uninstaller) " << r.FileSize << " bytes, installed as unins###.exe beside the uninstall log\n";
    out << "    dest_path " << Quoted(r.DestPath) << "\n    font_title " << Quoted(r.FontTitle) << "\n    "
        << Versions(r.Versions) << "\n    file_time " << FileTimeText(r.FileTimeLow, r.FileTimeHigh) << "\n";
    // Each 32-bit half holds two 16-bit numbers, the high word first: a VersionMS of 00010002
    // prints 1.2. The casts to unsigned keep a high word of 8000 or more from printing as
    // negative.
    if (r.FileFlags2 & ff2HasVersion)
      out << "    version " << (static_cast<uint32_t>(r.VersionMS) >> 16) << "." << (r.VersionMS & 0xFFFF) << "."
          << (static_cast<uint32_t>(r.VersionLS) >> 16) << "." << (r.VersionLS & 0xFFFF) << "\n";
    out << "    file_size " << r.FileSize << ", packed_size " << r.PackedSize << ", data_checksum "
        << Hex(r.DataChecksum) << "\n    attributes " << Attributes(r.Attributes) << "\n    replace_mode "
        << Named(r.ReplaceMode, ReplaceModeNames) << "\n    flags " << Flags(r.FileFlags, FileFlagNames) << " / "
        << Flags(r.FileFlags2 & ~ff2HasVersion, FileFlag2Names) << ((r.FileFlags2 & ff2HasVersion) ? " has_version" : "")
        << "\n";
    // Locations are matched to files by position. The bound lets a file without a location be
    // listed without that line.
    if (i < e.FileLocations.size()) {
      const auto& l = e.FileLocations[i];
      out << "    location first_disk " << l.FirstDisk << ", last_disk " << l.LastDisk << ", start_offset "
          << l.StartOffset << "\n";
    }
  });
  Section(out, "icons", e.Icons, [&](const IconRecord& r, size_t) {
    out << "    icon_path " << Quoted(r.IconPath) << "\n    target_path " << Quoted(r.TargetPath)
        << "\n    arguments " << Quoted(r.Arguments) << "\n    start_in " << Quoted(r.StartIn) << "\n    icon_file "
        << Quoted(r.IconFile) << ", icon_index " << r.IconIndex << "\n    " << Versions(r.Versions) << "\n    flags "
        << Flags(r.IconFlags, IconFlagNames) << "\n";
  });
  Section(out, "ini", e.IniEntries, [&](const IniRecord& r, size_t) {
    out << "    ini_file " << Quoted(r.IniFile) << "\n    section " << Quoted(r.Section) << "\n    key_name "
        << Quoted(r.KeyName) << "\n    value_text " << Quoted(r.ValueText) << "\n    " << Versions(r.Versions)
        << "\n    flags " << Flags(r.IniFlags, IniFlagNames) << "\n";
  });
  Section(out, "registry", e.Registry, [&](const RegistryRecord& r, size_t) {
    // The predefined root keys start at 80000000, so 80000002 becomes index 2. A smaller key wraps
    // round to a huge unsigned number, fails the bound below and is shown in hex.
    const uint32_t root = r.RootKey - 0x80000000u;
    out << "    root_key " << (root < RootKeyNames.size() ? std::string(RootKeyNames[root]) : Hex(r.RootKey))
        << "\n    sub_key " << Quoted(r.SubKey) << "\n    value_name " << Quoted(r.ValueName) << "\n    value_kind "
        << Named(r.ValueKind, ValueKindNames) << "\n    value_data " << ValueData(r) << "\n    "
        << Versions(r.Versions) << "\n    flags " << Flags(r.RegFlags, RegFlagNames) << "\n";
  });
  // One printer serves both delete lists, since they hold the same record type; a field added here
  // shows in both sections.
  const auto deletes = [&](const DeleteRecord& r, size_t) {
    out << "    delete_path " << Quoted(r.DeletePath) << "\n    delete_kind " << Named(r.DeleteKind, DeleteKindNames)
        << "\n    " << Versions(r.Versions) << "\n";
  };
  Section(out, "install_delete", e.InstallDeletes, deletes);
  Section(out, "uninstall_delete", e.UninstallDeletes, deletes);
  // Shared in the same way by the programs run at install and at uninstall.
  const auto runs = [&](const RunRecord& r, size_t) {
    out << "    program " << Quoted(r.Program) << "\n    arguments " << Quoted(r.Arguments) << "\n    start_in "
        << Quoted(r.StartIn) << "\n    " << Versions(r.Versions) << "\n    flags " << Flags(r.RunFlags, RunFlagNames)
        << "\n";
  };
  Section(out, "run", e.Runs, runs);
  Section(out, "uninstall_run", e.UninstallRuns, runs);
}
