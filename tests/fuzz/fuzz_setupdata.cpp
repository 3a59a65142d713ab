// LoadSetupData on arbitrary files: it must end in one of its documented errors, never crash.
#include "common/errors.h"
#include "startup/block.h"
#include "startup/setupdata.h"
#include "startup/winversion.h"
#include "tests/fuzz/fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte picks the running platform, so both halves of the version words are used.
  IsNT = size > 0 && (data[0] & 1);
  WindowsVersion = 0x0400;
  IsWin4 = true;
  WriteFuzzInput(data, size);
  SetupData loaded;
  try {
    LoadSetupData(FuzzInputPath(), 0, loaded);
  } catch (const EAbort&) {         // FatalError: signature, damaged data, version
  } catch (const EInOutError&) {    // the file ends before the data
  } catch (const EZlibError&) {     // zlib's other codes
  } catch (const EOutOfMemory&) {
  }
  return 0;
}
