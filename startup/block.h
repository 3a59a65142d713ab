// Checksummed compressed blocks and the zlib decompression driver.
//
// A block is: HeaderChecksum (Adler-32 of the next 12 bytes), the 12-byte BlockHeader
// (StoredSize, PlainSize, PlainChecksum; int32/int32/uint32 little-endian) and then either a zlib
// stream of StoredSize bytes or, when StoredSize is -1, the PlainSize bytes themselves.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/errors.h"

class BinaryFile;

class EZlibError : public Exception {
public:
  using Exception::Exception;
};

// Damaged data: a checksum, size or zlib stream that does not match.
class EZlibDataError : public EZlibError {
public:
  EZlibDataError();
};

// Any other zlib failure (-5 when the compressed data ends before the stream does).
class EZlibInternalError : public EZlibError {
public:
  explicit EZlibInternalError(int code);
  int Code() const noexcept { return code_; }

private:
  int code_;
};

inline constexpr uint32_t InflateBufferSize = 65536;
inline constexpr uint32_t BlockHeaderSize = 16;  // HeaderChecksum + BlockHeader

// The one mapping of zlib result codes: -4 raises EOutOfMemory, every other code is returned.
int CheckZlibResult(int code);

// Input callback: fills up to capacity bytes and returns how many; 0 means the input has ended.
using InflateReadProc = uint32_t (*)(void* buffer, uint32_t capacity, void* context);
// Output callback: returns how many of the count bytes it took; fewer stops the driver.
using InflateWriteProc = uint32_t (*)(const void* buffer, uint32_t count, void* context);

// Decompresses one zlib stream from read into write, through an input and an output buffer of
// the given sizes (at most what read and write ever handle at once, so that small streams take
// small buffers). Returns true when the stream ended properly and write took every byte;
// checksum is then the Adler-32 of all bytes given to write. Returns false as soon as write takes fewer bytes.
// Raises EZlibDataError for damaged data, EZlibInternalError for other zlib codes,
// EOutOfMemory when zlib runs out of memory; the callbacks' exceptions pass through.
bool InflateStream(InflateReadProc read, InflateWriteProc write, void* context, uint32_t& checksum,
                   uint32_t inputSize = InflateBufferSize, uint32_t outputSize = InflateBufferSize);

// The decompressor's state and its two buffers, made at the first stream and kept for the next
// by a caller that decompresses many streams in a row (the file data of an installation). The
// Windows heap hands the pages of a large freed block back to the system and asks for them again
// at the next allocation: per stream, two system calls and, while a second thread runs, a flush
// of its address translations.
class InflateWorkspace {
public:
  // Buffers of the given sizes, each clamped to 1 to InflateBufferSize.
  explicit InflateWorkspace(uint32_t inputSize = InflateBufferSize, uint32_t outputSize = InflateBufferSize) noexcept;
  ~InflateWorkspace();
  InflateWorkspace(InflateWorkspace&&) noexcept;
  InflateWorkspace& operator=(InflateWorkspace&&) noexcept;

  struct Parts;

private:
  friend bool InflateStream(InflateReadProc, InflateWriteProc, void*, uint32_t&, InflateWorkspace&);
  uint32_t inputSize_, outputSize_;
  std::unique_ptr<Parts> parts_;
};

// InflateStream through a kept workspace.
bool InflateStream(InflateReadProc read, InflateWriteProc write, void* context, uint32_t& checksum,
                   InflateWorkspace& workspace);

// Context of the standard callbacks: an open file or a memory position on each side.
struct InflateTransfer {
  BinaryFile* SourceFile = nullptr;       // when SourceIsFile
  const uint8_t* SourceMemory = nullptr;  // otherwise; advances as bytes are taken
  BinaryFile* DestFile = nullptr;         // when DestIsFile
  uint8_t* DestMemory = nullptr;          // otherwise; advances as bytes are stored
  int32_t SourceRemaining = 0;            // compressed bytes still to read
  int32_t DestLimit = -1;                 // bytes that may still be stored; -1: no limit
  bool SourceIsFile = false;
  bool DestIsFile = false;
};

// The standard callbacks. File reads and writes are exact: a short one raises EInOutError.
uint32_t InflateReadTransfer(void* buffer, uint32_t capacity, void* context);
uint32_t InflateWriteTransfer(const void* buffer, uint32_t count, void* context);

// Runs InflateStream with the standard callbacks. source and dest are a BinaryFile* when their
// flag says file, else a memory position.
bool InflateData(void* source, int32_t sourceRemaining, bool sourceIsFile, void* dest,
                 int32_t destLimit, bool destIsFile, uint32_t& checksum);

// Reads the block at the file's position into dest, which then holds exactly expectedSize bytes;
// the file is left just after the block. Raises EZlibDataError for every mismatch (checked in
// this order: PlainSize against expectedSize, then the header checksum, before any data is read).
// dest grows as data arrives, so a header that claims a huge size costs no memory by itself.
// Returns the Adler-32 of the data.
uint32_t ReadBlock(BinaryFile& file, std::string& dest, int32_t expectedSize);
// The same for a block whose BlockHeaderSize header bytes were read already: the file is at
// its data.
uint32_t ReadBlockAfterHeader(BinaryFile& file, const uint8_t* header, std::string& dest, int32_t expectedSize);
