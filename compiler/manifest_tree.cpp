/*
 * Turns a manifest's text into one TOML table whose keys can then be read. LoadManifestTree has
 * TreeLoader parse the top file and, recursively, the files it includes; it then gathers the
 * define values and has DefineExpander put them into the merged table. Includes come first so that
 * [defines] and ${name} work across files. Loader and expander add to one list of problems, which
 * is thrown as a whole at the end; only a top file that cannot be parsed ends the load at once.
 */
#include "compiler/manifest_tree.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "compiler/suggest.h"
#include "compiler/text_position.h"
#include "compiler/toml_guard.h"

namespace fs = std::filesystem;

namespace {

// Deeper than any sensible layering of manifests; a cycle is reported before this.
constexpr int MaxIncludeDepth = 16;

// Reads files depth first. open_ holds the chain from the top file down to the one being read, and
// the cycle check relies on its being pushed and popped around each nested Load.
class TreeLoader {
public:
  TreeLoader(ManifestSources& sources, std::vector<std::string>& problems, const std::string& top)
      : sources_(sources), problems_(problems), open_{top} {}

  // The table of one file with the files it includes merged beneath it.
  toml::table Load(std::string_view bytes, const std::string& name, const fs::path& baseDir, int depth) {
    if (auto problem = Utf16Problem(bytes)) throw ManifestError(name + ": " + *problem);
    std::string text(bytes);
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    sources_[name] = {text, baseDir};
    // TOML is UTF-8; any other byte (a Latin-1 "é") is an encoding to change, not a character to find.
    if (auto problem = FindUtf8Problem(text)) throw ManifestError(name + ":" + problem->Place() + ": " + problem->What);
    CheckTomlCharacters(text, name);
    toml::table root;
    try {
      root = toml::parse(text, std::string_view(name));
    } catch (const toml::parse_error& error) {
      std::string description(error.description());
      // "{pf}\Quote" and "{app}\bin" in double quotes: TOML takes the backslash for an escape.
      if (description.find("escape sequence") != std::string::npos)
        description += "; in double quotes a backslash starts an escape: write Windows paths in single quotes, which "
                       "take it as written ('{app}\\bin'), or double it (\"{app}\\\\bin\")";
      throw ManifestError(PlaceText(name, error.source()) + ": " + description);
    } catch (const TomlParserFault& fault) {
      throw ManifestError(name + ": the TOML parser cannot read this text (" + fault.what() + ")");
    }
    const toml::node* include = root.get("include");
    if (!include) return root;

    std::vector<const toml::node*> names;
    if (const auto* list = include->as_array())
      for (const auto& item : *list) names.push_back(&item);
    else
      names.push_back(include);
    // Collects the includes in list order, a later file laid over an earlier one: when 'a' sets x
    // = 1 and 'b' sets x = 2, include = ['a', 'b'] gives 2, unless this file sets x itself.
    toml::table merged;
    for (const toml::node* item : names) {
      const auto* file = item->as_string();
      const std::string at = PlaceText(name, item->source()) + ": include: ";
      if (!file) {
        problems_.push_back(at + "expected the name of a manifest file, or a list of them");
        continue;
      }
      const fs::path path = baseDir / file->get();
      // path is what gets opened, includedName what messages and open_ show. It is normalised so
      // that one file reached by different routes compares equal: 'sub/a.toml' including
      // '../b.toml' gives 'b.toml'.
      const std::string includedName = (fs::path(name).parent_path() / file->get()).lexically_normal().generic_string();
      // Looks only at files still being read, so two files may both include a third; it is then
      // read and merged once for each.
      if (const auto cycle = std::find(open_.begin(), open_.end(), includedName);
          depth >= MaxIncludeDepth || cycle != open_.end()) {
        std::string chain;
        for (auto file = cycle; file != open_.end(); ++file) chain += *file + " includes ";
        problems_.push_back(at + "a cycle of includes: " + chain + includedName);
        continue;
      }
      std::error_code error;
      std::ifstream in;
      // A folder is not even tried: some systems let a stream open one, and it would pass for an
      // empty manifest.
      if (fs::is_regular_file(path, error)) in.open(path, std::ios::binary);
      if (!in.is_open()) {
        const std::string why = !fs::exists(path, error)   ? "no such file"
                                : fs::is_directory(path, error) ? "it is a folder, not a file"
                                                                : std::strerror(errno);
        problems_.push_back(at + "cannot read " + path.string() + ": " + why);
        continue;
      }
      std::stringstream content;
      content << in.rdbuf();
      open_.push_back(includedName);
      // Load throws before Overlay starts, so a file that fails leaves merged as it was. Its
      // problems join the others and the loop goes on, so that one run reports the mistakes of
      // several files.
      try {
        Overlay(merged, Load(content.str(), includedName, path.parent_path(), depth + 1));
      } catch (const ManifestError& error) {
        problems_.insert(problems_.end(), error.Problems().begin(), error.Problems().end());
      }
      open_.pop_back();
    }
    // Waits until the loop is done, since names points into root, but precedes Overlay, which
    // would carry the key into the result.
    root.erase("include");
    Overlay(merged, std::move(root));
    return merged;
  }

private:
  // Lays over onto base: keys of over win, tables merge key by key, and the entries of a list of
  // tables ([[files]], ...) follow those of base.
  static void Overlay(toml::table& base, toml::table&& over) {
    for (auto&& [key, value] : over) {
      toml::node* existing = base.get(key.str());
      if (existing && existing->is_table() && value.is_table()) {
        Overlay(*existing->as_table(), std::move(*value.as_table()));
      } else if (existing && existing->is_array_of_tables() && value.is_array_of_tables()) {
        // Only two arrays of tables are joined. To toml++ an empty array is not one, so `files =
        // []` in the including file replaces the entries beneath it, as a plain list replaces a
        // plain list.
        for (auto& entry : *value.as_array()) existing->as_array()->push_back(std::move(*entry.as_table()));
      } else {
        value.visit([&, &key = key](auto&& v) { base.insert_or_assign(key, std::move(v)); });
      }
    }
  }

