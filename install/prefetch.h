// Decompressing file data ahead, on a thread of its own: while the installation creates, renames
// and records one file (calls that wait on the system), the data of the next files is already
// being decompressed. A fixed ring of buffers bounds the memory; the thread waits when the
// installation falls behind.
//
// The thread only reads: it opens the single file, or the slices, for itself and checks each
// file's data as the installation would (slice header, data header, size, Adler-32). Slices are
// looked for only where the installation finds them at its start, beside Setup or in the sibling
// DISK<n> folders; the thread never asks for a disk. Whatever it cannot deliver intact (a slice
// not there, damaged data, a read error, an entry taken twice) the installation reads directly,
// where the new disk is asked for or the fault is reported as usual.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "common/binfile.h"
#include "formats/slices/slice_reader.h"
#include "startup/setupdata.h"

enum class TPrefetchResult {
  NotAvailable,  // nothing was written: read the data directly
  Taken,         // the whole file was written and its data checked
  Failed,        // part was written before the data proved faulty: start again directly
};

class TDataPrefetch {
public:
  // Starts decompressing the entries' data in their order: out of the single file source, whose
  // file data starts at filesOffset, or with filesOffset 0 out of the slices SETUP.<disk> in the
  // folder source or in its sibling folders DISK<disk>, ending at the first slice not found
  // there. Where the system lacks what the thread needs (Windows before Vista; for slices,
  // before Windows 7, where a thread can keep the system from asking for a disk itself), nothing
  // starts and every take is NotAvailable.
  TDataPrefetch(const std::string& source, int32_t filesOffset, const EntryLists& entries);
  ~TDataPrefetch();
  TDataPrefetch(const TDataPrefetch&) = delete;
  TDataPrefetch& operator=(const TDataPrefetch&) = delete;

  // Writes the data of entry index into dest and hands its compressed counts to host.DataRead
  // as the data is taken (gauge and cancel). Entries are taken in ascending order; the data of
  // entries passed over is dropped, and an entry taken before (a retry) is NotAvailable. Raises
  // what dest or host raise; the entry then counts as taken.
  TPrefetchResult TakeFileData(size_t index, BinaryFile& dest, FileDataHost& host);

  // Ends the thread and closes its handle of the single file or slice; every take after it is
  // NotAvailable. Done before a source file is reported as faulty, so that the user may replace
  // it while the message is shown. (Before a disk is asked for the thread has ended by itself: it
  // found the slice no more than the installation.)
  void Stop() noexcept;

  struct State;

private:
  std::unique_ptr<State> state_;
};
