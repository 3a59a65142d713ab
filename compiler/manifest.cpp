/*
 * Turns the TOML tree of a manifest into a Manifest of checked records. ReadManifest loads the
 * file, ParseManifest builds the tree, and ManifestReader goes through the sections in a fixed
 * order, handing each table or list entry to a TableReader. The TableReader converts values and
 * remembers which keys were asked for, so that its Finish can refuse the rest. Faults are thrown
 * as ManifestError, caught by Guard or Collect and gathered in one shared list, so reading goes on
 * past them. At the end a non-empty list is thrown as a single error, sorted by place. The [setup]
 * table must be read first, since later entries take defaults from it.
 */
#include "compiler/manifest.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "compiler/cp1252.h"
#include "compiler/disk_size.h"
#include "compiler/field_names.h"
#include "compiler/file_time.h"
#include "compiler/manifest_checks.h"
#include "compiler/manifest_tree.h"
#include "compiler/manifest_values.h"
#include "compiler/piece_deflate.h"
#include "compiler/source_glob.h"
#include "compiler/suggest.h"
#include "compiler/text_position.h"
#include "compiler/toml.h"

namespace fs = std::filesystem;

namespace {

// The sections that take a key, as the author writes them: "[output]", "[[dirs]] or [[files]]".
using KeyHomes = std::map<std::string, std::string, std::less<>>;

// "file:line:column: " at the start of a message: the file, line and column; nothing without.
std::optional<std::tuple<std::string, long, long>> PlaceOf(const std::string& message) {
  for (size_t colon = message.find(':'); colon != std::string::npos; colon = message.find(':', colon + 1)) {
    char* end = nullptr;
    const long line = std::strtol(message.c_str() + colon + 1, &end, 10);
    if (end == message.c_str() + colon + 1 || *end != ':') continue;
    const char* columnStart = end + 1;
    const long column = std::strtol(columnStart, &end, 10);
    // end[1] may be read because end[0] is a colon, so at least the terminating zero comes after
    // it. The blank is required too, which keeps text such as "a:1:2:3" from passing as a place.
    if (end != columnStart && end[0] == ':' && end[1] == ' ') return std::tuple{message.substr(0, colon), line, column};
  }
  return std::nullopt;
}

}  // namespace

// Sorts by file, line and column and drops messages of equal text, so a fault noted twice is shown
// once.
std::vector<std::string> SortedByPlace(std::vector<std::string> messages) {
  // Files in the order they first appear; messages without a place first, as they came.
  std::map<std::string, size_t> fileOrder;
  // File rank, line, column and index in messages. The index comes last, so messages of the same
  // place keep the order they came in.
  std::vector<std::tuple<size_t, long, long, size_t>> keys;
  for (size_t i = 0; i < messages.size(); ++i) {
    const auto place = PlaceOf(messages[i]);
    if (!place) {
      // Ranks of files start at 1, so 0 puts messages without a place in front.
      keys.emplace_back(0, 0, 0, i);
      continue;
    }
    // emplace leaves the rank of a known file alone. The new rank is worked out before the
    // insertion, so the first file gets 0 + 1 = 1 and the second 2.
    const size_t file = fileOrder.emplace(std::get<0>(*place), fileOrder.size() + 1).first->second;
    keys.emplace_back(file, std::get<1>(*place), std::get<2>(*place), i);
  }
  std::sort(keys.begin(), keys.end());
  std::vector<std::string> sorted;
  std::set<std::string> seen;
  // Each index occurs once in keys, and the set keeps a copy of the text before the message is
  // moved out, so no moved-from string is read.
  for (const auto& key : keys)
    if (seen.insert(messages[std::get<3>(key)]).second) sorted.push_back(std::move(messages[std::get<3>(key)]));
  return sorted;
}

namespace {

// The bytes of a file, or why they cannot be read ("No such file or directory").
std::optional<std::string> ReadWholeFile(const fs::path& path, std::string& bytes) {
  std::error_code error;
  // On some systems a folder can be opened as a stream and fails only when read, so it is told
  // apart before opening.
  if (fs::is_directory(path, error)) return "it is a folder, not a file";
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::strerror(errno);
  std::stringstream content;
  // With an empty file nothing is inserted, which marks content as failed but not in. Such a file
  // therefore counts as read, with empty bytes, and the callers decide whether that is acceptable.
  content << in.rdbuf();
  if (in.bad()) return std::strerror(errno);
  bytes = content.str();
  return std::nullopt;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += (text.empty() ? "" : "\n") + line;
  return text;
}


// One TOML table of the manifest. Every key read is marked; Finish refuses the others. Values are
// checked against the field they fill; problems name the place and the key.
class TableReader {
public:
  // Problems of single values go to problems, and reading goes on with the next key.
  TableReader(const toml::table& table, std::string file, std::string path, const ManifestSources& sources,
              std::vector<std::string>& problems)
      : table_(table), file_(std::move(file)), path_(std::move(path)), sources_(sources), problems_(problems) {}

  // Runs read; a problem it raises is noted, and the value stays as it was.
  template <typename Read>
  bool Guard(Read read) {
    // Only ManifestError is caught; other exceptions pass through. One error can carry several
    // problems, as the one from Finish does, so the whole list is appended. The result tells the
    // caller whether read ran to its end.
    try {
      read();
      return true;
    } catch (const ManifestError& error) {
      problems_.insert(problems_.end(), error.Problems().begin(), error.Problems().end());
      return false;
    }
  }

  // Throws, so a caller must stand inside Guard or Collect for reading to go on. The place comes
  // first in the message because SortedByPlace takes it from there.
  [[noreturn]] void Fail(const toml::node& at, std::string_view key, const std::string& problem) const {
    throw ManifestError(PlaceText(file_, at.source()) + ": " + Qualified(key) + ": " + problem);
  }
  [[noreturn]] void FailHere(const std::string& problem) const { throw ManifestError(HereText(problem)); }
  // Notes a problem of the entry as a whole and goes on reading its other keys.
  void NoteHere(const std::string& problem) { problems_.push_back(HereText(problem)); }
  std::string HereText(const std::string& problem) const {
    return PlaceText(file_, table_.source()) + ": " + (path_.empty() ? "" : path_ + ": ") + problem;
  }

  // A required key is missing or wrong: the entry is not used, but its other keys are still read.
  bool Incomplete() const { return incomplete_; }
  // Holds the keys that were asked for, whether the table has them or not. LearnKeyHomes relies on
  // that, since it reads empty tables.
  const std::set<std::string>& UsedKeys() const { return used_; }
  // The sections that take each key, for "it belongs in [output]".
  void SetKeyHomes(const KeyHomes* homes) { homes_ = homes; }

  std::string Place() const { return PlaceText(file_, table_.source()); }
  // Marks the key as used, as Node does. It is true also for a value of the wrong type, which lets
  // callers tell a wrong key, already noted, from a missing one.
  bool Has(std::string_view key) { return Node(key) != nullptr; }

