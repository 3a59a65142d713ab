// The end of a one-file program and the PE headers on the way to it, on arbitrary bytes: a locator
// taken as found describes offsets that lie in order inside the file and that setup can read; the
// signature's place and the version resource, when found, lie inside the file too. Seeds in
// corpus/onefile: the 64-bit example program with stand-in setup data, file data and a locator,
// the same behind a certificate table, and a damaged locator.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "formats/onefile/onefile_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const ReadAtFunction readAt = ReaderOf(bytes);
  const LocatorSearch search = FindLocator(readAt, size);
  if (search.State == LocatorState::Found) {
    const OneFileLocator& l = search.Locator;
    if (!(l.DataOffset < l.FilesOffset && l.FilesOffset <= l.FilesEnd && uint64_t{l.FilesEnd} + LocatorSize <= size &&
          l.FilesOffset <= 0x7FFFFFFFu))
      std::abort();
  }
  if (const auto headers = PeHeaders::Read(readAt, size)) {
    if (SignedContentEnd(readAt, size, *headers) > size) std::abort();
    if (const auto version = FindVersionResource(readAt, size, *headers))
      if (version->DataOffset > size || version->Size > size - version->DataOffset) std::abort();
  }
  return 0;
}
