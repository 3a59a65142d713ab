#include "compiler/manifest_checks.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

#include "compiler/path_rules.h"

namespace {

// The names of the warnings, as `allow` takes them.
const std::string FixedPath = "fixed_path";          // a drive or share of the author's machine
const std::string NotInstalled = "not_installed";    // a shortcut or run entry to a program in {app} that no entry installs
const std::string SeveralReadmes = "several_readmes";  // the finished page offers the first only
const std::string NoUninstall = "no_uninstall";        // an uninstall entry or flag of a setup without uninstallation
const std::string NoDefaultAppDir = "no_default_app_dir";  // the directory page would start empty
const std::string AdminOnly = "admin_only";  // a per-user setup writes where only an administrator may

// The high byte is the major version and the low byte the minor in hundredths, with a trailing
// zero dropped: 0x030A gives "3.1", 0x0333 gives "3.51", 0x0400 gives "4.0" and 0x0501 gives
// "5.01".
std::string FormatVersion(uint16_t word) {
  const unsigned minor = word & 0xFF;
  std::string text = std::to_string(word >> 8) + ".";
  if (minor % 10 == 0 && minor < 100) return text + std::to_string(minor / 10);
  return text + (minor < 10 ? "0" : "") + std::to_string(minor);
}

// Whether two version ranges share a Windows version on which both apply.
bool Overlap(const WinVersionRange& a, const WinVersionRange& b) {
  // The low word of each field is for Windows and the high word for Windows NT, as in
  // CheckVersions; sharing a version on either platform is enough.
  for (const int shift : {0, 16}) {
    const uint32_t minA = a.MinWinVersion >> shift & 0xFFFF, minB = b.MinWinVersion >> shift & 0xFFFF;
    const uint32_t belowA = a.BelowWinVersion >> shift & 0xFFFF, belowB = b.BelowWinVersion >> shift & 0xFFFF;
    // A minimum of 0 means the entry does not apply on this platform, so nothing can be shared
    // there.
    if (minA == 0 || minB == 0) continue;
    const uint32_t low = std::max(minA, minB);
    // A limit of 0 means no upper limit and becomes 0x10000, one above the largest word. Limits
    // are exclusive: 0x0400 up to 0x040A and 0x040A without a limit give low = high = 0x040A, so
    // they do not overlap.
    const uint32_t high = std::min(belowA ? belowA : 0x10000u, belowB ? belowB : 0x10000u);
    if (low < high) return true;
  }
  return false;
}

// For a file a pattern found: which file on disk a message is about.
std::string FoundAs(const ManifestFile& file) {
  return file.FromPattern ? " (the source " + file.Source.string() + ")" : "";
}

// Looks for "MZ" at the start and for the PE signature at the offset stored in bytes 60 to 63. A
// file that cannot be opened or is shorter than 64 bytes gives false.
bool IsPeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  char head[64] = {};
  if (!in.read(head, sizeof head) || head[0] != 'M' || head[1] != 'Z') return false;
  // The offset is little-endian. Each char goes through uint8_t first, because a signed char of
  // 0x80 or more would otherwise set all the higher bits.
  const uint32_t offset = static_cast<uint8_t>(head[60]) | static_cast<uint8_t>(head[61]) << 8 |
                          static_cast<uint8_t>(head[62]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(head[63])) << 24;
  char signature[4] = {};
  in.seekg(offset);
  // An offset beyond the end makes the read fail and gives false. The explicit length 4 is needed
  // because the signature contains zero bytes, at which a plain C string comparison would stop.
  return in.read(signature, 4) && std::string_view(signature, 4) == std::string_view("PE\0\0", 4);
}

class Checker {
public:
  Checker(Manifest& m, std::vector<std::string>& problems) : m_(m), problems_(problems) {}

