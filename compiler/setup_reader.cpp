/*
 * Finds where a built setup's data lies, reads it back, and words hints for paths that lead to no
 * setup. LocateSetup turns a path into a data file and offsets, and ReadSetupUnfiltered takes that
 * location and parses the container there. The two hint functions look at the disk again on their
 * own and return an empty string when they have nothing helpful to say.
 */
#include "compiler/setup_reader.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

#include "common/binfile.h"
#include "compiler/engine_messages.h"
#include "formats/onefile/onefile_reader.h"
#include "startup/block.h"

namespace fs = std::filesystem;

// A given filesOffset means the caller knows the layout, so no locator is searched for. Otherwise
// a locator that is found overrides dataOffset too; without one, dataOffset stands and FilesOffset
// stays empty.
SetupLocation LocateSetup(const fs::path& path, uint32_t dataOffset, std::optional<uint32_t> filesOffset) {
  SetupLocation location;
  std::error_code error;
  // With the error code, a path that does not exist is no exception; it is simply treated as a
  // file.
  if (fs::is_directory(path, error)) {
    location.DataFile = path / "SETUP.0";
  } else {
    location.DataFile = path;
    std::string name = path.filename().string();
    // Upper case for the comparison only: "setup.0" also counts as the first file of a setup in a
    // folder, while DataFile keeps its spelling.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    location.SingleFile = name != "SETUP.0";
  }
  if (location.SingleFile) {
    location.DataOffset = dataOffset;
    location.FilesOffset = filesOffset;
    if (!filesOffset) {
      const LocatorSearch search = FindLocatorInFile(path.string());
      if (search.State == LocatorState::Damaged)
        throw SetupReadError(path.string() + ": the locator at the end of the program is damaged");
      if (search.State == LocatorState::Found) {
        location.DataOffset = search.Locator.DataOffset;
        location.FilesOffset = search.Locator.FilesOffset;
        location.FilesEnd = search.Locator.FilesEnd;
      }
    }
  }
  return location;
}

namespace {

// Needs at least one digit after the dot, and digits only: "SETUP.12" matches, "SETUP." and
// "SETUP.1A" do not.
bool IsSliceName(const std::string& name) {
  return name.size() > 6 && name.compare(0, 6, "SETUP.") == 0 &&
         name.find_first_not_of("0123456789", 6) == std::string::npos;
}

// A single file starting with the setup data, or a program carrying a setup.
bool HoldsWholeSetup(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  char signature[sizeof SetupDataSignature] = {};
  in.read(signature, sizeof signature);
  // A file shorter than the signature fails the read, and goes on to the locator search.
  if (in && std::memcmp(signature, SetupDataSignature, sizeof signature) == 0) return true;
  return FindLocatorInFile(path.string()).State == LocatorState::Found;
}

}  // namespace

// Speaks up only when a SETUP.0 was expected and is absent; then it tests the other regular files
// of that folder.
std::string MissingSetupHint(const SetupLocation& location) {
  std::error_code error;
  if (location.SingleFile || fs::exists(location.DataFile, error)) return "";
  std::vector<std::string> names;
  // A folder that cannot be opened yields no entries, and so ends in the "holds no setup" answer.
  for (const auto& entry : fs::directory_iterator(location.SliceDir(), error)) {
    const std::string name = entry.path().filename().string();
    std::error_code typeError;
    if (entry.is_regular_file(typeError) && !IsSliceName(name) && HoldsWholeSetup(entry.path())) names.push_back(name);
  }
  if (names.empty()) return "the folder holds no setup: build into it, or name the setup's file";
  // Directory order is unspecified; sorting makes the hint the same each time.
  std::sort(names.begin(), names.end());
  std::string hint = "the folder holds a setup in one file: name the file, as in " +
                     (location.SliceDir() / names.front()).string();
  // For a.exe, b.exe and c.exe the hint ends in "a.exe (or b.exe, c.exe)", the first with its
  // folder.
  for (size_t i = 1; i < names.size(); ++i) hint += (i == 1 ? " (or " : ", ") + names[i];
  return names.size() > 1 ? hint + ")" : hint;
}

// The tests run from the surest sign to the weakest: the setup signature ends the search without a
// hint, then signs of a manifest, then a program without a locator.
std::string NoSetupHint(const fs::path& path, bool offsetsGiven) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return "";
  std::ifstream in(path, std::ios::binary);
  std::string head(4096, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  // Cut to what was read, so a short file is not searched together with its zero padding.
  head.resize(static_cast<size_t>(in.gcount()));
  if (head.starts_with(std::string_view(SetupDataSignature, sizeof SetupDataSignature))) return "";
  const std::string name = path.string();
  if (path.extension() == ".toml" || head.find("[setup]") != std::string::npos)
    return name + " is a manifest, not a built setup: build it with 'ombrel build " + name +
           "', then name the folder the build wrote";
  // With offsets given by the caller, a missing locator proves nothing, so this hint is withheld.
  if (!offsetsGiven && head.starts_with("MZ") && FindLocatorInFile(name).State == LocatorState::None)
    return name + " is a program that carries no setup (a plain setup.exe reads the SETUP.0 beside it): name the "
                  "folder that holds SETUP.0, or a program made with --exe";
  return "";
}

// Engine exceptions for damaged compressed data and for file errors leave here as SetupReadError
// with the file's name, so callers need not know the engine's types.
ReadBackSetup ReadSetupUnfiltered(const SetupLocation& location) {
  const std::string name = location.DataFile.string();
  ReadBackSetup result;
  try {
    BinaryFile file(name, BinaryFile::Mode::ReadShared);
    result.FileSize = file.Size();
    file.Seek(location.DataOffset);
    char signature[sizeof SetupDataSignature];
    file.ReadExact(signature, sizeof signature);
    // Checked before parsing, so that a wrong offset is reported as such and not as damaged data.
    if (std::memcmp(signature, SetupDataSignature, sizeof signature) != 0)
      throw SetupReadError(name + ": no setup data signature at offset " + std::to_string(location.DataOffset));
    ReadSetupContainer(file, result.Data, false);
    // The container reader leaves the file just behind what it consumed, which marks the end of
    // the setup data.
    result.DataEnd = file.Position();
  } catch (const EZlibError& error) {
    throw SetupReadError(name + ": damaged setup data: " + EngineErrorText(error));
  } catch (const EInOutError& error) {
    throw SetupReadError(name + ": " + EngineErrorText(error));
  }
  return result;
}