  // The key is marked before the lookup, so a key that is absent here still counts as known in
  // Finish and can be suggested for a misspelt one. Only keys that are present get a place.
  const toml::node* Node(std::string_view key) {
    used_.insert(std::string(key));
    const toml::node* node = table_.get(key);
    if (node) keyPlaces_[std::string(key)] = PlaceText(file_, node->source());
    return node;
  }

  // The folder that relative paths of this node start in: that of the file it was written in.
  fs::path BaseDirOf(const toml::node& node, const fs::path& fallback) const {
    // The source path of a node is a pointer that can be null, so it is tested before it is
    // followed. A file that is not in sources_ gives the fallback folder.
    const auto source = node.source().path ? sources_.find(*node.source().path) : sources_.end();
    return source != sources_.end() ? source->second.BaseDir : fallback;
  }

  // Where the entry and the keys read so far stand, with the warnings its `allow` list silences.
  EntryPlace Where() {
    // The key places are copied at this moment. Keys read later are not in the result, so call
    // this after the keys whose places later checks should name.
    EntryPlace place{path_, Place(), keyPlaces_, {}};
    const toml::node* allow = Node("allow");
    if (!allow) return place;
    const auto* list = allow->as_array();
    if (!list) Guard([&] { Fail(*allow, "allow", "expected a list of warning names, such as [\"not_installed\"]"); });
    for (const auto& item : list ? *list : toml::array()) {
      const auto* name = item.as_string();
      // A wrong name is noted on its own, and the other names of the list still count.
      if (name && IsWarningName(name->get())) place.Allowed.push_back(name->get());
      else Guard([&] {
        Fail(item, "allow", (name ? "\"" + name->get() + "\" is no warning's name" + DidYouMean(name->get(), WarningNames())
                                  : std::string("expected a warning's name")) +
                                " (warnings: " + WarningNameList() + ")");
      });
    }
    return place;
  }

  // A text field of the setup data: UTF-8 in the manifest, code page 1252 in the record.
  std::optional<std::string> Text(std::string_view key) {
    // An empty result means either that the key is missing or that its value was wrong and has
    // been noted. Callers that must tell the two apart ask Has.
    const toml::node* node = Node(key);
    if (!node) return std::nullopt;
    std::optional<std::string> text;
    Guard([&] {
      const auto* value = node->as_string();
      if (!value) Fail(*node, key, "expected a string");
      text = ToCp1252(*node, key, value->get());
    });
    return text;
  }

  // Empty when the key is missing or wrong: that is noted, and the entry marked incomplete.
  std::string Required(std::string_view key) {
    // A wrong value was already noted by Text, so only a missing key gets a message here. Without
    // that test a mistyped value would be reported a second time as missing.
    auto text = Text(key);
    if (text) return std::move(*text);
    incomplete_ = true;
    if (!Has(key)) NoteHere(std::string(key) + " is missing");
    return {};
  }

  void Text(std::string_view key, SetupString& into) {
    // A missing or wrong key leaves the field as it was, so a default set beforehand survives.
    if (auto text = Text(key)) into = std::move(*text);
  }

  std::string ToCp1252(const toml::node& node, std::string_view key, const std::string& utf8) const {
    // Tries the conversion first and looks for the offending character only when it fails. Throws
    // through Fail, so it has to run inside a Guard or Collect.
    auto text = Utf8ToCp1252(utf8);
    if (!text) {
      // The character's own place in the file, when it is written there as it is (not escaped).
      const auto& region = node.source();
      const auto source = region.path ? sources_.find(*region.path) : sources_.end();
      if (source != sources_.end())
        if (auto problem = FindCp1252Problem(source->second.Text, region.begin.line, region.begin.column,
                                             region.end.line, region.end.column))
          throw ManifestError(*region.path + ":" + problem->Place() + ": " + Qualified(key) + ": holds " + problem->What);
      // Reached when the source text shows no such character in the value's region, for example
      // because it was written as an escape. The message then names the place of the value.
      const auto problem = FindCp1252Problem(utf8);
      Fail(node, key, "holds " + (problem ? problem->What : std::string("a character that code page 1252 cannot represent")));
    }
    if (text->find('\0') != std::string::npos) Fail(node, key, "holds a 0 character, which would end the text there");
    // Leaves 64 bytes of room below the largest signed 32-bit number: the longest text accepted is
    // 2147483647 - 64 = 2147483583 bytes.
    if (text->size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()) - 64)
      Fail(node, key, "is too long for a text field");
    return std::move(*text);
  }

  // Both bounds are allowed values. A number outside them is noted and gives an empty result, so
  // it is not clamped.
  std::optional<int64_t> Integer(std::string_view key, int64_t min, int64_t max) {
    const toml::node* node = Node(key);
    if (!node) return std::nullopt;
    std::optional<int64_t> result;
    Guard([&] {
      const auto* value = node->as_integer();
      if (!value) Fail(*node, key, "expected an integer");
      if (value->get() < min || value->get() > max)
        Fail(*node, key, std::to_string(value->get()) + " is outside " + std::to_string(min) + " to " + std::to_string(max));
      result = value->get();
    });
    return result;
  }

  // A size in bytes: a number, or text with a unit or a floppy's label (ParseDiskSize).
  std::optional<int64_t> Size(std::string_view key, int64_t min, int64_t max) {
    // A missing key and a plain integer go through Integer; the rest is for text. The bounds are
    // compared as unsigned numbers further down, so min must not be negative.
    const toml::node* node = Node(key);
    if (!node || node->as_integer()) return Integer(key, min, max);
    std::optional<int64_t> result;
    Guard([&] {
      const auto* text = node->as_string();
      if (!text) Fail(*node, key, "expected a number of bytes or a size such as \"650MB\"");
      uint64_t bytes = 0;
      // ParseDiskSize reports its faults as ValueProblem, which Guard does not catch. It is turned
      // into a ManifestError here, which also adds the place and the key.
      try {
        bytes = ParseDiskSize(text->get());
      } catch (const ValueProblem& problem) {
        Fail(*node, key, problem.what());
      }
      // "2GB" is one byte more than a slice can hold; it means the largest.
      if (bytes == static_cast<uint64_t>(max) + 1) bytes = static_cast<uint64_t>(max);
      if (bytes < static_cast<uint64_t>(min) || bytes > static_cast<uint64_t>(max))
        Fail(*node, key, std::to_string(bytes) + " bytes is outside " + std::to_string(min) + " to " + std::to_string(max));
      result = static_cast<int64_t>(bytes);
    });
    return result;
  }


  bool Bool(std::string_view key, bool fallback) {
    const toml::node* node = Node(key);
    if (!node) return fallback;
    const auto* value = node->as_boolean();
    // A wrong type is noted and then treated like a missing key, so the fallback is returned in
    // both cases.
    if (!value) Guard([&] { Fail(*node, key, "expected true or false"); });
    return value ? value->get() : fallback;
  }

  void Flags(const FlagNames& flags, uint8_t& into) {
    // The present state of each bit is the fallback, so the caller sets its defaults in into first
    // and a key changes only its own bit. With into at 0x05, a false key for bit 0x04 leaves 0x01,
    // and a missing key leaves 0x05.
    for (const auto& [key, bit] : flags) {
      if (Bool(key, (into & bit) != 0)) into |= bit;
      else into &= static_cast<uint8_t>(~bit);
    }
  }

