// Little-endian output of the file formats' fields, appended to a byte string.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class ByteWriter {
public:
  void U8(uint8_t value) { out_.push_back(static_cast<char>(value)); }
  void U32(uint32_t value);
  void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
  void Bytes(std::string_view bytes) { out_.append(bytes); }
  // A record string: 32-bit length, then the bytes without terminator.
  void String(std::string_view bytes);

  const std::string& Data() const noexcept { return out_; }
  std::string Take() noexcept { return std::move(out_); }

private:
  std::string out_;
};

// Sets the 32-bit little-endian value at offset of bytes (which must hold offset + 4 bytes).
void PutU32(std::string& bytes, size_t offset, uint32_t value);
