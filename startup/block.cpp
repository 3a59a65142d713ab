#include "startup/block.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "common/binfile.h"
#include "common/lebytes.h"

EZlibDataError::EZlibDataError() : EZlibError("zlib: Compressed data is corrupted") {}

EZlibInternalError::EZlibInternalError(int code)
    : EZlibError(Format("zlib: Internal error. Code %d", code)), code_(code) {}

int CheckZlibResult(int code) {
  if (code == Z_MEM_ERROR) throw EOutOfMemory();
  return code;
}

namespace {

// zlib's allocator: a failed allocation returns no memory, so that zlib reports Z_MEM_ERROR
// instead of an exception crossing the C library.
voidpf ZlibAlloc(voidpf, uInt items, uInt size) {
  const uint64_t bytes = static_cast<uint64_t>(items) * size;
  if (bytes > SIZE_MAX) return Z_NULL;
  return std::malloc(static_cast<size_t>(bytes));
}

void ZlibFree(voidpf, voidpf address) { std::free(address); }

std::unique_ptr<uint8_t[]> AllocateBuffer(uint32_t size) {
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size]);
  if (!buffer) throw EOutOfMemory();
  return buffer;
}

}  // namespace

struct InflateWorkspace::Parts {
  Parts(uint32_t inputSize, uint32_t outputSize)
      : InputSize(inputSize), OutputSize(outputSize), Input(AllocateBuffer(inputSize)), Output(AllocateBuffer(outputSize)) {
    std::memset(&Stream, 0, sizeof Stream);
    Stream.zalloc = ZlibAlloc;
    Stream.zfree = ZlibFree;
  }
  ~Parts() {
    if (Started) inflateEnd(&Stream);
  }

  // Ready for a new stream: zlib's state made at the first, reset for every later one (whatever
  // the one before left behind, also after an exception).
  void Begin() {
    const int result = Started ? inflateReset(&Stream)
                               : CheckZlibResult(inflateInit_(&Stream, "1.1.3", static_cast<int>(sizeof Stream)));
    if (result != Z_OK) throw EZlibInternalError(result);
    Started = true;
    // Input the stream before left unread (bytes after its end, or an exception midway) is not
    // this stream's.
    Stream.next_in = nullptr;
    Stream.avail_in = 0;
  }

  z_stream Stream;
  bool Started = false;
  uint32_t InputSize, OutputSize;
  std::unique_ptr<uint8_t[]> Input, Output;
};

InflateWorkspace::InflateWorkspace(uint32_t inputSize, uint32_t outputSize) noexcept
    : inputSize_(std::clamp<uint32_t>(inputSize, 1, InflateBufferSize)),
      outputSize_(std::clamp<uint32_t>(outputSize, 1, InflateBufferSize)) {}
InflateWorkspace::~InflateWorkspace() = default;
InflateWorkspace::InflateWorkspace(InflateWorkspace&&) noexcept = default;
InflateWorkspace& InflateWorkspace::operator=(InflateWorkspace&&) noexcept = default;

bool InflateStream(InflateReadProc read, InflateWriteProc write, void* context, uint32_t& checksum,
                   InflateWorkspace& workspace) {
  if (!workspace.parts_)
    workspace.parts_ = std::make_unique<InflateWorkspace::Parts>(workspace.inputSize_, workspace.outputSize_);
  InflateWorkspace::Parts& parts = *workspace.parts_;
  parts.Begin();
  z_stream& stream = parts.Stream;
  bool endOfInput = false;
  int result;
  do {
    if (stream.avail_in == 0) {
      stream.next_in = parts.Input.get();
      if (!endOfInput) {
        stream.avail_in = read(parts.Input.get(), parts.InputSize, context);
        if (stream.avail_in == 0) endOfInput = true;
      }
    }
    stream.next_out = parts.Output.get();
    stream.avail_out = parts.OutputSize;
    stream.total_out = 0;
    result = CheckZlibResult(inflate(&stream, endOfInput ? Z_FINISH : Z_NO_FLUSH));
    if (result == Z_DATA_ERROR) throw EZlibDataError();
    if (result != Z_OK && result != Z_STREAM_END) throw EZlibInternalError(result);

    const auto produced = static_cast<uint32_t>(stream.total_out);
    if (produced > 0 && write(parts.Output.get(), produced, context) != produced) return false;
  } while (result != Z_STREAM_END);
  // zlib keeps the Adler-32 of everything it produced as it goes (and has checked it against the
  // stream's own trailer): the same sum, without a second pass over the data.
  checksum = static_cast<uint32_t>(stream.adler);
  return true;
}

bool InflateStream(InflateReadProc read, InflateWriteProc write, void* context, uint32_t& checksum,
                   uint32_t inputSize, uint32_t outputSize) {
  InflateWorkspace workspace(inputSize, outputSize);
  return InflateStream(read, write, context, checksum, workspace);
}