  // A name out of a fixed list, giving its index.
  std::optional<uint8_t> Choice(std::string_view key, const std::vector<std::string_view>& names) {
    const toml::node* node = Node(key);
    if (!node) return std::nullopt;
    const auto* value = node->as_string();
    std::string list;
    // The index found is what several callers store in a record, so the order of names is part of
    // the data format and a list may hold at most 256 names. The text for the error message grows
    // along the way and is complete only when no name matched.
    for (size_t i = 0; i < names.size(); ++i) {
      if (value && value->get() == names[i]) return static_cast<uint8_t>(i);
      list += (i ? ", " : "") + std::string(names[i]);
    }
    Guard([&] { Fail(*node, key, "expected one of " + list); });
    return std::nullopt;
  }

  // { win = "4.0", nt = "3.51" }: the two platform words of a version pair.
  void Versions(std::string_view key, uint32_t& into) {
    const toml::node* node = Node(key);
    if (!node) return;
    const auto* table = node->as_table();
    // One Guard covers the whole pair, and into is written last. A missing half, a bad version or
    // an unknown key in the pair therefore leaves the old value in place.
    Guard([&] {
      if (!table) Fail(*node, key, "expected a table such as { win = \"4.0\", nt = \"4.0\" }");
      TableReader pair(*table, file_, Qualified(key), sources_, problems_);
      const uint16_t win = pair.Version("win");
      const uint16_t nt = pair.Version("nt");
      pair.Finish();
      // NT goes in the high word and Windows in the low one. With win = "4.0" (0x0400) and nt =
      // "3.51" (0x0333) the result is 0x03330400. The cast comes before the shift, so that the
      // shift works on 32 unsigned bits.
      into = static_cast<uint32_t>(nt) << 16 | win;
    });
  }

  void VersionRange(WinVersionRange& into) {
    // Each end is independent: the one that is not given keeps what the caller put in the range.
    Versions("min_win_version", into.MinWinVersion);
    Versions("below_win_version", into.BelowWinVersion);
  }

  // A file named relative to the manifest, read whole (texts).
  std::optional<std::string> TextFile(std::string_view key, const fs::path& baseDir) {
    const toml::node* node = Node(key);
    if (!node) return std::nullopt;
    std::optional<std::string> text;
    Guard([&] { text = ReadTextFile(*node, key, baseDir); });
    return text;
  }

  std::string ReadTextFile(const toml::node& at, std::string_view key, const fs::path& baseDir) {
    const toml::node* node = &at;
    const auto* name = node->as_string();
    if (!name) Fail(*node, key, "expected a file name");
    // An absolute file name replaces the base folder, as the path operator / does; a relative one
    // is looked up below it.
    const fs::path path = BaseDirOf(*node, baseDir) / name->get();
    std::string utf8;
    if (auto problem = ReadWholeFile(path, utf8)) Fail(*node, key, "cannot read " + path.string() + ": " + *problem);
    // An empty text shows no page: surely not what naming the file meant.
    if (utf8.empty()) Fail(*node, key, path.string() + " is empty, so its page would not show; fill it, or leave the key out");
    // Comes before the code page check, so that a file in UTF-16 is reported as such and not by
    // the first odd character in it.
    if (auto problem = Utf16Problem(utf8)) Fail(*node, key, name->get() + " is " + *problem);
    // The byte order mark has to go before the next check, since code page 1252 has no such
    // character.
    if (utf8.starts_with("\xEF\xBB\xBF")) utf8.erase(0, 3);
    if (auto problem = FindCp1252Problem(utf8)) Fail(*node, key, name->get() + ":" + problem->Place() + ": " + problem->What);
    // Edit controls break lines only at CR LF.
    std::string crlf;
    // Adds a CR only where an LF has none before it, so "a\nb\r\nc" becomes "a\r\nb\r\nc". Line
    // ends that are already right are not doubled, and a CR standing alone is kept.
    for (size_t i = 0; i < utf8.size(); ++i) {
      if (utf8[i] == '\n' && (i == 0 || utf8[i - 1] != '\r')) crlf += '\r';
      crlf += utf8[i];
    }
    auto text = Utf8ToCp1252(crlf);
    if (!text) Fail(*node, key, name->get() + " is not UTF-8 text in the range of code page 1252");
    return std::move(*text);
  }

  // Refuses every key that was not read, naming the nearest known one. At the top, the tables and
  // lists of tables are sections.
  void Finish() const {
    // Call this only after the readers have asked for all the keys they take, since whatever is
    // not in used_ is refused. All refusals are collected first and thrown together.
    std::vector<std::string> known(used_.begin(), used_.end()), problems;
    for (const auto& [key, node] : table_) {
      const std::string name(key.str());
      if (used_.contains(name)) continue;
      // The place of the key itself is preferred; a line of 0 means the key has none, and the
      // value's place is used.
      const std::string at = PlaceText(file_, key.source().begin.line ? key.source() : node.source()) + ": ";
      if (path_.empty() && (node.is_table() || node.is_array_of_tables())) {
        const bool list = node.is_array_of_tables();
        std::vector<std::string> sections;
        // The known names get the same brackets as the unknown one, so that the two are compared
        // alike: "[[file]]" is held against "[[files]]", not against "files".
        for (const auto& section : known) sections.push_back(list ? "[[" + section + "]]" : "[" + section + "]");
        const std::string written = list ? "[[" + name + "]]" : "[" + name + "]";
        problems.push_back(at + "unknown section " + written + DidYouMean(written, sections));
      } else if (const std::string home = HomeOf(name); !home.empty()) {
        // Names the right section when some other one takes the key: disk_size written in [setup]
        // is answered with "it belongs in [output]". A spelling suggestion would be of no use
        // there.
        problems.push_back(at + Qualified(name) + ": unknown key here; it belongs in " + home);
      } else {
        problems.push_back(at + Qualified(name) + ": unknown key" + DidYouMean(name, known));
      }
    }
    if (!problems.empty()) throw ManifestError(problems);
  }

  std::string HomeOf(const std::string& key) const {
    // Readers that were given no homes, such as the one for a version pair, get an empty answer,
    // and Finish falls back to a spelling suggestion.
    if (!homes_) return "";
    const auto home = homes_->find(key);
    return home != homes_->end() ? home->second : "";
  }

  // Gives names such as "files[2].source" for an entry and the bare key at the top, where the path
  // is empty.
  std::string Qualified(std::string_view key) const { return path_.empty() ? std::string(key) : path_ + "." + std::string(key); }
  const std::string& File() const { return file_; }

private:
  // Throws for each fault and notes none itself, so it relies on the Guard in Versions. The first
  // faulty half ends the reading of the pair.
  uint16_t Version(std::string_view key) {
    const toml::node* node = Node(key);
    if (!node) FailHere("the version pair needs both \"win\" and \"nt\"; \"0\" for not on that platform");
    const auto* text = node->as_string();
    if (!text) Fail(*node, key, "expected a version text such as \"4.0\"");
    try {
      return ParseWinVersion(text->get());
    } catch (const ValueProblem& problem) {
      Fail(*node, key, problem.what());
    }
  }

