// Writes the files' compressed data, either in disk slices or in the single-file layout
// (slice_format.h). A file's 4-byte data header is never split across two slices.
//
// Use: BeginFile, Write the compressed bytes in any chunks (for example from a ZlibCompressor's
// sink), EndFile for the location; Finish when all files are written.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "formats/slices/slice_format.h"
#include "startup/setupdata.h"

// What a file entry needs to know about its stored data.
struct StoredFileData {
  FileLocationRecord Location;
  uint32_t FileSize = 0;      // uncompressed
  int32_t PackedSize = 0;     // compressed stream, without the data header
  uint32_t DataChecksum = 0;  // Adler-32 of the uncompressed data
};

class FileDataWriter {
public:
  // Slices directory/SETUP.1, SETUP.2, ..., each at most diskSize bytes, header included;
  // 0: one slice without limit. diskSize must leave room for header and data header (> 16).
  // SETUP.1 is created at once; a further slice only when data is written into it. The first
  // slice is firstReserve bytes shorter, leaving room on the first disk for other files.
  static FileDataWriter Slices(const std::string& directory, uint32_t diskSize, uint32_t firstReserve = 0);
  // The single-file layout's data part, written to path; the locations name disk 1.
  // Finish it before WriteSingleFile copies it.
  static FileDataWriter SingleFile(const std::string& path);

  FileDataWriter(FileDataWriter&& other) noexcept;
  FileDataWriter& operator=(FileDataWriter&&) = delete;
  ~FileDataWriter();  // closes an unfinished slice as Finish does, ignoring errors

  void BeginFile();
  void Write(const void* data, size_t size);
  FileLocationRecord EndFile();
  // Completes the last slice (its total size). Raises std::runtime_error on a write failure.
  void Finish();

  // Compresses contents at the zlib level and stores it as one file.
  StoredFileData AddFile(std::string_view contents, int level);

  int SliceCount() const noexcept { return sliceNumber_; }
  // Compressed bytes written for the current file so far.
  int64_t PackedSoFar() const noexcept { return packed_; }

private:
  FileDataWriter(std::string directory, std::string singlePath, uint32_t diskSize);
  void StartSlice();
  void CloseSlice();
  void Put(const void* data, size_t size);
  uint64_t Room() const;

  std::string directory_;   // slices
  std::string singlePath_;  // single-file layout when not empty
  uint32_t diskSize_;
  uint32_t firstReserve_ = 0;
  std::FILE* file_ = nullptr;
  int sliceNumber_ = 0;
  uint64_t written_ = 0;  // bytes in the current slice or single file
  bool inFile_ = false;
  FileLocationRecord current_;
  int64_t packed_ = 0;
};

// Writes the single file: prefix (anything that precedes the setup data), the setup data, then
// the data part written by FileDataWriter::SingleFile. Returns the two offsets a setup run needs.
struct SingleFileOffsets {
  uint32_t DataOffset = 0;   // where the setup data starts
  uint32_t FilesOffset = 0;  // where the file data starts; the locations count from here
};
SingleFileOffsets WriteSingleFile(const std::string& path, std::string_view prefix,
                                  std::string_view setupData, const std::string& fileDataPath);
