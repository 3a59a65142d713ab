/*
 * Paths derived from ombrel's own place are tried in order, and the first regular file among them
 * is taken unless the caller names a file. CompanionProgram ties this together and turns a failed
 * search into an error that lists the places tried. CheckWindowsGuiProgram is a separate step that
 * reads the content, so a caller needing a Windows program calls it on the path it got.
 */
#include "compiler/companion.h"

#include <fstream>
#include <iterator>

#include "compiler/build.h"
#include "formats/pe/pe_image.h"

namespace fs = std::filesystem;

std::vector<fs::path> CompanionPlaces(const fs::path& ombrelPath, const std::string& buildFolder,
                                      const std::string& fileName) {
  // With no own path there are no candidates, rather than ones relative to the current folder.
  if (ombrelPath.empty()) return {};
  const fs::path folder = ombrelPath.parent_path();
  // Normalizing works on the text alone: /usr/bin/ombrel gives /usr/share/ombrel/setup.exe as its
  // second place.
  return {(folder / fileName).lexically_normal(), (folder / ".." / "share" / "ombrel" / fileName).lexically_normal(),
          (folder / ".." / buildFolder / fileName).lexically_normal(),
          (folder / ".." / ".." / "win32" / buildFolder / fileName).lexically_normal()};
}

void CheckWindowsGuiProgram(const fs::path& file, const std::string& option) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw BuildError(option + ": " + file.string() + " is not a file");
  const std::string image((std::istreambuf_iterator<char>(in)), {});
  const auto headers = PeHeaders::Read(ReaderOf(image), image.size());
  // The subsystem field of the optional header: 2 for a Windows GUI program.
  constexpr uint32_t subsystemField = 68;
  // Without headers this is 0 and goes unused, since the next condition tests headers first.
  const uint64_t at = headers ? headers->OptionalOffset + subsystemField : 0;
  if (!headers || at + 2 > image.size() || (static_cast<uint8_t>(image[at]) | static_cast<uint8_t>(image[at + 1]) << 8) != 2)
    throw BuildError(option + ": " + file.string() + " is not a Windows GUI program");
}

std::optional<fs::path> FirstFileOf(const std::vector<fs::path>& places) {
  for (const auto& place : places) {
    // The error_code form makes a place that cannot be looked at count as no file instead of
    // throwing.
    std::error_code error;
    if (fs::is_regular_file(place, error)) return place;
  }
  return std::nullopt;
}

fs::path CompanionProgram(const fs::path& given, const std::string& option, const std::vector<fs::path>& places,
                          const std::string& missing, const std::string& advice) {
  if (!given.empty()) {
    std::error_code error;
    if (!fs::is_regular_file(given, error)) throw BuildError(option + ": " + given.string() + " is not a file");
    return given;
  }
  if (const auto found = FirstFileOf(places)) return *found;
  std::string looked;
  for (const auto& place : places) looked += "\n  " + place.string();
  if (looked.empty()) looked = " it beside ombrel, whose place is unknown";
  throw BuildError(missing + "; looked for" + looked + "\n" + advice);
}