  void Run() {
    if (!m_.Places.Setup.Name.empty()) {  // [setup] was read
      CheckVersions(m_.Places.Setup, m_.Header.Versions, true);
      CheckPath(m_.Places.Setup, "default_app_dir", m_.Header.DefaultAppDir.Text(), {.rooted = true, .segments = true});
      if ((m_.Header.Flags & hfUsesAppDir) && m_.Header.DefaultAppDir.Empty())
        Warn(m_.Places.Setup, "default_app_dir", NoDefaultAppDir,
             "is missing, so the directory page starts empty and a quiet installation has no folder; give one "
             "such as '" + std::string(InstallsPerUser(m_) ? "{userpf}" : "{pf}") + "\\" + m_.Header.AppTitle.Text() + "'");
      CheckUninstallEntries();
    }
    CheckInstalledFiles();
    const EntryLists& e = m_.Entries;
    const EntryPlaces& p = m_.Places;
    for (size_t i = 0; i < e.Dirs.size(); ++i) {
      CheckVersions(p.Dirs[i], e.Dirs[i].Versions, false);
      CheckPath(p.Dirs[i], "dir_path", e.Dirs[i].DirPath.Text(), {.rooted = true, .segments = true, .names = true});
    }
    for (size_t i = 0; i < e.Icons.size(); ++i) {
      const IconRecord& r = e.Icons[i];
      CheckVersions(p.Icons[i], r.Versions, false);
      CheckPath(p.Icons[i], "icon_path", r.IconPath.Text(), {.rooted = true, .segments = true, .names = true});
      CheckPath(p.Icons[i], "target_path", r.TargetPath.Text(), {.installed = true});
      CheckText(p.Icons[i], "arguments", r.Arguments.Text());
      CheckPath(p.Icons[i], "start_in", r.StartIn.Text(), {});
      CheckPath(p.Icons[i], "icon_file", r.IconFile.Text(), {});
    }
    for (size_t i = 0; i < e.IniEntries.size(); ++i) {
      const IniRecord& r = e.IniEntries[i];
      CheckVersions(p.IniEntries[i], r.Versions, false);
      CheckPath(p.IniEntries[i], "ini_file", r.IniFile.Text(), {.segments = true});
      CheckText(p.IniEntries[i], "section", r.Section.Text());
      CheckText(p.IniEntries[i], "key_name", r.KeyName.Text());
      CheckText(p.IniEntries[i], "value_text", r.ValueText.Text());
    }
    for (size_t i = 0; i < e.Registry.size(); ++i) {
      const RegistryRecord& r = e.Registry[i];
      CheckVersions(p.Registry[i], r.Versions, false);
      CheckText(p.Registry[i], "sub_key", r.SubKey.Text());
      CheckSegments(p.Registry[i], "sub_key", r.SubKey.Text());
      if (auto problem = ControlCharacterProblem(r.SubKey.Text())) Error(p.Registry[i], "sub_key", *problem);
      CheckText(p.Registry[i], "value_name", r.ValueName.Text());
      if (r.ValueKind == rvString || r.ValueKind == rvExpandString) CheckText(p.Registry[i], "value_data", r.ValueData.Text());
    }
    CheckDeletes(e.InstallDeletes, p.InstallDeletes);
    CheckDeletes(e.UninstallDeletes, p.UninstallDeletes);
    CheckRuns(e.Runs, p.Runs);
    CheckRuns(e.UninstallRuns, p.UninstallRuns);
    if (InstallsPerUser(m_)) CheckPerUser();
  }

private:
  // What CheckPath demands beyond known constants and the warning about fixed paths, which apply
  // to every path. With {} just those two remain.
  struct PathRules {
    bool rooted = false;     // must start at a constant, a drive or a share
    bool segments = false;   // no empty, "." or ".." name: the path means what it says
    bool names = false;      // every name in it must be one that Windows can hold
    bool installed = false;  // a program in {app} must be installed by the setup
  };

  void Error(const EntryPlace& at, std::string_view key, const std::string& problem) {
    problems_.push_back(at.At(key) + ": " + problem);
  }

