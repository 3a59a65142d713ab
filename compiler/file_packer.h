// Compresses a build's source files on several threads, in pieces (piece_deflate), so that one
// large file keeps every thread busy as well as many small ones. The writer takes the files in
// order; compression runs at most a window of pieces ahead of it, so memory stays bounded
// whatever the files' sizes.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "compiler/manifest.h"

class FilePacker {
public:
  using Sink = std::function<void(const void*, size_t)>;

  FilePacker(const std::vector<ManifestFile>& files, int level, unsigned threads, std::optional<uint64_t> epoch);
  ~FilePacker();
  FilePacker(const FilePacker&) = delete;
  FilePacker& operator=(const FilePacker&) = delete;

  // Hands file i's zlib stream to sink and returns its record (time, version, sizes, checksum).
  // Files are taken in order from 0; tick is called every quarter of a second while waiting.
  // Raises BuildError naming the file when it cannot be read or changed while it was read.
  FileRecord Take(size_t i, const Sink& sink, const std::function<void()>& tick);

  uint64_t BytesRead() const;

private:
  struct Piece {
    size_t File = 0;
    uint64_t Index = 0;  // within the file
    bool Done = false;
    std::string Packed;
    uint32_t Adler = 1;
    std::exception_ptr Failure;
  };

  void Work();
  void Compress(Piece& piece);

  const std::vector<ManifestFile>& files_;
  int level_;
  std::optional<uint64_t> epoch_;
  std::vector<Piece> pieces_;
  std::vector<size_t> firstPiece_;  // per file, and one past the last file
  std::vector<FileRecord> records_;
  size_t window_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  size_t next_ = 0, taken_ = 0;
  bool stop_ = false;
  uint64_t bytesRead_ = 0;
  std::vector<std::thread> workers_;
};