  // The table, the sources and the problem list are held by reference and must outlive the reader.
  const toml::table& table_;
  std::string file_;
  std::string path_;
  const ManifestSources& sources_;
  std::vector<std::string>& problems_;
  // Grows with each lookup, hits and misses alike. Finish and the suggestions are based on it.
  std::set<std::string> used_;
  std::map<std::string, std::string, std::less<>> keyPlaces_;
  // Set by Required and not cleared again, so one failed required key marks the whole entry.
  bool incomplete_ = false;
  const KeyHomes* homes_ = nullptr;
};

// Holds the state of one reading: the problems found so far and what [setup] passes on to the
// entries.
class ManifestReader {
public:
  ManifestReader(std::string file, fs::path baseDir, const ManifestSources& sources, std::vector<std::string> warnings)
      : file_(std::move(file)), baseDir_(std::move(baseDir)), sources_(sources), warnings_(std::move(warnings)) {}

  // Reads every table, going on after a faulty one so that all problems are reported at once.
  Manifest Read(const toml::table& root) {
    Manifest m;
    m.Warnings = warnings_;
    // The readers below keep a pointer to this map, so it has to live until the last Finish of
    // this function.
    const KeyHomes homes = LearnKeyHomes();
    TableReader top(root, file_, "", sources_, problems_);
    top.SetKeyHomes(&homes);
    for (const auto& section : Sections()) {
      if (section.List) {
        ForEach(top, section.Name, [&](TableReader& t) { section.Read(t, m); }, homes);
        continue;
      }
      const toml::table* table = nullptr;
      // Table throws when the key is not a table or [setup] is missing. The pointer then stays
      // null and the section is skipped, with the fault noted.
      Collect([&] { table = Table(top, section.Name, section.Name == "setup"); });
      if (!table) continue;
      TableReader reader(*table, file_, std::string(section.Name), sources_, problems_);
      reader.SetKeyHomes(&homes);
      Collect([&] { section.Read(reader, m); });
      // Runs in a Collect of its own, so unknown keys are reported even when reading the section
      // was cut short by an error.
      Collect([&] { reader.Finish(); });
    }
    // Has to wait until the loop has asked for every section; before that, valid sections would be
    // refused as unknown.
    Collect([&] { top.Finish(); });
    // Runs even when problems were found, so that its findings are reported together with the
    // reading errors. It may therefore meet a manifest that is only partly filled.
    CheckManifest(m, problems_);
    // The warnings travel with the error, so they are not lost when the manifest is refused.
    if (!problems_.empty()) throw ManifestError(problems_, m.Warnings);
    m.Warnings = SortedByPlace(std::move(m.Warnings));
    return m;
  }

private:
  struct Section {
    // A view of a string literal in Sections, so it stays valid as long as the program runs.
    std::string_view Name;
    bool List;  // [[name]], a list of entries
    std::function<void(TableReader&, Manifest&)> Read;
  };

  // Every table of a manifest and how it is read, [setup] first: the entries' versions default to its own.
  std::vector<Section> Sections() {
    // The readers capture this, so the list must not outlive the ManifestReader that made it. The
    // order matters for the defaults that ReadSetup stores; a section placed before it would get
    // an entry minimum of 0.
    return {
        {"setup", false, [this](TableReader& t, Manifest& m) { ReadSetup(t, m); }},
        {"output", false, [this](TableReader& t, Manifest& m) { ReadOutput(t, m); }},
        {"dirs", true, Into(&EntryLists::Dirs, &EntryPlaces::Dirs, &ManifestReader::ReadDir)},
        {"files", true, [this](TableReader& t, Manifest& m) { ReadFiles(t, m.Files); }},
        {"icons", true, Into(&EntryLists::Icons, &EntryPlaces::Icons, &ManifestReader::ReadIcon)},
        {"ini", true, Into(&EntryLists::IniEntries, &EntryPlaces::IniEntries, &ManifestReader::ReadIni)},
        {"registry", true, Into(&EntryLists::Registry, &EntryPlaces::Registry, &ManifestReader::ReadRegistry)},
        {"install_delete", true, Into(&EntryLists::InstallDeletes, &EntryPlaces::InstallDeletes, &ManifestReader::ReadDelete)},
        {"uninstall_delete", true, Into(&EntryLists::UninstallDeletes, &EntryPlaces::UninstallDeletes, &ManifestReader::ReadDelete)},
        {"run", true, Into(&EntryLists::Runs, &EntryPlaces::Runs, &ManifestReader::ReadRun)},
        {"uninstall_run", true, Into(&EntryLists::UninstallRuns, &EntryPlaces::UninstallRuns, &ManifestReader::ReadRun)},
    };
  }

  // A reader that adds the entry and its place to their lists, unless a required key failed.
  template <typename Record>
  std::function<void(TableReader&, Manifest&)> Into(std::vector<Record> EntryLists::*records,
                                                    std::vector<EntryPlace> EntryPlaces::*places,
                                                    Record (ManifestReader::*read)(TableReader&)) {
    // Record and place are added together, so the same index in both lists means the same entry.
    // Where is called even for an incomplete entry, so that its allow key is marked as read and
    // mistakes in it are noted.
    return [this, records, places, read](TableReader& t, Manifest& m) {
      Record record = (this->*read)(t);
      EntryPlace place = t.Where();
      if (t.Incomplete()) return;
      (m.Entries.*records).push_back(std::move(record));
      (m.Places.*places).push_back(std::move(place));
    };
  }

  // Which sections take each key, learnt by reading an empty table of each kind, so that the
  // answer follows the readers themselves.
  KeyHomes LearnKeyHomes() const {
    // A second reader with its own problem list takes the complaints about the empty tables, which
    // are thrown away with it.
    ManifestReader scratch(file_, baseDir_, sources_, {});
    const toml::table empty;
    Manifest m;
    std::map<std::string, std::vector<std::string>> found;
    for (const auto& section : scratch.Sections()) {
      TableReader t(empty, file_, std::string(section.Name), sources_, scratch.problems_);
      // A section is learnt only from the keys its reader asks for on an empty table. A reader
      // that looks up a key only after finding another one would hide it from this map.
      scratch.Collect([&] { section.Read(t, m); });
      const std::string name(section.Name);
      for (const auto& key : t.UsedKeys()) found[key].push_back(section.List ? "[[" + name + "]]" : "[" + name + "]");
    }
    KeyHomes homes;
    for (const auto& [key, sections] : found) {
      std::string text;
      // Joins the names as a sentence does: two give "[[dirs]] or [[files]]", three give "[setup],
      // [[dirs]] or [[files]]".
      for (size_t i = 0; i < sections.size(); ++i)
        text += (i == 0 ? "" : i + 1 == sections.size() ? " or " : ", ") + sections[i];
      homes.emplace(key, text);
    }
    return homes;
  }

