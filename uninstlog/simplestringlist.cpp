/*
 * Grows a vector of string slots in steps of eight and counts the used ones separately.
 */
#include "uninstlog/simplestringlist.h"

#include <algorithm>

void TSimpleStringList::Add(const std::string& text) {
  if (count_ == Capacity()) SetCapacity(Capacity() + 8);
  list_[static_cast<size_t>(count_)] = text;
  ++count_;
}

void TSimpleStringList::AddUnique(const std::string& text) {
  for (int32_t i = 0; i < count_; ++i)
    if ((*this)[i] == text) return;
  Add(text);
}

void TSimpleStringList::SetCapacity(int32_t capacity) {
  capacity = std::max(capacity, 0);
  list_.resize(static_cast<size_t>(capacity));
  // Shrinking drops the last entries: 10 strings cut to capacity 8 leave 8.
  count_ = std::min(count_, capacity);
}

void TSimpleStringList::Clear() {
  list_.clear();
  list_.shrink_to_fit();
  count_ = 0;
}
