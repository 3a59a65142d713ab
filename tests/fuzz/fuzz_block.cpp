// ReadBlock over arbitrary files: block after block, each read with the size its header claims,
// so that the checks behind the size check are reached.
#include "common/binfile.h"
#include "common/errors.h"
#include "startup/block.h"
#include "tests/fuzz/fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteFuzzInput(data, size);
  BinaryFile file(FuzzInputPath(), BinaryFile::Mode::ReadShared);
  std::string block;
  size_t at = 0;
  try {
    while (at + BlockHeaderSize <= size) {
      const auto plainSize = static_cast<int32_t>(data[at + 8] | data[at + 9] << 8 | data[at + 10] << 16 |
                                                  static_cast<uint32_t>(data[at + 11]) << 24);
      ReadBlock(file, block, plainSize);
      if (block.size() != static_cast<size_t>(plainSize)) __builtin_trap();
      at = file.Position();
    }
  } catch (const EZlibError&) {
  } catch (const EInOutError&) {
  } catch (const EOutOfMemory&) {
  }
  return 0;
}
