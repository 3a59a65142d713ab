#include "install/prefetch.h"

#include <windows.h>

#include <cstring>

#include "install/filedata.h"
#include "system/syslibrary.h"

namespace {

// Slim locks and condition variables (Windows Vista and later) wait without a round trip to the
// system while the other side keeps up; looked up at run time for the older versions.
struct SyncFunctions {
  decltype(&AcquireSRWLockExclusive) Acquire = nullptr;
  decltype(&ReleaseSRWLockExclusive) Release = nullptr;
  decltype(&SleepConditionVariableSRW) Sleep = nullptr;
  decltype(&WakeAllConditionVariable) WakeAll = nullptr;

  bool Load() {
    Acquire = SystemFunction<decltype(Acquire)>("kernel32.dll", "AcquireSRWLockExclusive");
    Release = SystemFunction<decltype(Release)>("kernel32.dll", "ReleaseSRWLockExclusive");
    Sleep = SystemFunction<decltype(Sleep)>("kernel32.dll", "SleepConditionVariableSRW");
    WakeAll = SystemFunction<decltype(WakeAll)>("kernel32.dll", "WakeAllConditionVariable");
    return Acquire && Release && Sleep && WakeAll;
  }
};

// Four slots keep the thread a quarter of a mebibyte ahead: enough for the many small files
// between two large ones, and each more slot is that much more of the working set.
constexpr size_t SlotCount = 4;
constexpr uint32_t SlotSize = 65536;

enum class ChunkKind { Data, EndOk, EndFailed };

struct Chunk {
  size_t Index = 0;           // the entry the data belongs to
  ChunkKind Kind = ChunkKind::Data;
  uint32_t Size = 0;          // bytes of data
  uint32_t Compressed = 0;    // compressed bytes read for them
};

// The thread's own error mode (Windows 7 and later): a disk taken out fails the thread's calls
// instead of the system asking for it, which only the installation may do. The process's error
// mode, which FileExists changes for each call on the installation's thread, stays untouched.
using SetThreadErrorModeFunction = BOOL(WINAPI*)(DWORD, DWORD*);

// The thread's test for a slice: FileExists without the change of the process's error mode.
bool SliceFileThere(const std::string& name) {
  const DWORD attributes = GetFileAttributesA(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The thread ends: a stop was asked for, or a slice is not there (the installation asks for the
// disk itself).
struct StopReading {};

}  // namespace

struct TDataPrefetch::State {
  SyncFunctions Sync;
  SetThreadErrorModeFunction SetThreadErrorMode = nullptr;
  SRWLOCK Lock = SRWLOCK_INIT;
  CONDITION_VARIABLE Filled = CONDITION_VARIABLE_INIT;  // a chunk was published, or the thread ended
  CONDITION_VARIABLE Freed = CONDITION_VARIABLE_INIT;   // a slot was freed, or a stop was asked for

  // The ring: Count chunks from Head on are published; the slot at (Head + Count) is the one the
  // thread fills next, once Count < SlotCount.
  Chunk Chunks[SlotCount];
  std::unique_ptr<char[]> Buffers;
  size_t Head = 0, Count = 0;
  bool StopAsked = false;
  bool ThreadEnded = false;
  size_t NextTake = 0;  // entries before it are taken or passed over

  std::string Source;       // the single file, or the folder of the slices
  int32_t FilesOffset = 0;  // 0: the data lies in the slices
  const EntryLists* Entries = nullptr;
  HANDLE Thread = nullptr;

  // The thread's own: the slice open in its source with the read-ahead, if that is open; 0 for
  // none.
  int32_t OpenDisk = 0;

  char* Buffer(size_t slot) { return Buffers.get() + slot * SlotSize; }
  void Lock_() { Sync.Acquire(&Lock); }
  void Unlock() { Sync.Release(&Lock); }

  void Run();
};

namespace {

// The thread's view of one entry's data: fills the ring's free slots in order.
class RingOutput : public DataOutput, public FileDataHost {
public:
  RingOutput(TDataPrefetch::State& state, size_t index) : s_(state), index_(index) {}

  void Write(const void* buffer, uint32_t count) override {
    const char* from = static_cast<const char*>(buffer);
    while (count > 0) {
      if (!haveSlot_) WaitForSlot();
      const uint32_t room = SlotSize - size_;
      const uint32_t part = count < room ? count : room;
      std::memcpy(s_.Buffer(slot_) + size_, from, part);
      size_ += part;
      from += part;
      count -= part;
      if (size_ == SlotSize) Publish(ChunkKind::Data);
    }
  }
  void DataRead(uint32_t count) override {
    compressed_ += count;
    s_.Lock_();
    const bool stop = s_.StopAsked;
    s_.Unlock();
    if (stop) throw StopReading();
  }
  // Slices are looked for where the installation finds them before any disk was asked for; the
  // thread does not read LastDiskDir, which the installation changes. The caller opens the slice
  // at once: Run for the entry's first slice, the reader where the data runs on into the next,
  // without the read-ahead (the next entry opens that one afresh).
  std::string FindSliceFile(int32_t disk) override {
    s_.OpenDisk = 0;
    std::string name = LocateSliceFile(disk, s_.Source, s_.Source, SliceFileThere);
    if (name.empty()) throw StopReading();
    return name;
  }
  int64_t ProgressMark() override { return 0; }
  void RestoreProgress(int64_t) override {}

  // The entry's end: the last data with the verdict.
  void Finish(bool ok) {
    if (!haveSlot_) WaitForSlot();
    Publish(ok ? ChunkKind::EndOk : ChunkKind::EndFailed);
  }

private:
  void WaitForSlot() {
    s_.Lock_();
    while (s_.Count == SlotCount && !s_.StopAsked) s_.Sync.Sleep(&s_.Freed, &s_.Lock, INFINITE, 0);
    const bool stop = s_.StopAsked;
    slot_ = (s_.Head + s_.Count) % SlotCount;
    s_.Unlock();
    if (stop) throw StopReading();
    haveSlot_ = true;
    size_ = 0;
  }
  void Publish(ChunkKind kind) {
    s_.Chunks[slot_] = {index_, kind, size_, compressed_};
    compressed_ = 0;
    haveSlot_ = false;
    s_.Lock_();
    ++s_.Count;
    s_.Sync.WakeAll(&s_.Filled);
    s_.Unlock();
  }

  TDataPrefetch::State& s_;
  size_t index_;
  bool haveSlot_ = false;
  size_t slot_ = 0;
  uint32_t size_ = 0;
  uint32_t compressed_ = 0;
};

}  // namespace

void TDataPrefetch::State::Run() {
  if (SetThreadErrorMode) SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, nullptr);
  try {
    SourceFile source;
    if (FilesOffset != 0) {
      source.Open(Source);
      // The files' data lie one after the other: the seek to the next one and the read of its
      // signature are served from what was read ahead.
      source.File.ReadAhead(BinaryFile::ReadAheadSize);
    }
    for (size_t index = 0; index < Entries->Files.size(); ++index) {
      RingOutput output(*this, index);
      bool ok = true;
      try {
        // A slice stays open from one entry to the next in it, its header checked once, where the
        // installation opens it for each file: the thread spends its time decompressing.
        const int32_t disk = Entries->FileLocations[index].FirstDisk;
        if (FilesOffset == 0 && !(OpenDisk == disk && source.SliceOpen())) {
          source.Open(output.FindSliceFile(disk));
          source.File.ReadAhead(BinaryFile::ReadAheadSize);
          OpenDisk = disk;
        }
        ExtractFileData(Entries->Files[index], Entries->FileLocations[index], FilesOffset, source, output, output);
      } catch (const StopReading&) {
        throw;
      } catch (...) {
        ok = false;  // the installation reads this one itself and reports what is wrong
        // After a read error the slice is in no known state: opened afresh for the next entry.
        if (FilesOffset == 0) source.Close();
      }
      output.Finish(ok);
    }
  } catch (...) {
    // Stopped, a slice not found, or the single file could not be opened: the installation reads
    // the rest itself.
  }
  Lock_();
  ThreadEnded = true;
  Sync.WakeAll(&Filled);
  Unlock();
}

namespace {

DWORD WINAPI RunPrefetchThread(void* state) {
  static_cast<TDataPrefetch::State*>(state)->Run();
  return 0;
}

}  // namespace

TDataPrefetch::TDataPrefetch(const std::string& source, int32_t filesOffset, const EntryLists& entries)
    : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.ThreadEnded = true;
  if (!s.Sync.Load()) return;
  s.Source = source;
  s.FilesOffset = filesOffset;
  s.Entries = &entries;
  s.SetThreadErrorMode = SystemFunction<SetThreadErrorModeFunction>("kernel32.dll", "SetThreadErrorMode");
  // Slices may lie on a disk that is changed during the installation: without an error mode of
  // its own the thread could make the system ask for one, so Windows Vista reads them directly.
  if (s.FilesOffset == 0 && !s.SetThreadErrorMode) return;
  s.Buffers = std::make_unique<char[]>(SlotCount * SlotSize);
  s.ThreadEnded = false;
  s.Thread = CreateThread(nullptr, 256 * 1024, RunPrefetchThread, &s, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (!s.Thread) s.ThreadEnded = true;
}

TDataPrefetch::~TDataPrefetch() { Stop(); }

void TDataPrefetch::Stop() noexcept {
  State& s = *state_;
  if (s.Thread) {
    s.Lock_();
    s.StopAsked = true;
    s.Sync.WakeAll(&s.Freed);
    s.Unlock();
    WaitForSingleObject(s.Thread, INFINITE);
    CloseHandle(s.Thread);
    s.Thread = nullptr;
  }
  s.ThreadEnded = true;
  s.Count = 0;
}

TPrefetchResult TDataPrefetch::TakeFileData(size_t index, BinaryFile& dest, FileDataHost& host) {
  State& s = *state_;
  if (!s.Thread || index < s.NextTake) return TPrefetchResult::NotAvailable;
  s.NextTake = index + 1;
  bool started = false;
  for (;;) {
    s.Lock_();
    while (s.Count == 0 && !s.ThreadEnded) s.Sync.Sleep(&s.Filled, &s.Lock, INFINITE, 0);
    const bool empty = s.Count == 0;
    const Chunk chunk = empty ? Chunk{} : s.Chunks[s.Head];
    s.Unlock();
    // The thread always ends an entry it began, so an empty ring here means it ended early.
    if (empty) return started ? TPrefetchResult::Failed : TPrefetchResult::NotAvailable;
    if (chunk.Index > index) return TPrefetchResult::NotAvailable;  // cannot happen: entries come in order

    // The slot is freed whatever happens while its data is written.
    struct FreeSlot {
      State& s;
      ~FreeSlot() {
        s.Lock_();
        s.Head = (s.Head + 1) % SlotCount;
        --s.Count;
        s.Sync.WakeAll(&s.Freed);
        s.Unlock();
      }
    } freeSlot{s};
    if (chunk.Index < index) continue;  // an entry passed over
    if (chunk.Kind == ChunkKind::EndFailed) return started ? TPrefetchResult::Failed : TPrefetchResult::NotAvailable;
    started = true;
    if (chunk.Size > 0) dest.WriteExact(s.Buffer(s.Head), chunk.Size);
    host.DataRead(chunk.Compressed);
    if (chunk.Kind == ChunkKind::EndOk) return TPrefetchResult::Taken;
  }
}
