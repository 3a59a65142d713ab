/*
 * Serialises a whole SetupData into one string: the signature, the header block, a block for each
 * text that is not empty, then one block per list entry. Nothing is put between the blocks to mark
 * where a text or list begins, so the fixed order and the header's counts and sizes tell them
 * apart. BuildSetupData settles the header before any output is made; WriteBytesToFile is
 * independent of it and stores any bytes.
 */
#include "compiler/writer/setup_writer.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "compiler/writer/record_writer.h"

namespace {

// Exactly eight bytes with no terminating null, so it must be used with its size, not as a C
// string.
constexpr char Signature[8] = {'o', '1', '1', '1', '-', '3', '2', 0x1A};

// Narrows to the header's signed 32-bit fields and throws instead of wrapping: a size of
// 2147483648 would otherwise turn negative.
int32_t Count(size_t size) {
  if (size > INT32_MAX) throw std::length_error("too many entries or text too long");
  return static_cast<int32_t>(size);
}

template <class Record>
void AppendList(std::string& out, const std::vector<Record>& list, const BlockOptions& blocks) {
  for (const Record& record : list) out += MakeBlock(EncodeRecord(record), blocks);
}

}  // namespace

std::string BuildSetupData(const SetupData& data, const SetupWriteOptions& options) {
  const EntryLists& lists = data.Entries;
  // No count is derived for the locations, so their number has to follow from the files. This is
  // checked even when the header is written as given.
  if (lists.FileLocations.size() != lists.Files.size())
    throw std::invalid_argument("every file entry needs one location entry");

  // Work on a copy; the caller's header keeps its own counts.
  DataHeader header = data.Header;
  if (options.DeriveHeaderCounts) {
    header.DirCount = Count(lists.Dirs.size());
    header.FileCount = Count(lists.Files.size());
    header.IconCount = Count(lists.Icons.size());
    header.IniCount = Count(lists.IniEntries.size());
    header.RegistryCount = Count(lists.Registry.size());
    header.InstallDeleteCount = Count(lists.InstallDeletes.size());
    header.UninstallDeleteCount = Count(lists.UninstallDeletes.size());
    header.RunCount = Count(lists.Runs.size());
    header.UninstallRunCount = Count(lists.UninstallRuns.size());
    header.LicenseTextSize = Count(data.LicenseText.size());
    header.InfoBeforeTextSize = Count(data.InfoBeforeText.size());
    header.InfoAfterTextSize = Count(data.InfoAfterText.size());
  }

  const BlockOptions& blocks = options.Blocks;
  std::string out(Signature, sizeof Signature);
  out += MakeBlock(EncodeRecord(header), blocks);
  // An empty text gets no block at all; its derived size of 0 in the header is the sign of that.
  for (const std::string* text : {&data.LicenseText, &data.InfoBeforeText, &data.InfoAfterText})
    if (!text->empty()) out += MakeBlock(*text, blocks);
  AppendList(out, lists.Dirs, blocks);
  AppendList(out, lists.Files, blocks);
  AppendList(out, lists.FileLocations, blocks);
  AppendList(out, lists.Icons, blocks);
  AppendList(out, lists.IniEntries, blocks);
  AppendList(out, lists.Registry, blocks);
  AppendList(out, lists.InstallDeletes, blocks);
  AppendList(out, lists.UninstallDeletes, blocks);
  AppendList(out, lists.Runs, blocks);
  AppendList(out, lists.UninstallRuns, blocks);
  return out;
}

void WriteBytesToFile(const std::string& path, std::string_view bytes) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file) throw std::runtime_error("cannot create " + path);
  // A short write skips the second operand, and the smart pointer closes the file. Otherwise the
  // close is explicit because buffered data may fail only then; release() prevents a second close.
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() ||
      std::fclose(file.release()) != 0)
    throw std::runtime_error("cannot write " + path);
}
