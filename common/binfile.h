// A binary file read and written as raw bytes, as the run-time's untyped files do: exact reads
// and writes raise EInOutError on a short transfer, every failure carries the system error code.
// Windows builds use the Windows API (with its sharing modes); native builds use POSIX calls.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class BinaryFile {
public:
  enum class Mode {
    ReadShared,   // read only; others may read but not write
    Create,       // create or truncate for writing; no sharing while it is open
    CreateNew,    // create for writing, failing when the name exists; no sharing while it is open
    CreateNewRenamable,  // as CreateNew, and on NT with the right to rename or delete it by the handle
    ReadWrite,    // open an existing file for reading and writing
  };

  BinaryFile() = default;
  BinaryFile(const std::string& path, Mode mode) { Open(path, mode); }
  ~BinaryFile();
  BinaryFile(const BinaryFile&) = delete;
  BinaryFile& operator=(const BinaryFile&) = delete;
  BinaryFile(BinaryFile&& other) noexcept;
  BinaryFile& operator=(BinaryFile&& other) noexcept;

  void Open(const std::string& path, Mode mode);  // raises EInOutError
  void Close() noexcept;
  bool IsOpen() const noexcept;

  // Reads up to count bytes; returns how many were read (0 at the end of the file).
  uint32_t Read(void* buffer, uint32_t count);
  // Reads exactly count bytes or raises EInOutError (ReadBeyondEnd when the file ends first).
  void ReadExact(void* buffer, uint32_t count);
  // Writes exactly count bytes or raises EInOutError.
  void WriteExact(const void* buffer, uint32_t count);

  // Sets the creation and last-write times (Windows file times: UTC, 100 ns since 1601); the
  // last-access time stays. False when the system refuses.
  bool SetTimes(uint64_t creationTime, uint64_t lastWriteTime) noexcept;

  void Seek(uint64_t position);
  uint64_t Position() const;
  uint64_t Size() const;

  // From here until the file is closed, reads go through a buffer of bufferSize bytes filled
  // ahead of them, so that a run of small reads (records one by one) costs one system call per
  // buffer instead of one each. Only for a file opened for reading: a write would land where the
  // buffer has read up to. Seek and Position keep their meaning; a seek to a position among the
  // bytes read ahead and Position need no system call. 0 ends it.
  void ReadAhead(uint32_t bufferSize);
  static constexpr uint32_t ReadAheadSize = 65536;  // what the engine's readers use

#if defined(_WIN32)
  void* Handle() const noexcept { return handle_; }
#endif

private:
  struct AheadBuffer {
    std::unique_ptr<char[]> Data;
    uint32_t Size = 0;
    uint32_t Next = 0;   // the next byte to hand out
    uint32_t End = 0;    // bytes read into Data
    uint64_t Start = 0;  // the file position of Data[0]; the system's own is Start + End
  };

  // The system's reads and file position, under the buffer.
  uint32_t ReadDirect(void* buffer, uint32_t count);
  void SeekDirect(uint64_t position);
  uint64_t PositionDirect() const;

  std::unique_ptr<AheadBuffer> ahead_;
#if defined(_WIN32)
  void* handle_ = reinterpret_cast<void*>(static_cast<intptr_t>(-1));
#else
  int fd_ = -1;
#endif
};