  template <typename Step>
  void Collect(Step step) {
    // Does what TableReader::Guard does, for steps that run outside a reader, and appends to the
    // same list, since the readers hold a reference to it.
    try {
      step();
    } catch (const ManifestError& error) {
      problems_.insert(problems_.end(), error.Problems().begin(), error.Problems().end());
    }
  }

  const toml::table* Table(TableReader& parent, std::string_view key, bool required) {
    // Asking for the section marks it as known at the top, even when it is absent. A null result
    // means an absent optional table; the other faults are thrown.
    const toml::node* node = parent.Node(key);
    if (!node) {
      if (required) parent.FailHere("the table [" + std::string(key) + "] is missing");
      return nullptr;
    }
    if (!node->is_table()) parent.Fail(*node, key, "expected a table [" + std::string(key) + "]");
    return node->as_table();
  }

  template <typename Read>
  void ForEach(TableReader& parent, std::string_view key, Read read, const KeyHomes& homes) {
    const toml::node* node = parent.Node(key);
    if (!node) return;
    const auto* array = node->as_array();
    // Something other than a list is noted once, and the section then counts as having no entries.
    if (!array) return Collect([&] { parent.Fail(*node, key, "expected a list of tables [[" + std::string(key) + "]]"); });
    for (size_t i = 0; i < array->size(); ++i) {
      const auto* table = (*array)[i].as_table();
      if (!table) {
        Collect([&] { parent.Fail((*array)[i], key, "expected a table in the list [[" + std::string(key) + "]]"); });
        continue;
      }
      // Entries are counted from 1 in messages, so the first [[files]] table is "files[1]".
      TableReader reader(*table, file_, std::string(key) + "[" + std::to_string(i + 1) + "]", sources_, problems_);
      reader.SetKeyHomes(&homes);
      // Reading and finishing are collected apart, so a fault in one entry stops neither the
      // search for its unknown keys nor the entries after it.
      Collect([&] { read(reader); });
      Collect([&] { reader.Finish(); });
    }
  }

  void ReadSetup(TableReader& t, Manifest& m) {
    DataHeader& h = m.Header;
    t.Text("app_title", h.AppTitle);
    t.Text("app_title_ver", h.AppTitleVer);
    t.Text("footer_text", h.FooterText);
    t.Text("default_app_dir", h.DefaultAppDir);
    t.Text("default_group", h.DefaultGroup);
    t.Text("uninstall_icon_title", h.UninstallIconTitle);
    // The Has test keeps a title of the wrong type, noted already, from being called missing as
    // well. A title written as "" is not noted here.
    if (h.AppTitle.Empty() && !t.Has("app_title")) t.NoteHere("app_title is missing");
    // Has to follow the reading of both titles, as it takes over the final app_title.
    if (h.AppTitleVer.Empty()) h.AppTitleVer = h.AppTitle;
    // The default goes in first, and VersionRange overwrites just the ends that are given
    // correctly.
    h.Versions.MinWinVersion = 0x03330400;  // Windows 4.0, NT 3.51
    t.VersionRange(h.Versions);
    // Kept for EntryVersions, so an entry without min_win_version gets the minimum of the setup.
    entryMinVersion_ = h.Versions.MinWinVersion;
    h.BackgroundColor = 0x00FF0000;  // blue
    if (const toml::node* node = t.Node("background_color")) {
      const auto* text = node->as_string();
      t.Guard([&] {
        // Fail throws, so the null text is not followed below.
        if (!text) t.Fail(*node, "background_color", "expected \"#RRGGBB\" or a system colour name");
        try {
          h.BackgroundColor = ParseColor(text->get());
        } catch (const ValueProblem& problem) {
          t.Fail(*node, "background_color", problem.what());
        }
      });
    }
    // These two are on unless the manifest turns them off; Flags takes the bits set here as its
    // fallbacks.
    h.Flags = hfWithUninstall | hfUsesAppDir;
    t.Flags(HeaderFlagNames, h.Flags);
    t.Flags(HeaderFlag2Names, h.Flags2);
    // "user": the programs ask for no elevation, and the setup installs for the running user.
    if (const auto privileges = t.Choice("privileges", PrivilegesNames); privileges && *privileges == 1)
      h.Flags2 |= hf2InstallsPerUser;
    if (auto text = t.TextFile("license_file", baseDir_)) m.LicenseText = std::move(*text);
    if (auto text = t.TextFile("info_before_file", baseDir_)) m.InfoBeforeText = std::move(*text);
    if (auto text = t.TextFile("info_after_file", baseDir_)) m.InfoAfterText = std::move(*text);
    // Comes after the other keys so that their places are included. The copy kept in setupPlace_
    // lets FindSources honour an allow list in [setup] for each entry.
    m.Places.Setup = t.Where();
    setupPlace_ = m.Places.Setup;
  }

  void ReadOutput(TableReader& t, Manifest& m) {
    // Offsets in a slice are signed 32-bit numbers.
    constexpr int64_t largest = std::numeric_limits<int32_t>::max();
    if (auto size = t.Size("disk_size", MinimumDiskSize, largest)) {
      m.DiskSize = static_cast<uint32_t>(*size);
      // The node exists here because Size gave a value. Records whether the size was written as
      // text and not as a bare number.
      m.DiskSizeHasUnit = t.Node("disk_size")->is_string();
    }
    // Read after disk_size because it is measured against it; the order in the manifest itself
    // does not matter.
    if (auto reserve = t.Size("first_disk_reserve", 0, largest)) {
      t.Guard([&] {
        const toml::node& node = *t.Node("first_disk_reserve");
        if (m.DiskSize == 0) t.Fail(node, "first_disk_reserve", "needs disk_size");
        // A disk_size accepted above is at least MinimumDiskSize, so the subtraction does not wrap
        // below zero. A reserve that leaves exactly the minimum is allowed.
        if (*reserve > m.DiskSize - MinimumDiskSize)
          t.Fail(node, "first_disk_reserve", "leaves the first disk less than " + std::to_string(MinimumDiskSize) +
                                                 " bytes of its " + std::to_string(m.DiskSize));
        m.FirstDiskReserve = static_cast<uint32_t>(*reserve);
      });
    }
    if (auto level = t.Integer("compression_level", 0, MaxCompressionLevel)) m.CompressionLevel = static_cast<int>(*level);
    if (auto version = t.Text("version")) {
      t.Guard([&] {
        try {
          uint32_t ms, ls;
          // Parsed only to check the text; the two numbers are dropped, and the text itself is
          // stored once it has passed.
          ParseFileVersion(*version, ms, ls);
        } catch (const ValueProblem& problem) {
          t.Fail(*t.Node("version"), "version", problem.what());
        }
        m.Version = std::move(*version);
      });
    }
  }

  WinVersionRange EntryVersions(TableReader& t) const {
    // Starts from the minimum of [setup] and an upper end of 0. The entry's own keys replace
    // either one.
    WinVersionRange range{entryMinVersion_, 0};
    t.VersionRange(range);
    return range;
  }

