#include "compiler/setup_reader.h"

#include <cstring>

#include "common/binfile.h"
#include "startup/block.h"

namespace fs = std::filesystem;

namespace {

template <class Record>
void ReadList(BinaryFile& file, int32_t count, std::vector<Record>& list) {
  for (int32_t i = 0; i < count; ++i) ReadRecord(file, list.emplace_back());
}

void ReadText(BinaryFile& file, int32_t size, std::string& text) {
  if (size < 0) throw EZlibDataError();
  if (size > 0) ReadBlock(file, text, size);
}

}  // namespace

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
    SetupData& data = result.Data;
    const DataHeader& h = data.Header;
    ReadRecord(file, data.Header);
    ReadText(file, h.LicenseTextSize, data.LicenseText);
    ReadText(file, h.InfoBeforeTextSize, data.InfoBeforeText);
    ReadText(file, h.InfoAfterTextSize, data.InfoAfterText);
    EntryLists& e = data.Entries;
    ReadList(file, h.DirCount, e.Dirs);
    ReadList(file, h.FileCount, e.Files);
    ReadList(file, h.FileCount, e.FileLocations);
    ReadList(file, h.IconCount, e.Icons);
    ReadList(file, h.IniCount, e.IniEntries);
    ReadList(file, h.RegistryCount, e.Registry);
    ReadList(file, h.InstallDeleteCount, e.InstallDeletes);
    ReadList(file, h.UninstallDeleteCount, e.UninstallDeletes);
    ReadList(file, h.RunCount, e.Runs);
    ReadList(file, h.UninstallRunCount, e.UninstallRuns);
    result.DataEnd = file.Position();
  } catch (const EZlibError& error) {
    throw SetupReadError(name + ": damaged setup data: " + error.Message());
  } catch (const EInOutError& error) {
    throw SetupReadError(name + ": " + error.Message());
  }
  return result;
}
