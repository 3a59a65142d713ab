/*
 * Implements the system side of BinaryFile with POSIX descriptors: opening, closing, raw reads and
 * writes, times, position and size. The raw reads and seeks work beneath the read-ahead buffer,
 * which Close drops together with the descriptor. A descriptor of -1 means closed, and failed
 * calls become EInOutError, except in SetTimes, which returns false.
 */
#include "common/binfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/errors.h"

namespace {

// Native builds report POSIX errno values where Windows reports its own codes.
[[noreturn]] void RaiseLastError() {
  // Gives the common failures their Windows numbers, so callers can test for the same codes on
  // both systems; other errno values pass unchanged.
  const int code = errno == ENOENT ? 2 : errno == EACCES ? 5 : errno == EEXIST ? 80 : errno;
  throw EInOutError(code);
}

}  // namespace

BinaryFile::~BinaryFile() { Close(); }

// The source gives up its descriptor, or both destructors would close the same one.
BinaryFile::BinaryFile(BinaryFile&& other) noexcept : ahead_(std::move(other.ahead_)), fd_(other.fd_) { other.fd_ = -1; }

BinaryFile& BinaryFile::operator=(BinaryFile&& other) noexcept {
  if (this != &other) {
    Close();
    ahead_ = std::move(other.ahead_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

void BinaryFile::Open(const std::string& path, Mode mode) {
  // Reopening also ends read-ahead, so ReadAhead has to be called again after each Open.
  Close();
  int flags = O_RDONLY;
  if (mode == Mode::Create) flags = O_WRONLY | O_CREAT | O_TRUNC;
  if (mode == Mode::CreateNew || mode == Mode::CreateNewRenamable) flags = O_WRONLY | O_CREAT | O_EXCL;
  if (mode == Mode::ReadWrite) flags = O_RDWR;
  fd_ = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (fd_ < 0) RaiseLastError();
}

void BinaryFile::Close() noexcept {
  ahead_.reset();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool BinaryFile::IsOpen() const noexcept { return fd_ >= 0; }

uint32_t BinaryFile::ReadDirect(void* buffer, uint32_t count) {
  auto* out = static_cast<char*>(buffer);
  uint32_t done = 0;
  while (done < count) {
    // read may return fewer bytes than asked before the end of the file, so only 0 ends the loop
    // early.
    const ssize_t got = ::read(fd_, out + done, count - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      RaiseLastError();
    }
    if (got == 0) break;
    done += static_cast<uint32_t>(got);
  }
  return done;
}

void BinaryFile::WriteExact(const void* buffer, uint32_t count) {
  const auto* in = static_cast<const char*>(buffer);
  uint32_t done = 0;
  while (done < count) {
    const ssize_t put = ::write(fd_, in + done, count - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      RaiseLastError();
    }
    if (put == 0) throw EInOutError(EInOutError::DiskFull);
    done += static_cast<uint32_t>(put);
  }
}

bool BinaryFile::SetTimes(uint64_t, uint64_t lastWriteTime) noexcept {
  // No creation time here; the last-write time becomes the modification time.
  constexpr uint64_t UnixEpoch = 116444736000000000ULL;  // 1970-01-01 as a Windows file time
  if (lastWriteTime < UnixEpoch) return false;
  const uint64_t since = lastWriteTime - UnixEpoch;
  // The remainder counts 100 ns units: 15000000 becomes 1 second and 500000000 ns. UTIME_OMIT
  // leaves the access time alone.
  const timespec times[2] = {{0, UTIME_OMIT},
                             {static_cast<time_t>(since / 10000000), static_cast<long>(since % 10000000 * 100)}};
  return futimens(fd_, times) == 0;
}

void BinaryFile::SeekDirect(uint64_t position) {
  if (::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) RaiseLastError();
}

uint64_t BinaryFile::PositionDirect() const {
  // Moving by 0 from the current place reports the position without changing it.
  const off_t at = ::lseek(fd_, 0, SEEK_CUR);
  if (at < 0) RaiseLastError();
  return static_cast<uint64_t>(at);
}

uint64_t BinaryFile::Size() const {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) RaiseLastError();
  return static_cast<uint64_t>(info.st_size);
}