  // Like the other readers passed to Into, this returns a record even when a required key failed;
  // Into then leaves it out of the manifest.
  DirRecord ReadDir(TableReader& t) {
    DirRecord r;
    r.DirPath = t.Required("dir_path");
    r.Versions = EntryVersions(t);
    t.Flags(DirFlagNames, r.DirFlags);
    return r;
  }

  // Does not go through Into, because one entry can give many files and each ManifestFile carries
  // its own place.
  void ReadFiles(TableReader& t, std::vector<ManifestFile>& files) {
    ManifestFile f;
    f.Place = t.Place();
    FileRecord& r = f.Record;
    t.Text("font_title", r.FontTitle);
    r.Versions = EntryVersions(t);
    if (auto mode = t.Choice("replace_mode", ReplaceModeNames))
      r.ReplaceMode = *mode;
    t.Flags(FileFlagNames, r.FileFlags);
    t.Flags(FileFlag2Names, r.FileFlags2);
    // Each of the three has its own Guard, so a faulty attribute list does not hide a faulty time
    // or version.
    t.Guard([&] { ReadAttributes(t, r.Attributes); });
    t.Guard([&] { ReadFileTime(t, f); });
    t.Guard([&] { ReadVersion(t, f); });

    const toml::node* sourceNode = t.Node("source");
    const auto destPath = t.Text("dest_path");
    const auto destDir = t.Text("dest_dir");
    const bool uninstaller = (r.FileFlags & ffIsUninstaller) != 0;
    // Taken here because FindSources needs the allow list. The source and destination keys were
    // looked up before, so their places are included.
    f.Where = t.Where();
    // Every problem of the entry is noted before its source is looked for.
    bool complete = !(!destPath && t.Has("dest_path")) && !(!destDir && t.Has("dest_dir"));
    // Notes a problem without throwing, so the checks below all run, and remembers that the entry
    // cannot be used.
    const auto note = [&](const std::string& problem) { t.NoteHere(problem), complete = false; };
    if (!sourceNode) note("source is missing");
    if (destPath && destDir) note("give either dest_path or dest_dir, not both");
    // The test of complete keeps a destination of the wrong type from being reported as missing
    // too.
    if (!destPath && !destDir && !uninstaller && complete) note("dest_path or dest_dir is missing");
    std::vector<SourceMatch> matches;
    bool pattern = false;
    // Runs even when the entry is already known to be unusable, so that faults of source and
    // excludes show up in the same run.
    const bool found =
        sourceNode && t.Guard([&] { matches = FindSources(t, *sourceNode, destPath.has_value(), f.Where, pattern); });
    if (!found) {
      // Looked up only to mark it as known: FindSources may not have got as far as excludes, and
      // Finish would then refuse the key. It also lets LearnKeyHomes find it on an empty table.
      t.Node("excludes");
      // The destination is still checked: a wrong source must not hide its mistakes.
      if (complete && (destPath || destDir)) {
        // The entry has no source, but the fault that led here is in the problem list, so Read
        // throws and the half-filled file does not reach a caller.
        f.Record.DestPath = destPath ? *destPath : *destDir;
        files.push_back(std::move(f));
      }
      return;
    }
    if (!complete) return;
    f.FromPattern = pattern;
    const fs::path baseDir = t.BaseDirOf(*sourceNode, baseDir_);

    for (const auto& match : matches) {
      // Each match gets its own copy of the settings of the entry; f stays unchanged for the next
      // one.
      ManifestFile entry = f;
      entry.Source = match.Path;
      std::error_code error;
      entry.SourceSize = fs::file_size(match.Path, error);
      // This throws out of the loop to the Collect in ForEach, so the remaining matches of this
      // entry are skipped while the next entry is still read. The error is tested before the size
      // is used, since a failed file_size gives the largest number.
      if (error) t.Fail(*sourceNode, "source", "cannot read " + match.Path.string());
      if (entry.SourceSize > std::numeric_limits<uint32_t>::max())
        t.Fail(*sourceNode, "source", match.Path.string() + " is larger than 4 GB, more than a file size field holds");
      // With dest_path there is a single match, as FindSources refuses a pattern in that case. An
      // uninstaller entry may have neither destination and keeps its record's path as it is.
      if (destPath) {
        entry.Record.DestPath = *destPath;
      } else if (destDir) {
        // A name may hold a backslash on this system; on Windows it would split into folders.
        for (const auto& part : match.Path.lexically_relative(baseDir))
          if (part.string().find('\\') != std::string::npos)
            t.Fail(*sourceNode, "source", "the name \"" + part.string() + "\" holds a backslash, which Windows takes "
                                          "for a folder separator");
        const auto relative = Utf8ToCp1252(match.Relative);
        if (!relative) t.Fail(*sourceNode, "source", "the name " + match.Relative + " cannot be written in code page 1252");
        std::string dir = *destDir;
        // Adds the separator only when it is lacking. An empty dest_dir gets none, so the name
        // stands alone.
        if (!dir.empty() && dir.back() != '\\') dir += '\\';
        // A brace in a file's name is text, which the installer reads only as "{{".
        std::string name;
        // With dest_dir "{app}" and a file "a{1}.txt" the path becomes "{app}\a{{1}.txt". The
        // brace in dest_dir stays single, because there it starts a constant, and closing braces
        // are not doubled.
        for (const char c : *relative) name += c == '{' ? "{{" : std::string(1, c);
        entry.Record.DestPath = dir + name;
      }
      files.push_back(std::move(entry));
    }
  }

  // The files a source names: one file, or those a folder or pattern finds without its excludes.
  std::vector<SourceMatch> FindSources(TableReader& t, const toml::node& node, bool destPathGiven, const EntryPlace& where,
                                       bool& pattern) {
    if (!node.as_string()) t.Fail(node, "source", "expected a file name or pattern");
    const std::string source = node.as_string()->get();
    const fs::path baseDir = t.BaseDirOf(node, baseDir_);
    // Either the entry or [setup] may allow a source outside the base folder.
    const bool outsideAllowed = where.Allows(OutsideSource) || setupPlace_.Allows(OutsideSource);
    if (auto problem = SourcePlaceProblem(baseDir, source, outsideAllowed)) t.Fail(node, "source", *problem);
    // A folder stands for every file below it, as "folder/**" does. A file that exists under the
    // very name is that file, even when its name holds a wildcard character ("v[1].txt").
    std::error_code statError;
    // The error codes are not looked at: a failed query gives false, and a source that does not
    // exist is reported further down.
    const bool named = fs::is_regular_file(baseDir / source, statError);
    const bool folder = !HasWildcards(source) && fs::is_directory(baseDir / source, statError);
    pattern = folder || (HasWildcards(source) && !named);
    // Read before the files are looked for, so that excludes beside a single file is refused in
    // any case.
    const std::vector<std::string> excludes = Excludes(t, pattern);
    std::vector<SourceMatch> matches;
    if (!pattern) {
      const fs::path path = baseDir / source;
      std::error_code error;
      if (!fs::is_regular_file(path, error)) t.Fail(node, "source", "the file " + path.string() + " does not exist");
      // The relative name is the bare file name, so "bin/app.exe" with a dest_dir lands directly
      // in that folder, without a "bin" below it.
      return {{path, path.filename().string()}};
    }
    // Several files cannot share one path. A pattern is refused here even if it would match just
    // one file.
    if (destPathGiven)
      t.Fail(*t.Node("dest_path"), "dest_path",
             std::string("a ") + (folder ? "folder" : "pattern") + " needs dest_dir, the folder its files go to");
    try {
      matches = ExpandSourcePattern(baseDir, folder ? source + "/**" : source);
    } catch (const SourcePatternError& error) {
      t.Fail(node, "source", error.what());
    }
    // Counted before the excludes are applied, so the two messages below can tell a pattern that
    // finds nothing from excludes that remove everything.
    const size_t found = matches.size();
    std::erase_if(matches, [&](const SourceMatch& match) {
      // Excludes are matched against the relative name, the same text that is appended to
      // dest_dir, and one hit is enough.
      return std::any_of(excludes.begin(), excludes.end(),
                         [&](const std::string& exclude) { return MatchExclude(exclude, match.Relative); });
    });
    if (found == 0) t.Fail(node, "source", "no file matches " + source);
    if (matches.empty()) t.Fail(node, "source", "excludes leave no file of " + source);
    return matches;
  }

