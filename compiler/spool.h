// Compressed output of one file, held until the writer reaches that file: in memory up to a
// limit, the rest in a temporary file, so that memory does not grow with the size of a file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

class Spool {
public:
  Spool(std::string overflowPath, size_t memoryLimit);
  ~Spool();
  Spool(const Spool&) = delete;
  Spool& operator=(const Spool&) = delete;

  void Append(const void* data, size_t size);
  // Hands every byte, in order, to sink; then releases memory and removes the temporary file.
  void Drain(const std::function<void(const void*, size_t)>& sink);
  uint64_t Size() const noexcept { return size_; }

private:
  std::string memory_;
  std::string overflowPath_;
  std::FILE* overflow_ = nullptr;
  size_t memoryLimit_;
  uint64_t size_ = 0;
};
