// A text field of a setup record: the stored bytes with their length, always followed by a 0 byte
// (std::string keeps both). Most fields are read as zero-terminated texts; registry value data
// uses every stored byte.
#pragma once

#include <cstring>
#include <string>

class SetupString {
public:
  SetupString() = default;
  SetupString(std::string bytes) : bytes_(std::move(bytes)) {}
  SetupString(const char* text) : bytes_(text) {}

  // All stored bytes, zeros included.
  const std::string& Bytes() const noexcept { return bytes_; }
  size_t Length() const noexcept { return bytes_.size(); }
  // The field as a zero-terminated text: up to its first 0 byte.
  std::string Text() const { return std::string(bytes_.c_str()); }
  const char* CStr() const noexcept { return bytes_.c_str(); }
  bool Empty() const noexcept { return bytes_.empty() || bytes_[0] == '\0'; }

  bool operator==(const SetupString&) const = default;

private:
  std::string bytes_;
};
