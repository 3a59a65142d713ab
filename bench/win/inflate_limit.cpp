// The physical limit of installing a setup here: a bare loop that reads every file's zlib stream
// out of the slices and inflates it, through 64 KiB buffers, straight into its destination below a
// folder, with nothing else around it (no temporary names, times, attributes, checks or window).
// Usage: inflate_limit <setup folder> <destination folder>; prints the seconds it took.
#include <windows.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/pathtext.h"
#include "startup/constants.h"
#include "startup/globals.h"
#include "startup/setupdata.h"
#include "startup/winversion.h"

namespace {

// One size for both buffers: it sizes the vectors in main, caps each ReadFile and sets avail_out,
// so these must stay equal.
constexpr DWORD BufferSize = 65536;
// Skipped only where a stream continues in a later slice; the first slice is entered at the
// record's own offset.
constexpr LONG SliceHeaderBytes = 12;
constexpr LONG FileDataHeaderBytes = 4;

// The caller owns the returned handle. A slice that cannot be opened throws, which ends the whole
// run in main.
HANDLE OpenSlice(const std::string& folder, int disk, LONG offset) {
  const std::string name = folder + "\\SETUP." + std::to_string(disk);
  const HANDLE file = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + name);
  SetFilePointer(file, offset, nullptr, FILE_BEGIN);
  return file;
}

void MakeDirectories(const std::string& dir) {
  // The recursion stops at a path that exists or has at most three characters, such as "C:\".
  if (dir.size() <= 3 || GetFileAttributesA(dir.c_str()) != INVALID_FILE_ATTRIBUTES) return;
  // Parents come first, since CreateDirectoryA makes only the last component of a path.
  MakeDirectories(StripBackslash(DirectoryPart(dir)));
  CreateDirectoryA(dir.c_str(), nullptr);
}

void Inflate(const std::string& folder, const FileLocationRecord& location, int32_t packedSize, const std::string& dest,
             std::vector<Bytef>& in, std::vector<Bytef>& out) {
  MakeDirectories(StripBackslash(DirectoryPart(dest)));
  const HANDLE target = CreateFileA(dest.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (target == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + dest);
  int disk = location.FirstDisk;
  HANDLE slice = OpenSlice(folder, disk, location.StartOffset + FileDataHeaderBytes);
  z_stream stream{};
  inflateInit(&stream);
  // Packed bytes still to be read, counted across slices. With 100000 packed bytes and 70000 of
  // them in the first slice, the reads return 65536, 4464 and 0, and the next slice gives the last
  // 30000.
  int64_t left = packedSize;
  int result = Z_OK;
  while (result != Z_STREAM_END) {
    // When the output buffer filled up first, input is left over and the next round goes on with
    // it.
    if (stream.avail_in == 0) {
      DWORD got = 0;
      ReadFile(slice, in.data(), static_cast<DWORD>(std::min<int64_t>(BufferSize, left)), &got, nullptr);
      while (got == 0 && left > 0) {  // the stream goes on in the next slice
        CloseHandle(slice);
        slice = OpenSlice(folder, ++disk, SliceHeaderBytes);
        ReadFile(slice, in.data(), static_cast<DWORD>(std::min<int64_t>(BufferSize, left)), &got, nullptr);
      }
      left -= got;
      stream.next_in = in.data();
      stream.avail_in = got;
    }
    stream.next_out = out.data();
    stream.avail_out = BufferSize;
    result = inflate(&stream, Z_NO_FLUSH);
    // Once left is 0 and the input is used up, inflate makes no progress and returns Z_BUF_ERROR,
    // so a stream cut short ends here instead of looping.
    if (result != Z_OK && result != Z_STREAM_END) throw std::runtime_error("damaged data for " + dest);
    DWORD written = 0;
    WriteFile(target, out.data(), BufferSize - stream.avail_out, &written, nullptr);
  }
  inflateEnd(&stream);
  CloseHandle(slice);
  CloseHandle(target);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: inflate_limit <setup folder> <destination folder>\n");
    return 2;
  }
  try {
    InitWindowsVersion();
    const std::string folder = argv[1];
    SetupData data;
    LoadSetupData(folder + "\\SETUP.0", 0, data);
    // The destination folder reaches the file paths only through this global, so it is set before
    // SubstituteConstants runs.
    ChosenDir = argv[2];

    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    std::vector<Bytef> in(BufferSize), out(BufferSize);
    for (size_t i = 0; i < data.Entries.Files.size(); ++i) {
      const FileRecord& file = data.Entries.Files[i];
      // A file and its location are paired by their index.
      Inflate(folder, data.Entries.FileLocations[i], file.PackedSize, SubstituteConstants(file.DestPath.Text()), in, out);
    }
    QueryPerformanceCounter(&end);
    std::printf("%.3f\n", static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "inflate_limit: %s\n", error.what());
    return 1;
  }
}
