/*
 * Stores compressed files back to back in one open output, going on to a new slice when the
 * current one is full. The constructor opens the first output; then BeginFile, Write and EndFile
 * run in that order for each file, and AddFile does all three around a compressor. File bytes pass
 * through Put, which asks Room what still fits, so sliceNumber_ and written_ give the current
 * position. Finish closes the output, after which WriteSingleFile can copy a single-file part
 * behind the prefix and setup data.
 */
#include "formats/slices/slice_writer.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "compiler/writer/le_bytes.h"
#include "compiler/writer/zlib_compressor.h"

namespace {

void WriteOrThrow(std::FILE* file, const void* data, size_t size) {
  if (size > 0 && std::fwrite(data, 1, size, file) != size)
    throw std::runtime_error("cannot write file data");
}

}  // namespace

FileDataWriter FileDataWriter::Slices(const std::string& directory, uint32_t diskSize, uint32_t firstReserve) {
  // The first test keeps the subtraction from wrapping. With a diskSize of 100 the reserve must
  // stay below 84, which leaves the first slice its header, one data header and at least one byte.
  if (diskSize != 0 && (diskSize <= SliceHeaderSize + FileDataHeaderSize ||
                        firstReserve >= diskSize - SliceHeaderSize - FileDataHeaderSize))
    throw std::invalid_argument("disk size too small");
  if (diskSize == 0 && firstReserve != 0) throw std::invalid_argument("a first disk reserve without a disk size");
  FileDataWriter writer(directory, std::string(), diskSize);
  // SETUP.1 is already open here; setting the reserve now is early enough because StartSlice does
  // not consult Room.
  writer.firstReserve_ = firstReserve;
  return writer;
}

FileDataWriter FileDataWriter::SingleFile(const std::string& path) {
  if (path.empty()) throw std::invalid_argument("no path for the file data");
  return FileDataWriter(std::string(), path, 0);
}

FileDataWriter::FileDataWriter(std::string directory, std::string singlePath, uint32_t diskSize)
    : directory_(std::move(directory)), singlePath_(std::move(singlePath)), diskSize_(diskSize) {
  StartSlice();
}

FileDataWriter::FileDataWriter(FileDataWriter&& other) noexcept
    : directory_(std::move(other.directory_)),
      singlePath_(std::move(other.singlePath_)),
      diskSize_(other.diskSize_),
      firstReserve_(other.firstReserve_),
      file_(std::exchange(other.file_, nullptr)),
      sliceNumber_(other.sliceNumber_),
      written_(other.written_),
      inFile_(other.inFile_),
      current_(other.current_),
      packed_(other.packed_) {}

FileDataWriter::~FileDataWriter() {
  // A destructor must not throw, so a caller who needs to know of write failures has to call
  // Finish first.
  try {
    Finish();
  } catch (...) {
  }
}

void FileDataWriter::StartSlice() {
  ++sliceNumber_;
  const std::string path =
      singlePath_.empty() ? directory_ + "/" + SliceFileName(sliceNumber_) : singlePath_;
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) throw std::runtime_error("cannot create " + path);
  written_ = 0;
  if (singlePath_.empty()) {
    ByteWriter header;
    header.Bytes(SliceSignature);
    header.U32(0);  // total size, set when the slice is closed
    WriteOrThrow(file_, header.Data().data(), header.Data().size());
    written_ = SliceHeaderSize;
  }
}

void FileDataWriter::CloseSlice() {
  // Makes a second Finish, or the destructor after Finish, do nothing.
  if (!file_) return;
  // Cleared before anything can fail, so that a throw below does not lead to a second fclose from
  // the destructor.
  std::FILE* file = std::exchange(file_, nullptr);
  bool ok = true;
  if (singlePath_.empty()) {
    ByteWriter total;
    total.U32(static_cast<uint32_t>(written_));
    // The total size follows the 8-byte signature.
    ok = std::fseek(file, 8, SEEK_SET) == 0 && std::fwrite(total.Data().data(), 1, 4, file) == 4;
  }
  // fclose stands first in the condition so that the file is closed even when the size could not
  // be written.
  if (std::fclose(file) != 0 || !ok) throw std::runtime_error("cannot complete the file data");
}

// The limit includes the slice header: with diskSize 1000 and a reserve of 100, slice 1 has 888
// bytes left after its header and slice 2 has 988.
uint64_t FileDataWriter::Room() const {
  uint64_t limit = diskSize_ != 0 ? diskSize_ : std::numeric_limits<uint32_t>::max();
  if (sliceNumber_ == 1) limit -= firstReserve_;
  return limit - written_;
}

