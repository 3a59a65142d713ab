/*
 * Builds the resource as nested byte strings, innermost first: each text becomes a node, the texts
 * go into a table, and the table and the translation go under the root beside the fixed version
 * numbers. A node is complete, its length included, before its parent copies it in, so no offsets
 * need patching later.
 */
#include "compiler/version_resource.h"

#include <stdexcept>

#include "compiler/cp1252.h"
#include "compiler/writer/le_bytes.h"

namespace {

constexpr uint16_t German = 0x0407, WesternCodePage = 1252;

void PutU16(std::string& out, uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

void PutUtf16(std::string& out, std::u16string_view text) {
  for (const char16_t c : text) PutU16(out, c);
  PutU16(out, 0);
}

// Sizes 5 to 8 all become 8; a size already on a boundary gains nothing.
void AlignTo32Bits(std::string& out) { out.resize((out.size() + 3) / 4 * 4, '\0'); }

// One node of the tree: length, value length (bytes for binary values, characters for texts),
// type (0 binary, 1 text), key, then the value and the children, each starting on 32 bits.
std::string Node(std::u16string_view key, uint16_t type, uint16_t valueLength, const std::string& value,
                 const std::vector<std::string>& children = {}) {
  // Six bytes are held for the header because the total length is known only at the end. Padding
  // is reckoned from the node's own start, which stays right inside a parent because every child
  // is placed on a multiple of 4. The root's key ends at 6 + 32 = 38 bytes, so its value starts at
  // 40.
  std::string out(6, '\0');
  PutUtf16(out, key);
  AlignTo32Bits(out);
  out += value;
  for (const std::string& child : children) {
    // Padding between children counts in this node's length, not in the child's; none follows the
    // last child.
    AlignTo32Bits(out);
    out += child;
  }
  // The length field has 16 bits and would wrap without this check.
  if (out.size() > 0xFFFF) throw std::length_error("the version resource's texts are too long");
  std::string header;
  PutU16(header, static_cast<uint16_t>(out.size()));
  PutU16(header, valueLength);
  PutU16(header, type);
  return out.replace(0, header.size(), header);
}

std::string FixedInfo(const std::optional<FileVersion>& version) {
  ByteWriter fixed;
  fixed.U32(0xFEEF04BD);  // signature
  fixed.U32(0x00010000);  // structure version 1.0
  // Thirteen 32-bit fields in all, 52 bytes, which the root gives as its value length.
  for (int twice = 0; twice < 2; ++twice) {  // file version, product version
    fixed.U32(version ? version->VersionMS : 0);
    fixed.U32(version ? version->VersionLS : 0);
  }
  fixed.U32(0x3F);  // flags mask
  fixed.U32(0);     // flags
  fixed.U32(4);     // 32-bit Windows
  fixed.U32(1);     // an application
  fixed.U32(0);     // subtype
  fixed.U32(0);     // date
  fixed.U32(0);
  return fixed.Take();
}

}  // namespace

std::string VersionResource(const std::optional<FileVersion>& version,
                            const std::vector<std::pair<std::string, std::string>>& texts) {
  std::vector<std::string> strings;
  for (const auto& [key, value] : texts) {
    const std::u16string text = Cp1252ToUtf16(value);
    std::string bytes;
    PutUtf16(bytes, text);
    // The length counts characters with the terminator: "1.0" gives 4, though it takes 8 bytes. A
    // text too long for the cast makes Node throw, so no cut length gets out.
    strings.push_back(Node(Cp1252ToUtf16(key), 1, static_cast<uint16_t>(text.size() + 1), bytes));
  }
  std::string translation;
  PutU16(translation, German);
  PutU16(translation, WesternCodePage);
  // The key is the Translation pair in hex, 0407 and 04E4 (1252); change both together.
  const std::string table = Node(u"040704E4", 1, 0, "", strings);
  const std::string fixed = FixedInfo(version);
  return Node(u"VS_VERSION_INFO", 0, static_cast<uint16_t>(fixed.size()), fixed,
              {Node(u"StringFileInfo", 1, 0, "", {table}),
               Node(u"VarFileInfo", 1, 0, "", {Node(u"Translation", 0, 4, translation)})});
}
