/*
 * Implements the system side of BinaryFile over a Windows file handle. Open turns the mode into
 * access, sharing and disposition, and the direct reads and seeks serve the read-ahead buffer
 * above them. INVALID_HANDLE_VALUE marks a closed file, and failures raise EInOutError with the
 * system's code, except in SetTimes, which returns false.
 */
#include "common/binfile.h"

#include <windows.h>

#include "common/errors.h"

namespace {

// Has to run straight after the failed call, before another API call can replace the last error.
[[noreturn]] void RaiseLastError() { throw EInOutError(static_cast<int>(GetLastError())); }

}  // namespace

BinaryFile::~BinaryFile() { Close(); }

BinaryFile::BinaryFile(BinaryFile&& other) noexcept : ahead_(std::move(other.ahead_)), handle_(other.handle_) {
  other.handle_ = INVALID_HANDLE_VALUE;
}

BinaryFile& BinaryFile::operator=(BinaryFile&& other) noexcept {
  if (this != &other) {
    // Releases the file held so far, whose handle would otherwise be lost when it is overwritten.
    Close();
    ahead_ = std::move(other.ahead_);
    handle_ = other.handle_;
    other.handle_ = INVALID_HANDLE_VALUE;
  }
  return *this;
}

void BinaryFile::Open(const std::string& path, Mode mode) {
  Close();
  DWORD access = GENERIC_READ;
  // Stays in force for ReadWrite too: others may read the file meanwhile but not open it for
  // writing.
  DWORD share = FILE_SHARE_READ;
  DWORD disposition = OPEN_EXISTING;
  if (mode == Mode::Create || mode == Mode::CreateNew || mode == Mode::CreateNewRenamable) {
    access = GENERIC_WRITE;
    // The Windows 95 family knows no such right.
    if (mode == Mode::CreateNewRenamable && !(GetVersion() & 0x80000000u)) access |= DELETE;
    share = 0;
    disposition = mode == Mode::Create ? CREATE_ALWAYS : CREATE_NEW;
  } else if (mode == Mode::ReadWrite) {
    access = GENERIC_READ | GENERIC_WRITE;
  }
  handle_ = CreateFileA(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle_ == INVALID_HANDLE_VALUE) RaiseLastError();
}

void BinaryFile::Close() noexcept {
  ahead_.reset();
  if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  handle_ = INVALID_HANDLE_VALUE;
}

bool BinaryFile::IsOpen() const noexcept { return handle_ != INVALID_HANDLE_VALUE; }

uint32_t BinaryFile::ReadDirect(void* buffer, uint32_t count) {
  DWORD got = 0;
  // At the end of the file ReadFile succeeds with got at 0, so the end is no error here.
  if (!ReadFile(handle_, buffer, count, &got, nullptr)) RaiseLastError();
  return got;
}

void BinaryFile::WriteExact(const void* buffer, uint32_t count) {
  DWORD put = 0;
  if (!WriteFile(handle_, buffer, count, &put, nullptr)) RaiseLastError();
  // A write that succeeds but stores fewer bytes is reported as a full disk.
  if (put != count) throw EInOutError(EInOutError::DiskFull);
}

bool BinaryFile::SetTimes(uint64_t creationTime, uint64_t lastWriteTime) noexcept {
  const FILETIME creation{static_cast<DWORD>(creationTime), static_cast<DWORD>(creationTime >> 32)};
  const FILETIME lastWrite{static_cast<DWORD>(lastWriteTime), static_cast<DWORD>(lastWriteTime >> 32)};
  // The null pointer leaves the last-access time unchanged.
  return SetFileTime(handle_, &creation, nullptr, &lastWrite) != FALSE;
}

// The 64-bit positions go through the forms of SetFilePointer and GetFileSize that every Windows
// has (the Ex forms came with Windows 2000); a result of all ones is an error only when the last
// error says so.
namespace {

uint64_t MoveFilePointer(HANDLE handle, uint64_t distance, DWORD method) {
  // Carries the upper half in and the new position's upper half out. For 0x100000005 it goes in as
  // 1, with 5 as the low part.
  LONG high = static_cast<LONG>(distance >> 32);
  // Position 0x1FFFFFFFF also has a low half of all ones; without this reset, an older error code
  // would make it look like a failure.
  SetLastError(NO_ERROR);
  const DWORD low = SetFilePointer(handle, static_cast<LONG>(distance & 0xFFFFFFFFu), &high, method);
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) RaiseLastError();
  // The cast to DWORD keeps a high half with its top bit set from being sign-extended.
  return static_cast<uint64_t>(static_cast<DWORD>(high)) << 32 | low;
}

}  // namespace

void BinaryFile::SeekDirect(uint64_t position) { MoveFilePointer(handle_, position, FILE_BEGIN); }

uint64_t BinaryFile::PositionDirect() const { return MoveFilePointer(handle_, 0, FILE_CURRENT); }

uint64_t BinaryFile::Size() const {
  DWORD high = 0;
  SetLastError(NO_ERROR);
  const DWORD low = GetFileSize(handle_, &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) RaiseLastError();
  return static_cast<uint64_t>(high) << 32 | low;
}
