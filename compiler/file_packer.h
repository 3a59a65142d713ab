// Compresses a build's source files on several threads, in pieces (piece_deflate), so that one
// large file keeps every thread busy as well as many small ones. The writer takes the files in
// order; compression runs at most a window of pieces ahead of it, so memory stays bounded
// whatever the files' sizes.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <filesystem>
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

  // sourceRead (for tests) is called with a file's source once all of it is read, before the
  // source is looked at again for changes.
  FilePacker(const std::vector<ManifestFile>& files, int level, unsigned threads, std::optional<uint64_t> epoch,
             std::function<void(const std::filesystem::path&)> sourceRead = {});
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

  // A source's size and time: compared before and after reading, they tell a source that was
  // written meanwhile (a file time of coarse resolution can hide a rewrite of the same size).
  struct SourceState {
    uintmax_t Size = 0;
    std::filesystem::file_time_type Time;
    bool operator==(const SourceState&) const = default;
  };
  static SourceState StateOf(const ManifestFile& file);

  void Stop();
  void Work();
  void Compress(Piece& piece);

  const std::vector<ManifestFile>& files_;
  int level_;
  std::optional<uint64_t> epoch_;
  std::function<void(const std::filesystem::path&)> sourceRead_;
  std::vector<SourceState> before_;  // per file, taken before any of it is read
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