  ManifestSources& sources_;
  std::vector<std::string>& problems_;
  std::vector<std::string> open_;  // the files being read, each included by the one before it
};

// Replaces ${name} in every string below node; "$${" stands for "${".
class DefineExpander {
public:
  DefineExpander(ManifestDefines values, std::vector<std::string>& problems)
      : values_(std::move(values)), problems_(problems) {
    for (const auto& [name, value] : values_) names_.push_back(name);
  }

  // Changes strings in place and leaves keys alone, so a ${name} in a key stays as written.
  void Expand(toml::node& node, const std::string& file) {
    if (auto* table = node.as_table()) {
      for (auto&& [key, value] : *table) Expand(value, file);
    } else if (auto* array = node.as_array()) {
      for (auto& item : *array) Expand(item, file);
    } else if (auto* text = node.as_string()) {
      text->get() = ExpandText(text->get(), PlaceText(file, node.source()));
    }
  }

  const std::set<std::string>& Used() const { return used_; }
  const std::vector<std::string>& Written() const { return written_; }  // every ${name} met

private:
  std::string ExpandText(const std::string& text, const std::string& place) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
      // Takes the three characters whole; otherwise the first $ would be copied and the "${" after
      // it read as a reference. With v = "1.2", "$${v} is ${v}" becomes "${v} is 1.2".
      if (text.compare(i, 3, "$${") == 0) {
        out += "${";
        i += 2;
        continue;
      }
      if (text.compare(i, 2, "${") != 0) {
        out += text[i];
        continue;
      }
      const size_t close = text.find('}', i + 2);
      if (close == std::string::npos) {
        problems_.push_back(place + ": \"${\" without \"}\"; write $${ for the text ${");
        return text;
      }
      const std::string name = text.substr(i + 2, close - i - 2);
      written_.push_back(name);
      const auto value = values_.find(name);
      if (value == values_.end()) {
        problems_.push_back(place + ": ${" + name + "} is not defined in [defines] nor by -D " + name + "=..." +
                            DidYouMean(name, names_));
        return text;
      }
      used_.insert(name);
      // The value is not scanned again, so a "${" inside it stays as text.
      out += value->second;
      i = close;
    }
    return out;
  }

  ManifestDefines values_;
  std::vector<std::string> names_;
  std::vector<std::string>& problems_;
  std::set<std::string> used_;
  std::vector<std::string> written_;
};

}  // namespace

std::string PlaceText(const std::string& fallbackFile, const toml::source_region& region) {
  const std::string& file = region.path ? *region.path : fallbackFile;
  return file + ":" + std::to_string(region.begin.line) + ":" + std::to_string(region.begin.column);
}

ManifestTree LoadManifestTree(std::string_view text, const std::string& displayName, const fs::path& baseDir,
                              const ManifestDefines& defines) {
  ManifestTree tree;
  std::vector<std::string> problems;
  tree.Root = TreeLoader(tree.Sources, problems, displayName).Load(text, displayName, baseDir, 0);

  // [defines] gives the values that the command line does not.
  ManifestDefines values = defines;
  if (const toml::node* node = tree.Root.get("defines")) {
    if (const auto* table = node->as_table()) {
      for (const auto& [key, value] : *table) {
        // emplace leaves an existing entry alone, which gives -D precedence. The table is already
        // merged, so a define of an included file yields to the same one in the file that includes
        // it.
        if (const auto* string = value.as_string()) values.emplace(std::string(key.str()), string->get());
        else problems.push_back(PlaceText(displayName, value.source()) + ": defines." + std::string(key.str()) +
                                ": expected a string");
      }
    } else {
      problems.push_back(PlaceText(displayName, node->source()) + ": defines: expected a table [defines]");
    }
    // Removed before the expansion, so a ${name} inside a define's own value is not replaced.
    tree.Root.erase("defines");
  }
  DefineExpander expander(values, problems);
  expander.Expand(tree.Root, displayName);
  // Goes over defines, not values: an unused entry of [defines] gives no warning. With -D
  // Verison=2 and a ${Version} that [defines] supplies, Written() lets the hint look among the
  // names in use.
  for (const auto& [name, value] : defines)
    if (!expander.Used().contains(name))
      tree.Warnings.push_back("-D " + name + "=" + value + ": warning: the manifest never uses ${" + name + "}" +
                              DidYouMean(name, expander.Written()));
  if (!problems.empty()) throw ManifestError(problems);
  return tree;
}
