/*
 * The level is found by a small text scan of the manifest, not by an XML parser, and reading and
 * changing it share that scan. For a program image, the manifest is first located through the PE
 * headers and its resource. A change keeps the manifest's length, so nothing else in the image has
 * to move.
 */
#include "compiler/execution_level.h"

#include "compiler/build.h"
#include "formats/pe/pe_image.h"

namespace {

constexpr std::string_view Element = "requestedExecutionLevel";

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Where the value of the element's level attribute lies, between its quotes.
struct ValuePlace {
  // Offsets into the whole manifest; end is the index of the closing quote.
  size_t begin = 0, end = 0;
};

std::optional<ValuePlace> FindLevelValue(std::string_view manifest) {
  for (size_t at = manifest.find(Element); at != std::string_view::npos; at = manifest.find(Element, at + 1)) {
    // The element's name itself, not the end of a longer one or a closing tag.
    if (at == 0 || manifest[at - 1] != '<' || at + Element.size() >= manifest.size()) continue;
    const char after = manifest[at + Element.size()];
    if (!IsXmlSpace(after) && after != '/' && after != '>') continue;
    const size_t close = manifest.find('>', at);
    // The tag is cut from the manifest's start, not from the element, so positions in it are also
    // positions in the manifest.
    const std::string_view tag = manifest.substr(0, close == std::string_view::npos ? manifest.size() : close);
    for (size_t name = tag.find("level", at + Element.size()); name != std::string_view::npos;
         name = tag.find("level", name + 1)) {
      // A blank must come before the name, so the end of a longer attribute name does not match.
      // The index is valid because the search starts behind the element's name.
      if (!IsXmlSpace(tag[name - 1])) continue;
      size_t p = name + 5;
      while (p < tag.size() && IsXmlSpace(tag[p])) ++p;
      if (p >= tag.size() || tag[p] != '=') continue;
      ++p;
      while (p < tag.size() && IsXmlSpace(tag[p])) ++p;
      if (p >= tag.size() || (tag[p] != '"' && tag[p] != '\'')) continue;
      const size_t end = tag.find(tag[p], p + 1);
      // An unclosed quote ends the whole search, whereas the mismatches above go on to the next
      // candidate.
      if (end == std::string_view::npos) return std::nullopt;
      return ValuePlace{p + 1, end};
    }
  }
  return std::nullopt;
}

// Hands the headers out too, so that a caller can tell an image that is no program from one
// without a manifest.
std::optional<PeResourceData> ManifestResource(std::string_view image, std::optional<PeHeaders>& headers) {
  headers = PeHeaders::Read(ReaderOf(image), image.size());
  if (!headers) return std::nullopt;
  return FindManifestResource(ReaderOf(image), image.size(), *headers);
}

}  // namespace

std::optional<std::string> ExecutionLevelOf(std::string_view manifest) {
  const auto value = FindLevelValue(manifest);
  if (!value) return std::nullopt;
  return std::string(manifest.substr(value->begin, value->end - value->begin));
}

std::optional<std::string> WithExecutionLevel(std::string_view manifest, std::string_view level) {
  const auto value = FindLevelValue(manifest);
  if (!value || level.size() > value->end - value->begin) return std::nullopt;
  std::string changed(manifest.substr(0, value->begin));
  changed += level;
  changed += manifest[value->end];  // the closing quote
  // The blanks go behind the closing quote, not into the value: asInvoker (9 characters) in place
  // of requireAdministrator (20) leaves 11.
  changed.append(value->end - value->begin - level.size(), ' ');
  changed += manifest.substr(value->end + 1);
  return changed;
}

std::optional<std::string> ProgramExecutionLevel(std::string_view image) {
  std::optional<PeHeaders> headers;
  const auto resource = ManifestResource(image, headers);
  if (!resource) return std::nullopt;
  return ExecutionLevelOf(image.substr(resource->DataOffset, resource->Size));
}

void SetProgramExecutionLevel(std::string& image, std::string_view level) {
  std::optional<PeHeaders> headers;
  const auto resource = ManifestResource(image, headers);
  if (!headers) throw BuildError("not a Windows program");
  const std::string_view manifest = resource ? std::string_view(image).substr(resource->DataOffset, resource->Size) : "";
  const auto current = ExecutionLevelOf(manifest);
  if (!current) throw BuildError("the program has no manifest that names the rights it asks for");
  // Comes before the signature test, so a signed program that already has the level is accepted
  // unchanged.
  if (*current == level) return;
  if (SignedContentEnd(ReaderOf(image), image.size(), *headers) != image.size())
    throw BuildError("the program is signed, and changing the rights it asks for would break the signature");
  const auto changed = WithExecutionLevel(manifest, level);
  if (!changed) throw BuildError("the program's manifest has no room for the level " + std::string(level));
  // The new text is a string of its own, since manifest is a view into the image being
  // overwritten. Equal length keeps the resource's recorded size and all later offsets valid.
  image.replace(resource->DataOffset, resource->Size, *changed);
}
