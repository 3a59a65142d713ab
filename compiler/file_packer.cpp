/*
 * Worker threads compress pieces of the source files while one caller collects them in file order.
 * The constructor lays out the pieces of all files in one list and starts the workers; each claims
 * the next piece, compresses it unlocked and marks it done. Take waits for a file's pieces, joins
 * them into one zlib stream and moves the window on, which lets the workers continue. The mutex
 * guards the counters and the Done marks, and one condition variable serves both sides.
 */
#include "compiler/file_packer.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <system_error>

#include "compiler/build.h"
#include "compiler/piece_deflate.h"

namespace {

// The piece's input; the file must still be as large as when the build looked at it.
std::string ReadPiece(const ManifestFile& file, uint64_t start, size_t size, bool last, const std::string& where) {
  // Each call opens its own stream, so workers on pieces of the same file do not disturb each
  // other's position.
  std::ifstream in(file.Source, std::ios::binary);
  if (!in) throw BuildError(where + ": cannot open the source");
  std::string bytes(size, '\0');
  in.seekg(static_cast<std::streamoff>(start));
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (in.bad()) throw BuildError(where + ": cannot read the source");
  // A short read shows in gcount, not in bad(). The peek after the last piece notices a file that
  // has grown.
  if (static_cast<size_t>(in.gcount()) != bytes.size() || (last && in.peek() != std::char_traits<char>::eof()))
    throw BuildError(where + ": the source changed while it was compressed; build again once nothing writes it");
  return bytes;
}

}  // namespace

FilePacker::FilePacker(const std::vector<ManifestFile>& files, int level, unsigned threads,
                       std::optional<uint64_t> epoch, std::function<void(const std::filesystem::path&)> sourceRead)
    : files_(files), level_(level), epoch_(epoch), sourceRead_(std::move(sourceRead)), records_(files.size()),
      window_(std::max(4u, threads * 4)) {
  // States and pieces are complete before a worker starts. pieces_ must not grow later, since
  // workers hold pointers into it.
  for (size_t f = 0; f < files.size(); ++f) {
    before_.push_back(StateOf(files[f]));
    firstPiece_.push_back(pieces_.size());
    const uint64_t count = DeflatePieceCount(files[f].SourceSize);
    for (uint64_t p = 0; p < count; ++p) {
      pieces_.emplace_back();
      pieces_.back().File = f;
      pieces_.back().Index = p;
    }
  }
  // The extra entry gives the last file an end: files of 1 and 3 pieces make 0, 1, 4.
  firstPiece_.push_back(pieces_.size());
  try {
    for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([this] { Work(); });
  } catch (const std::system_error& error) {
    // The destructor does not run when a constructor throws, so the threads must be joined here.
    Stop();  // the threads started so far, which would otherwise end the process
    throw BuildError("cannot start " + std::to_string(threads) + " threads: " + error.what() + "; give fewer with -j");
  }
}

FilePacker::~FilePacker() { Stop(); }

