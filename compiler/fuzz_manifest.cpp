// libFuzzer target: the manifest reader on arbitrary text. A ManifestError is the expected
// answer to bad input; anything else escaping, or a crash, is a fault.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "compiler/manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    // Sources are looked up in a folder that holds nothing, so only the text is exercised.
    ParseManifest(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.toml", "/nonexistent-ombrel-fuzz");
  } catch (const ManifestError&) {
  }
  return 0;
}
