// The uninstall log reader over arbitrary files: it refuses what is not a sound log, and what it
// accepts survives saving and reading back unchanged.
#include <string>

#include "common/binfile.h"
#include "common/errors.h"
#include "tests/fuzz/fuzz_input_file.h"
#include "uninstlog/undolog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteFuzzInput(data, size);
  TUndoChanges log;
  try {
    log.LoadFromFile(FuzzInputPath());
  } catch (const EUninstallLogDamaged&) {
    return 0;
  } catch (const EInOutError&) {
    return 0;
  }
  const std::string copy = FuzzInputPath() + ".saved";
  log.SaveToFile(copy);
  TUndoChanges again;
  again.LoadFromFile(copy);
  if (again.AppName != log.AppName || again.AppDir != log.AppDir || again.AdminInstall != log.AdminInstall ||
      again.Records().size() != log.Records().size())
    __builtin_trap();
  for (size_t i = 0; i < log.Records().size(); ++i) {
    const UndoRecord &a = log.Records()[i], &b = again.Records()[i];
    if (a.Kind != b.Kind || a.ExtraData != b.ExtraData || a.Data != b.Data) __builtin_trap();
  }
  std::remove(copy.c_str());
  return 0;
}