  // excludes = ["*.pdb", "docs/**"]: patterns of files a pattern source leaves out (MatchExclude).
  std::vector<std::string> Excludes(TableReader& t, bool pattern) {
    std::vector<std::string> excludes;
    const toml::node* node = t.Node("excludes");
    if (!node) return excludes;
    // Refused by the mere presence of the key, so an empty list beside a single file is an error
    // too.
    if (!pattern) t.Fail(*node, "excludes", "belongs to a source that is a pattern or a folder");
    const auto* list = node->as_array();
    if (!list) t.Fail(*node, "excludes", "expected a list of patterns such as [\"*.pdb\", \"docs/**\"]");
    for (const auto& item : *list) {
      const auto* text = item.as_string();
      // An empty pattern is treated like a wrong type.
      if (!text || text->get().empty()) t.Fail(item, "excludes", "expected a pattern such as \"*.pdb\"");
      excludes.push_back(text->get());
    }
    return excludes;
  }

  void ReadAttributes(TableReader& t, uint32_t& into) {
    const toml::node* node = t.Node("attributes");
    if (!node) return;
    if (const auto* number = node->as_integer()) {
      if (number->get() < 0 || number->get() > std::numeric_limits<uint32_t>::max())
        t.Fail(*node, "attributes", "outside 0 to 4294967295");
      // A number sets the whole value, while the names below add their bits to what is already
      // there.
      into = static_cast<uint32_t>(number->get());
      return;
    }
    const auto* list = node->as_array();
    if (!list) t.Fail(*node, "attributes", "expected a list of names (readonly, hidden, system, archive) or a number");
    for (const auto& item : *list) {
      const auto* name = item.as_string();
      bool found = false;
      // A non-string item leaves name null and matches nothing, so it ends in the same message as
      // an unknown name.
      for (const auto& [attribute, bit] : AttributeNames)
        if (name && name->get() == attribute) into |= bit, found = true;
      if (!found) t.Fail(item, "attributes", "expected readonly, hidden, system or archive");
    }
  }

  void ReadFileTime(TableReader& t, ManifestFile& f) {
    const toml::node* node = t.Node("file_time");
    if (!node) return;
    const auto* value = node->as_date_time();
    // A date without a time, or a time alone, is a different TOML type and gives null here. The
    // null test has to come first, as the offset is read through the pointer.
    if (!value || value->get().offset)
      t.Fail(*node, "file_time", "expected a local date and time without zone, such as 1998-05-04T12:00:00");
    const auto& dt = value->get();
    // Windows counts file times from the start of 1601, so an earlier year has no value.
    if (dt.date.year < 1601) t.Fail(*node, "file_time", "a file time starts in 1601");
    f.FileTimeOverride = WallClockFileTime(dt.date.year, dt.date.month, dt.date.day, dt.time.hour, dt.time.minute,
                                           dt.time.second, dt.time.nanosecond);
  }

  void ReadVersion(TableReader& t, ManifestFile& f) {
    const toml::node* node = t.Node("version");
    if (!node) return;
    // Set for false as well, so that "no version" differs from a key that is not there.
    // ff2HasVersion is set only when a version text was read.
    f.VersionGiven = true;
    if (const auto* flag = node->as_boolean()) {
      if (flag->get()) t.Fail(*node, "version", "expected false (no version) or a version such as \"1.2.0.15\"");
      return;
    }
    const auto* text = node->as_string();
    if (!text) t.Fail(*node, "version", "expected false (no version) or a version such as \"1.2.0.15\"");
    uint32_t ms = 0, ls = 0;
    try {
      ParseFileVersion(text->get(), ms, ls);
    } catch (const ValueProblem& problem) {
      t.Fail(*node, "version", problem.what());
    }
    // The record holds signed fields; the cast keeps the 32 bits as they are.
    f.Record.VersionMS = static_cast<int32_t>(ms);
    f.Record.VersionLS = static_cast<int32_t>(ls);
    f.Record.FileFlags2 |= ff2HasVersion;
  }

  IconRecord ReadIcon(TableReader& t) {
    IconRecord r;
    r.IconPath = t.Required("icon_path");
    r.TargetPath = t.Required("target_path");
    t.Text("arguments", r.Arguments);
    t.Text("start_in", r.StartIn);
    t.Text("icon_file", r.IconFile);
    r.Versions = EntryVersions(t);
    // The full signed range is accepted, negative indexes included.
    if (auto index = t.Integer("icon_index", std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()))
      r.IconIndex = static_cast<int32_t>(*index);
    t.Flags(IconFlagNames, r.IconFlags);
    return r;
  }

  IniRecord ReadIni(TableReader& t) {
    IniRecord r;
    t.Text("ini_file", r.IniFile);
    r.Section = t.Required("section");
    t.Text("key_name", r.KeyName);
    t.Text("value_text", r.ValueText);
    r.Versions = EntryVersions(t);
    // Has to come before Flags, so that giving key_name makes writing the key the default while a
    // flag in the manifest can still change it.
    if (!r.KeyName.Empty()) r.IniFlags = inWriteKey;
    t.Flags(IniFlagNames, r.IniFlags);
    return r;
  }

