#include "compiler/setup_reader.h"

#include <cstring>

#include "common/binfile.h"
#include "formats/onefile/onefile_reader.h"
#include "startup/block.h"

namespace fs = std::filesystem;

SetupLocation LocateSetup(const fs::path& path, uint32_t dataOffset, std::optional<uint32_t> filesOffset) {
  SetupLocation location;
  std::error_code error;
  if (fs::is_directory(path, error)) {
    location.DataFile = path / "SETUP.0";
  } else {
    location.DataFile = path;
    std::string name = path.filename().string();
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

ReadBackSetup ReadSetupUnfiltered(const SetupLocation& location) {
  const std::string name = location.DataFile.string();
  ReadBackSetup result;
  try {
    BinaryFile file(name, BinaryFile::Mode::ReadShared);
    result.FileSize = file.Size();
    file.Seek(location.DataOffset);
    char signature[sizeof SetupDataSignature];
    file.ReadExact(signature, sizeof signature);
    if (std::memcmp(signature, SetupDataSignature, sizeof signature) != 0)
      throw SetupReadError(name + ": no setup data signature at offset " + std::to_string(location.DataOffset));
    ReadSetupContainer(file, result.Data, false);
    result.DataEnd = file.Position();
  } catch (const EZlibError& error) {
    throw SetupReadError(name + ": damaged setup data: " + error.Message());
  } catch (const EInOutError& error) {
    throw SetupReadError(name + ": " + error.Message());
  }
  return result;
}