uint32_t InflateReadTransfer(void* buffer, uint32_t capacity, void* context) {
  auto& transfer = *static_cast<InflateTransfer*>(context);
  if (transfer.SourceRemaining <= 0) return 0;
  const uint32_t count = std::min(capacity, static_cast<uint32_t>(transfer.SourceRemaining));
  if (transfer.SourceIsFile) {
    transfer.SourceFile->ReadExact(buffer, count);
  } else {
    std::memcpy(buffer, transfer.SourceMemory, count);
    transfer.SourceMemory += count;
  }
  transfer.SourceRemaining -= static_cast<int32_t>(count);
  return count;
}

uint32_t InflateWriteTransfer(const void* buffer, uint32_t count, void* context) {
  auto& transfer = *static_cast<InflateTransfer*>(context);
  if (transfer.DestLimit != -1 && static_cast<int64_t>(transfer.DestLimit) < count)
    count = transfer.DestLimit < 0 ? 0 : static_cast<uint32_t>(transfer.DestLimit);
  if (transfer.DestIsFile) {
    transfer.DestFile->WriteExact(buffer, count);
  } else if (count > 0) {
    std::memcpy(transfer.DestMemory, buffer, count);
    transfer.DestMemory += count;
  }
  if (transfer.DestLimit != -1) transfer.DestLimit -= static_cast<int32_t>(count);
  return count;
}

bool InflateData(void* source, int32_t sourceRemaining, bool sourceIsFile, void* dest,
                 int32_t destLimit, bool destIsFile, uint32_t& checksum) {
  InflateTransfer transfer;
  if (sourceIsFile)
    transfer.SourceFile = static_cast<BinaryFile*>(source);
  else
    transfer.SourceMemory = static_cast<const uint8_t*>(source);
  if (destIsFile)
    transfer.DestFile = static_cast<BinaryFile*>(dest);
  else
    transfer.DestMemory = static_cast<uint8_t*>(dest);
  transfer.SourceRemaining = sourceRemaining;
  transfer.DestLimit = destLimit;
  transfer.SourceIsFile = sourceIsFile;
  transfer.DestIsFile = destIsFile;
  return InflateStream(InflateReadTransfer, InflateWriteTransfer, &transfer, checksum);
}

namespace {

// ReadBlock's destination: a string that grows as data arrives, up to a limit.
struct GrowingDestination {
  InflateTransfer source;
  std::string* dest;
  uint32_t limit;
};

uint32_t ReadForBlock(void* buffer, uint32_t capacity, void* context) {
  return InflateReadTransfer(buffer, capacity, &static_cast<GrowingDestination*>(context)->source);
}

uint32_t AppendForBlock(const void* buffer, uint32_t count, void* context) {
  auto& target = *static_cast<GrowingDestination*>(context);
  const size_t room = target.limit - target.dest->size();
  const uint32_t taken = count < room ? count : static_cast<uint32_t>(room);
  target.dest->append(static_cast<const char*>(buffer), taken);
  return taken;
}

// Stored data is read in buffer-sized steps, so that a file ending early is noticed before a
// size claimed by the header has been allocated.
uint32_t ReadStoredData(BinaryFile& file, std::string& dest, uint32_t size) {
  uint32_t sum = 1;
  while (dest.size() < size) {
    const size_t done = dest.size();
    const uint32_t step = std::min<uint32_t>(InflateBufferSize, static_cast<uint32_t>(size - done));
    dest.resize(done + step);
    file.ReadExact(dest.data() + done, step);
    sum = static_cast<uint32_t>(adler32(sum, reinterpret_cast<const Bytef*>(dest.data() + done), step));
  }
  return sum;
}

}  // namespace

uint32_t ReadBlock(BinaryFile& file, std::string& dest, int32_t expectedSize) {
  uint8_t header[BlockHeaderSize];
  file.ReadExact(header, sizeof header);
  return ReadBlockAfterHeader(file, header, dest, expectedSize);
}

uint32_t ReadBlockAfterHeader(BinaryFile& file, const uint8_t* header, std::string& dest, int32_t expectedSize) {
  const uint32_t headerChecksum = LoadU32(header);
  const auto storedSize = static_cast<int32_t>(LoadU32(header + 4));
  const auto plainSize = static_cast<int32_t>(LoadU32(header + 8));
  const uint32_t plainChecksum = LoadU32(header + 12);

  if (plainSize != expectedSize || expectedSize < 0) throw EZlibDataError();
  if (adler32(1, header + 4, 12) != headerChecksum) throw EZlibDataError();

  dest.clear();
  uint32_t checksum;
  if (storedSize == -1) {
    checksum = ReadStoredData(file, dest, static_cast<uint32_t>(plainSize));
  } else {
    GrowingDestination target{};
    target.source.SourceFile = &file;
    target.source.SourceIsFile = true;
    target.source.SourceRemaining = storedSize;
    target.dest = &dest;
    target.limit = static_cast<uint32_t>(plainSize);
    // More output than expected makes the stream stop; less is caught here as well, not only
    // by the checksum.
    // One byte of output room beyond the size lets a stream that holds more show itself at once.
    const auto inputSize = static_cast<uint32_t>(std::max(storedSize, 0));
    if (!InflateStream(ReadForBlock, AppendForBlock, &target, checksum, inputSize, target.limit + 1) ||
        dest.size() != target.limit)
      throw EZlibDataError();
  }
  if (checksum != plainChecksum) throw EZlibDataError();
  return checksum;
}
