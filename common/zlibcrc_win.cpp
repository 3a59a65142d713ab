// A stand-in for zlib's crc32, linked into each shipped program itself so that the library's is
// left out. The library's computes several bytes at a time through tables of some 5 KB, a speed
// that the programs have no use for: they check only the 20 bytes of a one-file locator with it,
// and inflate calls it only for gzip streams, which they never read (theirs carry Adler-32).
// Should the library's file be needed for another of its functions, the link fails on the doubled
// definition rather than growing quietly.
#include <zlib.h>

#include "common/crc32.h"

extern "C" uLong crc32(uLong crc, const Bytef* buf, uInt len) {
  if (!buf) return 0;
  return Crc32(static_cast<uint32_t>(crc), buf, len);
}
