/*
 * Compresses through libdeflate where the build defines OB_HAVE_LIBDEFLATE; otherwise reports that
 * it is unavailable and throws when called, so callers must ask WholeCompressAvailable first.
 */
#include "compiler/whole_compress.h"

#include <stdexcept>

#if defined(OB_HAVE_LIBDEFLATE)
#include <libdeflate.h>

#include <memory>

bool WholeCompressAvailable() { return true; }

std::string CompressWhole(std::string_view plain, int level) {
  // The deleter frees the compressor on the throwing paths too.
  const std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> compressor(
      libdeflate_alloc_compressor(level), &libdeflate_free_compressor);
  if (!compressor) throw std::runtime_error("cannot set up the compressor");
  // The bound covers the worst case, so incompressible data still fits; the unused tail is cut off
  // below.
  std::string packed(libdeflate_zlib_compress_bound(compressor.get(), plain.size()), '\0');
  const size_t size =
      libdeflate_zlib_compress(compressor.get(), plain.data(), plain.size(), packed.data(), packed.size());
  if (size == 0) throw std::runtime_error("compression failed");
  packed.resize(size);
  return packed;
}

#else

bool WholeCompressAvailable() { return false; }

std::string CompressWhole(std::string_view, int) { throw std::logic_error("no whole-file compressor in this build"); }

#endif
