#include "formats/slices/slice_reader.h"

#include <algorithm>
#include <utility>

#include "formats/slices/slice_format.h"
#include "startup/block.h"

ESourceCorrupted::ESourceCorrupted(std::string reason)
    : Exception("Die Quelldatei ist fehlerhaft"), reason_(std::move(reason)) {}

void SourceIsCorrupted(const std::string& reason) { throw ESourceCorrupted(reason); }

void SourceFile::Open(const std::string& fileName) {
  HeaderChecked = false;
  File.Open(fileName, BinaryFile::Mode::ReadShared);
}

void ReadSliceHeader(BinaryFile& file) {
  char header[SliceHeaderSize];
  // A file too short for the header is a damaged slice like any other, not a read error.
  const uint32_t got = file.Read(header, SliceHeaderSize);
  if (got < SliceSignature.size() || std::string_view(header, SliceSignature.size()) != SliceSignature)
    SourceIsCorrupted("no slice signature");
  if (got < SliceHeaderSize) SourceIsCorrupted("the slice header is cut short");
  const auto* size = reinterpret_cast<const uint8_t*>(header + SliceSignature.size());
  const uint32_t total = size[0] | size[1] << 8 | size[2] << 16 | static_cast<uint32_t>(size[3]) << 24;
  const uint64_t actual = file.Size();
  if (total != actual)
    SourceIsCorrupted("the slice header gives " + std::to_string(total) + " bytes, the file has " +
                      std::to_string(actual));
}

void ReadSliceHeader(BinaryFile& file, int32_t disk) {
  try {
    ReadSliceHeader(file);
  } catch (const ESourceCorrupted& error) {
    SourceIsCorrupted(SliceFileName(disk) + ": " + error.Reason());
  }
}

namespace {

// The open slice ended before the data did: go on right after the header of the next slice,
// unless this was the last slice the data may reach.
void ContinueInNextSlice(ExtractContext& context) {
  if (context.SingleFile) SourceIsCorrupted("the data runs past the end of the file");
  // At or beyond LastDisk (a location whose LastDisk lies before its FirstDisk): stop here
  // rather than asking for slice after slice.
  if (context.CurrentDisk >= context.LastDisk)
    SourceIsCorrupted("the data runs past the end of " + SliceFileName(context.CurrentDisk) + ", its last slice");
  context.Source->Close();
  ++context.CurrentDisk;
  context.Source->Open(context.Host->FindSliceFile(context.CurrentDisk));
  ReadSliceHeader(context.Source->File, context.CurrentDisk);
  context.Source->HeaderChecked = true;
}

// Runs the decompressor over the file's data; returns the Adler-32 of what it produced.
uint32_t InflateFileData(ExtractContext& context) {
  uint32_t checksum = 0;
  try {
    if (InflateStream(ReadFileData, WriteFileData, &context, checksum, context.Source->Workspace)) return checksum;
  } catch (const EZlibDataError&) {
    SourceIsCorrupted("damaged compressed data");
  }
  // WriteFileData raises instead of refusing bytes, so this is not reached today.
  SourceIsCorrupted("the decompressed data was refused");
}

}  // namespace

uint32_t ReadFileData(void* buffer, uint32_t wanted, void* context) {
  auto& x = *static_cast<ExtractContext*>(context);
  const uint32_t result = x.BytesLeft > 0 ? std::min(wanted, static_cast<uint32_t>(x.BytesLeft)) : 0;
  auto* at = static_cast<uint8_t*>(buffer);
  uint32_t count = result;
  while (count != 0) {
    const uint32_t got = x.Source->File.Read(at, count);
    x.BytesLeft -= static_cast<int32_t>(got);
    if (got == count) break;
    count -= got;
    at += got;
    ContinueInNextSlice(x);
  }
  // Once per block: the gauge and the cancel check.
  x.Host->DataRead(result);
  return result;
}

uint32_t WriteFileData(const void* buffer, uint32_t count, void* context) {
  auto& x = *static_cast<ExtractContext*>(context);
  // In 64 bits: an ExpectedSize below 0 (a size of 2 GiB or more) takes no byte at all.
  if (static_cast<int64_t>(x.BytesWritten) + count > x.ExpectedSize)
    SourceIsCorrupted("decompresses to more than its file_size " +
                      std::to_string(static_cast<uint32_t>(x.ExpectedSize)));
  if (x.Output)
    x.Output->Write(buffer, count);
  else if (x.Dest)
    x.Dest->WriteExact(buffer, count);
  x.BytesWritten += static_cast<int32_t>(count);
  return count;
}

namespace {

void Extract(const FileRecord& file, const FileLocationRecord& location, int32_t filesOffset, SourceFile& source,
             BinaryFile* dest, DataOutput* output, FileDataHost& host) {
  const bool singleFile = filesOffset != 0;
  if (!singleFile && !source.HeaderChecked) {
    ReadSliceHeader(source.File, location.FirstDisk);
    source.HeaderChecked = true;
  }
  const int64_t start = static_cast<int64_t>(location.StartOffset) + (singleFile ? filesOffset : 0);
  if (start < 0) SourceIsCorrupted("the data would start before the file does");
  source.File.Seek(static_cast<uint64_t>(start));
  char signature[FileDataHeaderSize];
  if (source.File.Read(signature, FileDataHeaderSize) != FileDataHeaderSize ||
      std::string_view(signature, FileDataHeaderSize) != FileDataSignature)
    SourceIsCorrupted("no file data signature at offset " + std::to_string(location.StartOffset));
  if (file.PackedSize < 0) SourceIsCorrupted("packed_size " + std::to_string(file.PackedSize) + " is negative");

  ExtractContext context;
  context.CurrentDisk = location.FirstDisk;
  context.LastDisk = location.LastDisk;
  context.BytesLeft = file.PackedSize;
  context.ExpectedSize = static_cast<int32_t>(file.FileSize);
  context.SingleFile = singleFile;
  context.Source = &source;
  context.Dest = dest;
  context.Output = output;
  context.Host = &host;

  const int64_t mark = host.ProgressMark();
  try {
    const uint32_t checksum = InflateFileData(context);
    if (static_cast<int64_t>(context.BytesWritten) != static_cast<int64_t>(file.FileSize))
      SourceIsCorrupted("decompresses to " + std::to_string(context.BytesWritten) + " bytes, file_size is " +
                        std::to_string(file.FileSize));
    if (checksum != file.DataChecksum) SourceIsCorrupted("Adler-32 of the data differs from data_checksum");
  } catch (...) {
    host.RestoreProgress(mark);
    throw;
  }
}

}  // namespace

void ExtractFileData(const FileRecord& file, const FileLocationRecord& location, int32_t filesOffset,
                     SourceFile& source, BinaryFile* dest, FileDataHost& host) {
  Extract(file, location, filesOffset, source, dest, nullptr, host);
}

void ExtractFileData(const FileRecord& file, const FileLocationRecord& location, int32_t filesOffset,
                     SourceFile& source, DataOutput& output, FileDataHost& host) {
  Extract(file, location, filesOffset, source, nullptr, &output, host);
}