  // Silenced by `allow` in the entry itself or, for the whole manifest, in [setup]. An empty key
  // makes the message about the entry as a whole, at the entry's own place.
  void Warn(const EntryPlace& at, std::string_view key, const std::string& name, const std::string& problem) {
    if (at.Allows(name) || m_.Places.Setup.Allows(name)) return;
    m_.Warnings.push_back(at.PlaceOf(key) + ": warning: " + at.Name + (key.empty() ? "" : "." + std::string(key)) + ": " + problem +
                          " [allow = [\"" + name + "\"] keeps quiet about it]");
  }

  // Every string that the engine expands.
  void CheckText(const EntryPlace& at, std::string_view key, const std::string& text) {
    for (const auto& problem : UnknownConstants(text)) Error(at, key, problem);
  }

  void CheckSegments(const EntryPlace& at, std::string_view key, const std::string& path) {
    if (auto problem = SegmentProblem(path)) Error(at, key, "\"" + path + "\" " + *problem);
  }

  // Segments and names are checked even when a constant is unknown, but the checks that depend on
  // where the path starts are left out then, so one misspelt constant does not bring follow-up
  // messages. An empty path is not an error here.
  void CheckPath(const EntryPlace& at, std::string_view key, const std::string& path, PathRules rules) {
    if (rules.segments) CheckSegments(at, key, path);
    if (rules.names && !path.empty())
      if (auto problem = WindowsNameProblem(path)) Error(at, key, "\"" + path + "\": " + *problem);
    const auto unknown = UnknownConstants(path);
    for (const auto& problem : unknown) Error(at, key, problem);
    if (path.empty() || !unknown.empty()) return;  // where it starts is not known
    if (rules.rooted && !IsRootedPath(path))
      Error(at, key, "\"" + path + "\" is relative, so it would land in whatever folder is current; start it with a "
                     "constant such as {app}\\");
    if (IsFixedPath(path)) {
      // If a constant stands for this very folder, the warning spells out the replacement;
      // otherwise it suggests constants that fit the key, {pf} for the default folder and {app},
      // {win} or {sys} elsewhere.
      const auto constant = ConstantPathFor(path);
      const std::string instead = constant ? "write " + *constant + ", whose constant names"
                                  : key == "default_app_dir" ? "a constant such as {pf} names"
                                                             : "a constant such as {app}, {win} or {sys} names";
      Warn(at, key, FixedPath, "\"" + path + "\" names a folder of this machine; " + instead +
                                   " the one of the machine that installs");
    }
    if (rules.installed) CheckInstalled(at, key, path);
  }

  // Checks the two platforms separately. A minimum of 0 leaves a platform out, whatever its limit;
  // otherwise the minimum must be below the limit, unless that is 0 for none. Minimum and limit
  // both 0x0400 are an error, since the limit itself is excluded.
  void CheckVersions(const EntryPlace& at, const WinVersionRange& range, bool wholeSetup) {
    bool anywhere = false;
    for (const auto& [shift, platform] : {std::pair{0, "Windows"}, std::pair{16, "Windows NT"}}) {
      const auto min = static_cast<uint16_t>(range.MinWinVersion >> shift);
      const auto below = static_cast<uint16_t>(range.BelowWinVersion >> shift);
      if (min == 0) continue;
      if (below != 0 && min >= below)
        Error(at, "below_win_version",
              "on " + std::string(platform) + " the minimum " + FormatVersion(min) + " is not below the limit " +
                  FormatVersion(below) + ", so " + (wholeSetup ? "the setup never runs" : "the entry never applies") +
                  " there; \"0\" in min_win_version says \"not on this platform\"");
      else
        anywhere = true;
    }
    // Leaving out both platforms is an error for the setup alone. Empty ranges were already
    // reported in the loop, so they do not get this second message.
    if (wholeSetup && !anywhere && range.MinWinVersion == 0)
      Error(at, "min_win_version", "\"0\" for both platforms: the setup runs nowhere");
  }

