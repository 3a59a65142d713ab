#include "compiler/companion.h"

#include "compiler/build.h"

namespace fs = std::filesystem;

std::vector<fs::path> CompanionPlaces(const fs::path& ombrelPath, const std::string& buildFolder,
                                      const std::string& fileName) {
  if (ombrelPath.empty()) return {};
  const fs::path folder = ombrelPath.parent_path();
  return {(folder / fileName).lexically_normal(), (folder / ".." / buildFolder / fileName).lexically_normal(),
          (folder / ".." / ".." / "win32" / buildFolder / fileName).lexically_normal()};
}

std::optional<fs::path> FirstFileOf(const std::vector<fs::path>& places) {
  for (const auto& place : places) {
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
