// The parts of BinaryFile that are the same on every system: the read-ahead buffer over the
// system's reads and file position.
#include "common/binfile.h"

#include <algorithm>
#include <cstring>

#include "common/errors.h"

void BinaryFile::ReadAhead(uint32_t bufferSize) {
  if (ahead_) {
    // Bytes read ahead and not handed out yet are read again from the file.
    const uint64_t position = Position();
    ahead_.reset();
    SeekDirect(position);
  }
  if (bufferSize == 0) return;
  auto ahead = std::make_unique<AheadBuffer>();
  ahead->Data = std::make_unique<char[]>(bufferSize);
  ahead->Size = bufferSize;
  ahead->Start = PositionDirect();
  ahead_ = std::move(ahead);
}

uint32_t BinaryFile::Read(void* buffer, uint32_t count) {
  if (!ahead_) return ReadDirect(buffer, count);
  AheadBuffer& ahead = *ahead_;
  auto* out = static_cast<char*>(buffer);
  uint32_t done = 0;
  while (done < count) {
    if (ahead.Next == ahead.End) {
      ahead.Start += ahead.End;
      ahead.Next = ahead.End = 0;
      // A read as large as the buffer gains nothing from it.
      const bool direct = count - done >= ahead.Size;
      uint32_t got;
      try {
        got = direct ? ReadDirect(out + done, count - done) : ReadDirect(ahead.Data.get(), ahead.Size);
      } catch (...) {
        ahead_.reset();  // where the file stands is unknown: its own position rules from here on
        throw;
      }
      if (got == 0) break;
      if (direct) {
        ahead.Start += got;
        done += got;
        continue;
      }
      ahead.End = got;
    }
    const uint32_t part = std::min(count - done, ahead.End - ahead.Next);
    std::memcpy(out + done, ahead.Data.get() + ahead.Next, part);
    ahead.Next += part;
    done += part;
  }
  return done;
}

void BinaryFile::ReadExact(void* buffer, uint32_t count) {
  if (Read(buffer, count) != count) throw EInOutError(EInOutError::ReadBeyondEnd);
}

void BinaryFile::Seek(uint64_t position) {
  if (!ahead_) return SeekDirect(position);
  AheadBuffer& ahead = *ahead_;
  // A position among the bytes read ahead (the next file's data, as a rule) needs no system call.
  if (position >= ahead.Start && position - ahead.Start <= ahead.End) {
    ahead.Next = static_cast<uint32_t>(position - ahead.Start);
    return;
  }
  SeekDirect(position);
  ahead.Start = position;
  ahead.Next = ahead.End = 0;
}

uint64_t BinaryFile::Position() const { return ahead_ ? ahead_->Start + ahead_->Next : PositionDirect(); }