  // Checks the file entries and records, in folded case, each destination and the folders above it
  // for CheckInstalled.
  void CheckInstalledFiles() {
    std::map<std::string, size_t> byDest;
    std::set<std::string> checkedTables;
    size_t readmes = 0;
    for (size_t i = 0; i < m_.Files.size(); ++i) {
      const ManifestFile& f = m_.Files[i];
      // The entries of one pattern share their table and the start of their destination, which
      // are checked once; each file's own name is checked for itself.
      const bool firstOfTable = checkedTables.insert(f.Where.Table).second;
      if (firstOfTable) CheckVersions(f.Where, f.Record.Versions, false);
      // The uninstaller's entry gets no destination checks and is not recorded as installed;
      // CheckInstalled recognises its program by name instead.
      if (f.Record.FileFlags & ffIsUninstaller) continue;
      const std::string& dest = f.Record.DestPath.Text();
      const std::string key = f.Where.Keys.contains("dest_path") ? "dest_path" : "dest_dir";
      if (firstOfTable) CheckPath(f.Where, key, dest, {.rooted = true, .segments = true, .names = true});
      else if (auto problem = WindowsNameProblem(dest)) Error(f.Where, key, "\"" + dest + "\"" + FoundAs(f) + ": " + *problem);
      const std::string folded = FoldCase(dest);
      installed_.insert(folded);
      // Each part before a backslash is a folder that exists once the file is installed:
      // "{app}\bin\x.exe" adds "{app}" and "{app}\bin". Shortcuts to these folders then bring no
      // warning.
      for (size_t slash = folded.find('\\'); slash != std::string::npos; slash = folded.find('\\', slash + 1))
        folders_.insert(folded.substr(0, slash));
      // The same file twice is an error only where both entries apply on one Windows version.
      const auto [first, added] = byDest.emplace(folded, i);
      if (!added && Overlap(m_.Files[first->second].Record.Versions, f.Record.Versions))
        Error(f.Where, key, "installs \"" + dest + "\"" + FoundAs(f) + ", which " + m_.Files[first->second].Where.Name + " (" +
                                m_.Files[first->second].Where.Table + ") installs too: \"" +
                                m_.Files[first->second].Record.DestPath.Text() + "\" (Windows ignores case in names)");
      // The count rises for readmes alone, and the test for exactly 2 gives one warning, at the
      // second, however many follow.
      if ((f.Record.FileFlags & ffIsReadme) && ++readmes == 2)
        Warn(f.Where, "is_readme", SeveralReadmes,
             "\"" + dest + "\" is a second readme; the finished page offers only the first that applies");
      if ((f.Record.FileFlags & ffRegisterServer) && !f.Source.empty() && !IsPeFile(f.Source))
        Error(f.Where, "register_server",
              f.Source.string() + " is no program file, so it cannot register itself; register_server is for libraries");
    }
    // Folders made by their own entries count as well, so a shortcut may point to one that holds
    // no installed file.
    for (const auto& dir : m_.Entries.Dirs) folders_.insert(FoldCase(dir.DirPath.Text()));
  }