void FileDataWriter::Put(const void* data, size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    // Tested only while bytes remain, so a slice filled exactly is not followed by an empty one.
    // With 5 bytes of room, a 12-byte chunk puts 5 here and 7 in the next slice.
    if (Room() == 0) {
      if (!singlePath_.empty() || diskSize_ == 0) throw std::length_error("file data beyond 4 GiB");
      CloseSlice();
      StartSlice();
    }
    const size_t step = static_cast<size_t>(std::min<uint64_t>(size, Room()));
    WriteOrThrow(file_, bytes, step);
    written_ += step;
    bytes += step;
    size -= step;
  }
}

void FileDataWriter::BeginFile() {
  if (inFile_) throw std::logic_error("BeginFile inside a file");
  if (!file_) throw std::logic_error("BeginFile after Finish");
  // Must come before current_ is set: if Put changed slices for the signature, the recorded disk
  // and offset would name the old slice.
  if (singlePath_.empty() && diskSize_ != 0 && Room() < FileDataHeaderSize) {
    CloseSlice();
    StartSlice();
  }
  if (written_ > static_cast<uint64_t>(INT32_MAX)) throw std::length_error("start offset beyond 2 GiB");
  current_ = FileLocationRecord{sliceNumber_, sliceNumber_, static_cast<int32_t>(written_)};
  Put(FileDataSignature.data(), FileDataSignature.size());
  inFile_ = true;
  // Reset after the signature is written, which keeps it out of the packed size.
  packed_ = 0;
}

void FileDataWriter::Write(const void* data, size_t size) {
  if (!inFile_) throw std::logic_error("Write outside a file");
  if (static_cast<uint64_t>(packed_) + size > static_cast<uint64_t>(INT32_MAX))
    throw std::length_error("compressed file beyond 2 GiB");
  Put(data, size);
  packed_ += static_cast<int64_t>(size);
}

FileLocationRecord FileDataWriter::EndFile() {
  if (!inFile_) throw std::logic_error("EndFile outside a file");
  inFile_ = false;
  // Slices change only when there are bytes to write, so this is the slice holding the file's last
  // byte.
  current_.LastDisk = sliceNumber_;
  return current_;
}

void FileDataWriter::Finish() { CloseSlice(); }

StoredFileData FileDataWriter::AddFile(std::string_view contents, int level) {
  if (contents.size() > UINT32_MAX) throw std::length_error("file beyond 4 GiB");
  BeginFile();
  ZlibCompressor compressor(level, [this](const void* data, size_t size) { Write(data, size); });
  compressor.Write(contents.data(), contents.size());
  // Finish can still pass compressed bytes to Write, so packed_ and the location are read only
  // afterwards.
  compressor.Finish();
  StoredFileData stored;
  stored.PackedSize = static_cast<int32_t>(packed_);
  stored.Location = EndFile();
  stored.FileSize = static_cast<uint32_t>(contents.size());
  stored.DataChecksum = compressor.PlainChecksum();
  return stored;
}

SingleFileOffsets WriteSingleFile(const std::string& path, std::string_view prefix,
                                  std::string_view setupData, const std::string& fileDataPath) {
  const uint64_t filesOffset = prefix.size() + setupData.size();
  if (filesOffset > UINT32_MAX) throw std::length_error("single file beyond 4 GiB");
  using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
  File in(std::fopen(fileDataPath.c_str(), "rb"), std::fclose);
  if (!in) throw std::runtime_error("cannot open " + fileDataPath);
  File out(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!out) throw std::runtime_error("cannot create " + path);
  WriteOrThrow(out.get(), prefix.data(), prefix.size());
  WriteOrThrow(out.get(), setupData.data(), setupData.size());
  std::vector<char> buffer(65536);
  size_t got;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), in.get())) > 0)
    WriteOrThrow(out.get(), buffer.data(), got);
  // fread returns 0 both at the end and on an error; only ferror tells them apart.
  if (std::ferror(in.get())) throw std::runtime_error("cannot read " + fileDataPath);
  // Closed by hand because buffered bytes may fail to be written only now; release keeps the
  // deleter from closing it again.
  if (std::fclose(out.release()) != 0) throw std::runtime_error("cannot write " + path);
  return SingleFileOffsets{static_cast<uint32_t>(prefix.size()), static_cast<uint32_t>(filesOffset)};
}
