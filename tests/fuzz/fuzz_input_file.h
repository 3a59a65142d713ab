// The fuzz input as a file, since the readers work on open files. One file per process.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

// The file is removed when the process ends normally.
struct FuzzInputFile {
  std::string path = "/tmp/ob-fuzz-" + std::to_string(getpid()) + ".bin";
  ~FuzzInputFile() { std::remove(path.c_str()); }
};

inline const std::string& FuzzInputPath() {
  static const FuzzInputFile file;
  return file.path;
}

inline void WriteFuzzInput(const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(FuzzInputPath().c_str(), "wb");
  if (!file) __builtin_trap();
  if (size > 0) std::fwrite(data, 1, size, file);
  std::fclose(file);
}