  // A setup with the user's own rights fails, or does other than it seems to, where it writes in
  // the places of the whole machine.
  void CheckPerUser() {
    const EntryLists& e = m_.Entries;
    const EntryPlaces& p = m_.Places;
    if (!p.Setup.Name.empty()) CheckUserPath(p.Setup, "default_app_dir", m_.Header.DefaultAppDir.Text());
    for (size_t i = 0; i < e.Dirs.size(); ++i) CheckUserPath(p.Dirs[i], "dir_path", e.Dirs[i].DirPath.Text());
    for (size_t i = 0; i < e.Icons.size(); ++i) CheckUserPath(p.Icons[i], "icon_path", e.Icons[i].IconPath.Text());
    for (size_t i = 0; i < e.IniEntries.size(); ++i) CheckUserPath(p.IniEntries[i], "ini_file", e.IniEntries[i].IniFile.Text());
    for (size_t i = 0; i < e.InstallDeletes.size(); ++i)
      CheckUserPath(p.InstallDeletes[i], "delete_path", e.InstallDeletes[i].DeletePath.Text());
    for (size_t i = 0; i < e.UninstallDeletes.size(); ++i)
      CheckUserPath(p.UninstallDeletes[i], "delete_path", e.UninstallDeletes[i].DeletePath.Text());
    constexpr uint32_t classesRoot = 0x80000000, localMachine = 0x80000002;
    for (size_t i = 0; i < e.Registry.size(); ++i) {
      if (e.Registry[i].RootKey == localMachine)
        Warn(p.Registry[i], "root_key", AdminOnly, "HKLM is written only by an administrator" + PerUserReason() +
                                                       "; write the user's settings under HKCU");
      else if (e.Registry[i].RootKey == classesRoot)
        Warn(p.Registry[i], "root_key", AdminOnly,
             "HKCR stores new keys for all users under HKEY_LOCAL_MACHINE\\Software\\Classes, which only an "
             "administrator may write" + PerUserReason() + "; write HKCU with sub_key 'Software\\Classes\\...'");
    }
    std::set<std::string> checkedTables;
    for (const ManifestFile& f : m_.Files) {
      if (f.Record.FileFlags & ffIsUninstaller) continue;
      const std::string key = f.Where.Keys.contains("dest_path") ? "dest_path" : "dest_dir";
      if (!checkedTables.insert(f.Where.Table).second) continue;
      CheckUserPath(f.Where, key, f.Record.DestPath.Text());
      const struct {
        bool set;
        const char* key;
        const char* does;
      } machineWide[] = {
          {(f.Record.FileFlags & ffCountShared) != 0, "count_shared", "counts the file's users under HKEY_LOCAL_MACHINE"},
          {(f.Record.FileFlags & ffRegisterServer) != 0, "register_server",
           "has the library register itself, which libraries do for all users (HKEY_CLASSES_ROOT)"},
          {!f.Record.FontTitle.Empty(), "font_title", "registers the font under HKEY_LOCAL_MACHINE"},
      };
      for (const auto& flag : machineWide)
        if (flag.set)
          Warn(f.Where, flag.key, AdminOnly, std::string(flag.does) + ", which only an administrator may write" + PerUserReason());
    }
  }

  static std::string PerUserReason() { return ", but privileges = \"user\" runs the setup with the user's own rights"; }

  void CheckUserPath(const EntryPlace& at, std::string_view key, const std::string& path) {
    const auto folder = AdminOnlyFolder(path);
    if (!folder) return;
    if (folder->UsersOwn)
      Warn(at, key, AdminOnly, "\"" + path + "\": privileges = \"user\" installs for the running user alone, so " +
                                   folder->Constant + " names the user's own folder; write " + folder->Instead);
    else
      Warn(at, key, AdminOnly, "\"" + path + "\" lies in " + folder->Constant + ", where only an administrator may write" +
                                   PerUserReason() + (folder->Instead.empty() ? "" : "; write " + folder->Instead + " instead"));
  }

  // Without uninstallation, what only the uninstallation does never happens.
  void CheckUninstallEntries() {
    // With uninstallation, uninstall entries and flags have their effect and there is nothing to
    // warn about.
    if (m_.Header.Flags & hfWithUninstall) return;
    const std::string never = "with_uninstall = false, so nothing is ever uninstalled";
    const auto warnAll = [&](const std::vector<EntryPlace>& places, const char* does) {
      for (const auto& place : places) Warn(place, "", NoUninstall, never + " and this entry never " + does);
    };
    warnAll(m_.Places.UninstallDeletes, "deletes anything");
    warnAll(m_.Places.UninstallRuns, "runs");
    constexpr uint8_t iniUninstallFlags = inRemoveKeyOnUninstall | inRemoveSectionOnUninstall | inRemoveSectionIfEmptyOnUninstall;
    for (size_t i = 0; i < m_.Entries.IniEntries.size(); ++i)
      if (m_.Entries.IniEntries[i].IniFlags & iniUninstallFlags)
        Warn(m_.Places.IniEntries[i], "", NoUninstall, never + ": its ..._on_uninstall flag has no effect");
    constexpr uint8_t regUninstallFlags = rfRemoveValueOnUninstall | rfClearValueOnUninstall | rfRemoveRegKeyOnUninstall |
                                          rfRemoveRegKeyIfEmptyOnUninstall;
    for (size_t i = 0; i < m_.Entries.Registry.size(); ++i)
      if (m_.Entries.Registry[i].RegFlags & regUninstallFlags)
        Warn(m_.Places.Registry[i], "", NoUninstall, never + ": its ..._on_uninstall flag has no effect");
  }

