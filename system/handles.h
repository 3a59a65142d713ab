// Owners of kernel and find handles (Windows).
#pragma once

#include <windows.h>

#include <string>

class TKernelHandle {
public:
  explicit TKernelHandle(HANDLE handle = nullptr) : handle_(handle) {}
  ~TKernelHandle() {
    if (handle_ && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  TKernelHandle(const TKernelHandle&) = delete;
  TKernelHandle& operator=(const TKernelHandle&) = delete;
  HANDLE Get() const { return handle_; }

private:
  HANDLE handle_;
};

// FindFirstFileA / FindNextFileA over the entries matching a pattern.
class TFindHandle {
public:
  explicit TFindHandle(const std::string& pattern) : handle_(FindFirstFileA(pattern.c_str(), &data_)) {}
  ~TFindHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
  }
  TFindHandle(const TFindHandle&) = delete;
  TFindHandle& operator=(const TFindHandle&) = delete;
  bool Found() const { return handle_ != INVALID_HANDLE_VALUE; }
  bool Next() { return FindNextFileA(handle_, &data_) != 0; }
  const WIN32_FIND_DATAA& Data() const { return data_; }

private:
  WIN32_FIND_DATAA data_{};
  HANDLE handle_;
};
