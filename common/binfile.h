// A binary file read and written as raw bytes, as the run-time's untyped files do: exact reads
// and writes raise EInOutError on a short transfer, every failure carries the system error code.
// Windows builds use the Windows API (with its sharing modes); native builds use POSIX calls.
#pragma once

#include <cstdint>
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

#if defined(_WIN32)
  void* Handle() const noexcept { return handle_; }
#endif

private:
#if defined(_WIN32)
  void* handle_ = reinterpret_cast<void*>(static_cast<intptr_t>(-1));
#else
  int fd_ = -1;
#endif
};