  // A program in {app} that nothing installs would be missing on every machine.
  void CheckInstalled(const EntryPlace& at, std::string_view key, const std::string& path) {
    const std::string folded = FoldCase(path);
    // Paths outside {app} pass, since they may name programs that are already on the machine. The
    // sets hold folded text, so the path is folded too before it is compared.
    if (!folded.starts_with("{app}\\") || installed_.contains(folded) || folders_.contains(folded)) return;
    const std::string name = folded.substr(6);
    // Accepts "unins", three digits and ".exe", twelve characters such as "unins000.exe", directly
    // in {app}. The size is tested first, so the digit positions 5 to 7 exist.
    const bool uninstaller = name.size() == 12 && name.starts_with("unins") && name.ends_with(".exe") &&
                             std::all_of(name.begin() + 5, name.begin() + 8, [](char c) { return c >= '0' && c <= '9'; });
    if (!uninstaller)
      Warn(at, key, NotInstalled, "\"" + path + "\" is installed by no [[files]] entry");
  }

  void CheckDeletes(const std::vector<DeleteRecord>& records, const std::vector<EntryPlace>& places) {
    for (size_t i = 0; i < records.size(); ++i) {
      const DeleteRecord& r = records[i];
      CheckVersions(places[i], r.Versions, false);
      CheckPath(places[i], "delete_path", r.DeletePath.Text(), {.rooted = true, .segments = true});
      // Kind 2 is exempt from the test for shared folders. For the others the kind just picks the
      // wording: 1 is files and folders, anything else files.
      if (r.DeleteKind != 2 && NamesSharedFolder(r.DeletePath.Text()))
        Error(places[i], "delete_path", "\"" + r.DeletePath.Text() + "\" would delete the " +
                                            (r.DeleteKind == 1 ? "files and folders" : "files") +
                                            " of a folder that other programs share; name the setup's own files");
    }
  }

  void CheckRuns(const std::vector<RunRecord>& records, const std::vector<EntryPlace>& places) {
    for (size_t i = 0; i < records.size(); ++i) {
      CheckVersions(places[i], records[i].Versions, false);
      CheckPath(places[i], "program", records[i].Program.Text(), {.installed = true});
      CheckText(places[i], "arguments", records[i].Arguments.Text());
      CheckPath(places[i], "start_in", records[i].StartIn.Text(), {});
    }
  }

  Manifest& m_;
  std::vector<std::string>& problems_;
  // Folded full paths, filled by CheckInstalledFiles and read by CheckInstalled; before the first
  // has run, every {app} program except the uninstaller would look missing.
  std::set<std::string> installed_, folders_;
};

}  // namespace

// Adds to `problems` and manifest.Warnings without clearing them, so what the caller has already
// collected stays.
void CheckManifest(Manifest& manifest, std::vector<std::string>& problems) { Checker(manifest, problems).Run(); }

const std::vector<std::string>& WarningNames() {
  static const std::vector<std::string> names = {FixedPath, NotInstalled, SeveralReadmes, NoUninstall, NoDefaultAppDir,
                                                 AdminOnly, OutsideSource};
  return names;
}

bool IsWarningName(std::string_view name) {
  const auto& names = WarningNames();
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Joins the names in the order of WarningNames, as "fixed_path, not_installed, ...", with no
// separator before the first.
std::string WarningNameList() {
  std::string list;
  for (const auto& name : WarningNames()) list += (list.empty() ? "" : ", ") + name;
  return list;
}