void FilePacker::Stop() {
  {
    // Setting the flag under the mutex keeps a worker from missing the wake-up between its test
    // and its wait. A piece already begun is still finished.
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  for (auto& worker : workers_) worker.join();
  workers_.clear();
}

FilePacker::SourceState FilePacker::StateOf(const ManifestFile& file) {
  std::error_code sizeError, timeError;
  SourceState state{std::filesystem::file_size(file.Source, sizeError),
                    std::filesystem::last_write_time(file.Source, timeError)};
  if (sizeError || timeError)
    throw BuildError(file.Place + ": " + file.Source.string() + ": cannot read the source's size and time");
  return state;
}

uint64_t FilePacker::BytesRead() const {
  std::lock_guard lock(mutex_);
  return bytesRead_;
}

void FilePacker::Work() {
  for (;;) {
    Piece* piece;
    {
      std::unique_lock lock(mutex_);
      // With 8 threads the window is 32: once 10 pieces are taken, those up to index 41 may start.
      changed_.wait(lock, [&] { return stop_ || next_ >= pieces_.size() || next_ < taken_ + window_; });
      if (stop_ || next_ >= pieces_.size()) return;
      piece = &pieces_[next_++];
    }
    try {
      Compress(*piece);
    } catch (...) {
      // An exception leaving a thread would end the process, so it is kept for Take to rethrow
      // when it reaches this piece.
      piece->Failure = std::current_exception();
    }
    {
      std::lock_guard lock(mutex_);
      // Done goes last and under the mutex: a reader that sees it also sees Packed, Adler and
      // Failure complete.
      piece->Done = true;
    }
    changed_.notify_all();
  }
}

void FilePacker::Compress(Piece& piece) {
  const ManifestFile& file = files_[piece.File];
  const std::string where = file.Place + ": " + file.Source.string();
  try {
    // Only the worker of piece 0 writes the file's record, and Take reads it after waiting for
    // every piece.
    if (piece.Index == 0) {
      records_[piece.File] = file.Record;
      StampFileRecord(file, records_[piece.File], epoch_);
    }
    const uint64_t start = piece.Index * DeflatePieceSize;
    const auto size = static_cast<size_t>(std::min<uint64_t>(DeflatePieceSize, file.SourceSize - start));
    const bool last = piece.Index + 1 == DeflatePieceCount(file.SourceSize);
    const std::string plain = ReadPiece(file, start, size, last, where);
    piece.Packed = DeflatePiece(plain, level_, last);
    piece.Adler = Adler32(plain);
    std::lock_guard lock(mutex_);
    bytesRead_ += size;
  } catch (const BuildError&) {
    throw;
  } catch (const std::exception& failure) {
    throw BuildError(where + ": " + failure.what());
  }
}

// Files must be taken in order: a piece beyond the window never starts while the earlier ones
// remain untaken, and the wait would not end.
FileRecord FilePacker::Take(size_t i, const Sink& sink, const std::function<void()>& tick) {
  uint32_t adler = 1;
  uint64_t packedSize = 0;
  const auto emit = [&](const std::string& bytes) {
    sink(bytes.data(), bytes.size());
    packedSize += bytes.size();
  };
  for (size_t p = firstPiece_[i]; p < firstPiece_[i + 1]; ++p) {
    Piece& piece = pieces_[p];
    {
      std::unique_lock lock(mutex_);
      while (!piece.Done) {
        changed_.wait_for(lock, std::chrono::milliseconds(250));
        // The lock is released so that tick may call BytesRead, which takes the same mutex.
        lock.unlock();
        tick();
        lock.lock();
      }
    }
    if (piece.Failure) std::rethrow_exception(piece.Failure);
    if (p == firstPiece_[i]) emit(ZlibHeader(level_));
    emit(piece.Packed);
    const uint64_t start = piece.Index * DeflatePieceSize;
    // Combining needs the length of the piece being appended, which is shorter for a file's last
    // piece.
    adler = CombineAdler32(adler, piece.Adler, std::min<uint64_t>(DeflatePieceSize, files_[i].SourceSize - start));
    {
      std::lock_guard lock(mutex_);
      // The swap frees the buffer, which clear() need not do; the window bounds memory only if
      // taken pieces give theirs back.
      std::string().swap(piece.Packed);
      taken_ = p + 1;
    }
    changed_.notify_all();
  }
  emit(ZlibTrailer(adler));

  const ManifestFile& file = files_[i];
  const std::string where = file.Place + ": " + file.Source.string();
  if (sourceRead_) sourceRead_(file.Source);
  const SourceState after = StateOf(file);
  // The second comparison catches a change between reading the manifest and constructing the
  // packer.
  if (after != before_[i] || before_[i].Size != file.SourceSize)
    throw BuildError(where + ": the source changed while it was compressed (" + std::to_string(file.SourceSize) +
                     " bytes when the manifest was read, " + std::to_string(after.Size) +
                     " now); build again once nothing writes it");
  if (file.SourceSize > UINT32_MAX) throw BuildError(where + ": larger than 4 GB, more than a file size field holds");
  // The packed size is only known now, when the stream has already gone to sink; the limit is that
  // of the signed field.
  if (packedSize > static_cast<uint64_t>(INT32_MAX))
    throw BuildError(where + ": the compressed data exceeds 2 GB, more than a packed size field holds");
  FileRecord record = records_[i];
  record.FileSize = static_cast<uint32_t>(file.SourceSize);
  record.PackedSize = static_cast<int32_t>(packedSize);
  record.DataChecksum = adler;
  return record;
}
