/*
 * Switches a start without single-file parameters to single-file mode when the program's own file
 * carries a locator; without one, params stay as they were.
 */
#include "startup/embedded.h"

#include "common/errors.h"
#include "common/exitcodes.h"
#include "formats/onefile/onefile_reader.h"
#include "startup/setupdata.h"

void UseEmbeddedSetup(StartupParams& params, const std::string& programFile) {
  if (params.SLMode) return;
  const LocatorSearch search = FindLocatorInFile(programFile);
  if (search.State == LocatorState::Damaged) {
    // Set before FatalError, which ends the startup, so that WinMain returns this code.
    RunExitCode = ecBadSetupData;
    FatalError(DamagedSetupDataText);
  }
  if (search.State != LocatorState::Found) return;
  params.SLMode = true;
  params.SLFile = programFile;
  params.SLDataOffset = static_cast<int32_t>(search.Locator.DataOffset);
  params.SLFilesOffset = static_cast<int32_t>(search.Locator.FilesOffset);
}
