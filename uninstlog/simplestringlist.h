// A minimal growable list of strings, used by the replay to collect directories.
// Portable.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TSimpleStringList {
public:
  TSimpleStringList() = default;
  ~TSimpleStringList() { Clear(); }
  TSimpleStringList(const TSimpleStringList&) = delete;
  TSimpleStringList& operator=(const TSimpleStringList&) = delete;

  // Stores text in the next slot, growing the capacity by 8 slots when all are in use.
  void Add(const std::string& text);
  // Adds text unless an entry is exactly equal to it (case-sensitive).
  void AddUnique(const std::string& text);
  // Reallocates to capacity slots; new slots are empty, slots beyond it are dropped.
  void SetCapacity(int32_t capacity);
  // Releases every string; Count and Capacity become 0.
  void Clear();

  int32_t Count() const { return count_; }
  int32_t Capacity() const { return static_cast<int32_t>(list_.size()); }
  const std::string& operator[](int32_t index) const { return list_[static_cast<size_t>(index)]; }

private:
  std::vector<std::string> list_;  // the slots; list_.size() is the capacity
  int32_t count_ = 0;
};
