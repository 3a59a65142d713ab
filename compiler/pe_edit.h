// Changes to a Windows program made by the compiler, which runs where no resource tools of
// Windows exist: a new version resource, and the header's checksum.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// Gives the program image a new version resource: the data goes into a section of its own
// appended to the image, and the data entry of the existing version resource points at it (the
// old data stays unused). Raises BuildError when the image is no PE program, has no version
// resource, or has no room for one more section header.
void ReplaceVersionResource(std::string& image, std::string_view resource);

// The PE checksum of a file: its 16-bit words added with the carries folded in, the checksum
// field itself taken as zero, plus the file's length. Feed the file in order, in chunks of any size.
class PeChecksum {
public:
  explicit PeChecksum(uint64_t checksumFieldOffset) : field_(checksumFieldOffset) {}
  void Add(const void* data, size_t size);
  uint32_t Value() const;
  uint64_t Length() const { return position_; }

private:
  uint64_t field_;
  uint64_t position_ = 0;
  uint64_t sum_ = 0;
};

// When the PE header of the file holds a checksum (not 0), computes it anew and writes it.
// Raises BuildError when the file cannot be read or written.
void UpdatePeChecksum(const std::filesystem::path& file);
