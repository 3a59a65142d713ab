/*
 * Keeps appended bytes in order across two stores: a string filled up to the limit, then a
 * temporary file created at the first byte beyond it. Drain hands them on in that order, and the
 * destructor removes a file that was not drained.
 */
#include "compiler/spool.h"

#include <stdexcept>
#include <vector>

Spool::Spool(std::string overflowPath, size_t memoryLimit)
    : overflowPath_(std::move(overflowPath)), memoryLimit_(memoryLimit) {}

Spool::~Spool() {
  if (overflow_) {
    std::fclose(overflow_);
    std::remove(overflowPath_.c_str());
  }
}

void Spool::Append(const void* data, size_t size) {
  size_ += size;
  const auto* bytes = static_cast<const char*>(data);
  // With a limit of 10, appending 8 and then 5 bytes puts 2 of the 5 in memory and 3 in the file.
  if (!overflow_ && memory_.size() < memoryLimit_) {
    const size_t step = std::min(size, memoryLimit_ - memory_.size());
    memory_.append(bytes, step);
    bytes += step;
    size -= step;
  }
  if (size == 0) return;
  if (!overflow_) {
    overflow_ = std::fopen(overflowPath_.c_str(), "w+b");
    if (!overflow_) throw std::runtime_error("cannot create the temporary file " + overflowPath_);
  }
  if (std::fwrite(bytes, 1, size, overflow_) != size) throw std::runtime_error("cannot write " + overflowPath_);
}

void Spool::Drain(const std::function<void(const void*, size_t)>& sink) {
  if (!memory_.empty()) sink(memory_.data(), memory_.size());
  // Swapping with an empty string gives the buffer back, which clear() need not do.
  std::string().swap(memory_);
  if (!overflow_) return;
  // A C stream needs repositioning between writing and reading.
  if (std::fflush(overflow_) != 0 || std::fseek(overflow_, 0, SEEK_SET) != 0)
    throw std::runtime_error("cannot read " + overflowPath_);
  std::vector<char> buffer(1 << 20);
  size_t got;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), overflow_)) > 0) sink(buffer.data(), got);
  if (std::ferror(overflow_)) throw std::runtime_error("cannot read " + overflowPath_);
  std::fclose(overflow_);
  // Null keeps the destructor from closing the stream again.
  overflow_ = nullptr;
  std::remove(overflowPath_.c_str());
}