  RegistryRecord ReadRegistry(TableReader& t) {
    RegistryRecord r;
    // The predefined root keys of Windows are numbered from 0x80000000, so index 2 gives
    // 0x80000002. RootKeyNames must therefore keep that order.
    if (const auto root = t.Choice("root_key", RootKeyNames)) r.RootKey = 0x80000000u + *root;
    else if (!t.Has("root_key")) t.NoteHere("root_key is missing");
    r.SubKey = t.Required("sub_key");
    t.Text("value_name", r.ValueName);
    r.Versions = EntryVersions(t);
    const auto kind = t.Choice("value_kind", ValueKindNames);
    if (kind) r.ValueKind = *kind;
    t.Flags(RegFlagNames, r.RegFlags);
    // Looked up before the early return, so that a wrong value_kind does not make Finish refuse
    // value_data as unknown.
    const toml::node* data = t.Node("value_data");
    if (!kind && t.Has("value_kind")) return r;  // what the data should be is not known
    if (!data) {
      // Only numbers and binary values insist on data; for the other kinds the record keeps its
      // empty value.
      if (r.ValueKind == rvDWord || r.ValueKind == rvBinary) t.NoteHere("value_data is missing");
      return r;
    }
    t.Guard([&] { r.ValueData = ValueData(t, *data, r.ValueKind); });
    return r;
  }

  // Gives the bytes as the record stores them, whatever the kind. Throws on a mismatch, so the
  // caller wraps it in Guard.
  static std::string ValueData(TableReader& t, const toml::node& data, uint8_t kind) {
    switch (kind) {
      case rvString:
      case rvExpandString:
        if (!data.as_string()) t.Fail(data, "value_data", "expected a string");
        return t.ToCp1252(data, "value_data", data.as_string()->get());
      case rvDWord: {
        const auto* number = data.as_integer();
        // Accepts both the signed and the unsigned reading of 32 bits: -1 and 4294967295 both
        // become the bytes FF FF FF FF.
        if (!number || number->get() < std::numeric_limits<int32_t>::min() ||
            number->get() > std::numeric_limits<uint32_t>::max())
          t.Fail(data, "value_data", "expected a 32-bit number");
        const auto value = static_cast<uint32_t>(number->get());
        // Lowest byte first, so 1 is stored as 01 00 00 00.
        return std::string{static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 24)};
      }
      case rvBinary: {
        if (!data.as_string()) t.Fail(data, "value_data", "expected hex digits such as \"01 ff 7a\"");
        std::string bytes;
        try {
          bytes = ParseHexBytes(data.as_string()->get());
        } catch (const ValueProblem& problem) {
          t.Fail(data, "value_data", problem.what());
        }
        // Only the low 8 bits of the stored length count for binary values.
        if (bytes.size() > 255)
          t.Fail(data, "value_data", std::to_string(bytes.size()) + " bytes of binary data; at most 255 fit");
        return bytes;
      }
      default:
        // Fail does not return, so this branch needs no value.
        t.Fail(data, "value_data", "a key without value (value_kind \"none\") has no data");
    }
  }

  // Serves both install_delete and uninstall_delete; the list a record ends up in is chosen in
  // Sections.
  DeleteRecord ReadDelete(TableReader& t) {
    DeleteRecord r;
    r.DeletePath = t.Required("delete_path");
    r.Versions = EntryVersions(t);
    if (auto kind = t.Choice("delete_kind", DeleteKindNames))
      r.DeleteKind = *kind;
    return r;
  }

  // Serves both run and uninstall_run, so a key added here is accepted in both.
  RunRecord ReadRun(TableReader& t) {
    RunRecord r;
    r.Program = t.Required("program");
    t.Text("arguments", r.Arguments);
    t.Text("start_in", r.StartIn);
    r.Versions = EntryVersions(t);
    t.Flags(RunFlagNames, r.RunFlags);
    return r;
  }

  std::string file_;
  fs::path baseDir_;
  // Held by reference; ParseManifest keeps the tree that owns it alive while Read runs.
  const ManifestSources& sources_;
  std::vector<std::string> warnings_;
  // Stays 0 until ReadSetup stores the minimum of the setup.
  uint32_t entryMinVersion_ = 0;
  EntryPlace setupPlace_;  // its `allow` holds for every entry
  // The readers created here write to this list directly, so it has to be the one list that Read
  // finally tests.
  std::vector<std::string> problems_;
};

}  // namespace

// Sorts both lists and passes them on, so what() and the stored problems show the same order.
ManifestError::ManifestError(std::vector<std::string> problems, std::vector<std::string> warnings)
    : ManifestError(SortedByPlace(std::move(problems)), SortedByPlace(std::move(warnings)), 0) {}

// The int only tells this constructor from the sorting one. The base class is initialised first,
// so the joined text is built before problems is moved away.
ManifestError::ManifestError(std::vector<std::string> problems, std::vector<std::string> warnings, int)
    : std::runtime_error(JoinLines(problems)), problems_(std::move(problems)), warnings_(std::move(warnings)) {}

// A key that was not in the manifest has no place of its own, so the place of its table stands in
// for it.
std::string EntryPlace::PlaceOf(std::string_view key) const {
  const auto place = Keys.find(key);
  return place != Keys.end() ? place->second : Table;
}

bool EntryPlace::Allows(std::string_view name) const {
  return std::find(Allowed.begin(), Allowed.end(), name) != Allowed.end();
}

// Builds the same "place: entry.key" start as the messages of TableReader. With an empty key it
// names the entry alone.
std::string EntryPlace::At(std::string_view key) const {
  return PlaceOf(key) + ": " + Name + (key.empty() ? "" : "." + std::string(key));
}

Manifest ParseManifest(std::string_view text, const std::string& displayName, const fs::path& baseDir,
                       const ManifestDefines& defines) {
  ManifestTree tree = LoadManifestTree(text, displayName, baseDir, defines);
  // The reader refers to tree.Sources, so tree has to be a named variable that lives until Read
  // returns. Only the warnings are moved out of it, and the tables stay intact.
  return ManifestReader(displayName, baseDir, tree.Sources, std::move(tree.Warnings)).Read(tree.Root);
}

Manifest ReadManifest(const fs::path& path, const ManifestDefines& defines) {
  std::error_code error;
  // Checked first so that the message can name a manifest to use, where ReadWholeFile would only
  // say that it is a folder.
  if (fs::is_directory(path, error)) {
    // "ombrel build app/": the manifest is most likely in it.
    std::vector<std::string> manifests;
    // If the folder cannot be listed, the iterator starts at its end and the message says that no
    // .toml file is in it.
    for (const auto& entry : fs::directory_iterator(path, error))
      if (entry.path().extension() == ".toml") manifests.push_back((path / entry.path().filename()).string());
    // The order of a directory listing is not defined; sorting makes the suggested file the same
    // each time.
    std::sort(manifests.begin(), manifests.end());
    throw ManifestError(path.string() + " is a folder; name the manifest file" +
                        (manifests.empty() ? std::string(" (no .toml file is in it)") : ", such as " + manifests.front()));
  }
  std::string content;
  if (auto problem = ReadWholeFile(path, content)) throw ManifestError(path.string() + ": cannot read the manifest: " + *problem);
  // A bare name such as "app.toml" has an empty parent path, so "." stands for the current folder
  // as the base of relative names.
  Manifest manifest =
      ParseManifest(content, path.string(), path.parent_path().empty() ? "." : path.parent_path(), defines);
  // Set here because ParseManifest gets only a text and a display name, and leaves Path alone.
  manifest.Path = path;
  return manifest;
}
