// Reading one file's compressed data out of the disk slices (or out of the single file) and
// decompressing it into its destination. Portable: the system side (finding a slice, which may
// mean asking the user for the next disk, advancing the progress gauge and checking for cancel)
// belongs to the host.
#pragma once

#include <cstdint>
#include <string>

#include "common/binfile.h"
#include "common/errors.h"
#include "startup/block.h"
#include "startup/setupdata.h"

// Damaged file data: "Die Quelldatei ist fehlerhaft". The installer shows only the message;
// Reason says what exactly was wrong, for tools such as ombrel verify.
class ESourceCorrupted : public Exception {
public:
  explicit ESourceCorrupted(std::string reason);
  const std::string& Reason() const noexcept { return reason_; }

private:
  std::string reason_;
};

[[noreturn]] void SourceIsCorrupted(const std::string& reason);

// The system side of reading file data.
class FileDataHost {
public:
  virtual ~FileDataHost() = default;
  // Full name of the slice file SETUP.<disk>. May ask the user for the disk; raises EAbort when
  // the user gives up.
  virtual std::string FindSliceFile(int32_t disk) = 0;
  // count compressed bytes were read: advance the gauge and check for cancel (may raise EAbort).
  virtual void DataRead(uint32_t count) = 0;
  // The gauge's position, and putting it back there after a failed extraction.
  virtual int64_t ProgressMark() = 0;
  virtual void RestoreProgress(int64_t mark) = 0;
};

// The slice (or single file) being read.
struct SourceFile {
  BinaryFile File;
  // Kept with the source, which lives through the whole file phase: the files' data is
  // decompressed without allocating for each file.
  InflateWorkspace Workspace;
  // The open slice's header was checked since it was opened. A reader that keeps a slice open for
  // the next file in it reads that file's data without the header again: as the slice is open
  // denying others write access, the header and the size cannot have changed.
  bool HeaderChecked = false;
  // Opens the file read-only, denying others write access; raises EInOutError.
  void Open(const std::string& fileName);  // OpenSourceFile
  void Close() noexcept {
    File.Close();
    HeaderChecked = false;
  }
  bool SliceOpen() const noexcept { return File.IsOpen(); }
};

// Checks the 12-byte slice header at the file's current position (its start): the magic and a
// total size equal to the file's size. Raises ESourceCorrupted, also for a file too short to
// hold the header.
void ReadSliceHeader(BinaryFile& file);
// The same for the slice SETUP.<disk>, whose name the reason then starts with.
void ReadSliceHeader(BinaryFile& file, int32_t disk);

// Where decompressed data goes when it is not a file.
class DataOutput {
public:
  virtual ~DataOutput() = default;
  virtual void Write(const void* buffer, uint32_t count) = 0;
};

// The state both data callbacks share while one file is extracted.
struct ExtractContext {
  int32_t CurrentDisk = 0;   // the open slice
  int32_t LastDisk = 0;      // the last slice the data may reach
  int32_t BytesLeft = 0;     // compressed bytes not read yet
  int32_t ExpectedSize = 0;  // uncompressed size
  int32_t BytesWritten = 0;  // uncompressed bytes written so far
  bool SingleFile = false;   // reading the single file: no slices to continue in
  SourceFile* Source = nullptr;
  BinaryFile* Dest = nullptr;  // null: the data is checked, not written (unless Output is set)
  DataOutput* Output = nullptr;
  FileDataHost* Host = nullptr;
};

// The decompressor's input callback: reads up to wanted bytes, continuing in the next slice when
// the current one ends early; 0 when nothing is left.
uint32_t ReadFileData(void* buffer, uint32_t wanted, void* context);
// The decompressor's output callback: writes the bytes; more than the expected size is corrupt.
uint32_t WriteFileData(const void* buffer, uint32_t count, void* context);

// Decompresses the file's data into dest (open for writing at position 0; null to only check it).
// The source is already open: the slice the host gave for location.FirstDisk, or the single file
// when filesOffset (SLFilesOffset) is not 0, in which case no slice header is read and offsets
// count from filesOffset. The slice header is read at the file's position (its start, as the
// slice was just opened) unless it was checked since the slice was opened (source.HeaderChecked).
// Checks the data header, the size and the Adler-32; raises ESourceCorrupted, EInOutError,
// EZlibInternalError or whatever the host raises, putting the gauge back first. The caller closes
// the source afterwards, whatever happened, or keeps a slice it trusts open for the next file.
// Records no data can match are damage too: a negative PackedSize, a start before the file,
// a FileSize of 2 GiB or more. Memory use is fixed whatever the sizes say.
void ExtractFileData(const FileRecord& file, const FileLocationRecord& location, int32_t filesOffset,
                     SourceFile& source, BinaryFile* dest, FileDataHost& host);
// The same, the data going to output.
void ExtractFileData(const FileRecord& file, const FileLocationRecord& location, int32_t filesOffset,
                     SourceFile& source, DataOutput& output, FileDataHost& host);
