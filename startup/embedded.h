// A setup.exe that carries its setup (formats/onefile): the setup data and the file data appended
// to the program itself. Started without "/SL", it runs in single-file mode on its own file.
#pragma once

#include <string>

#include "startup/startupoptions.h"

// When params are not single-file mode and programFile carries a setup, makes them single-file
// mode on programFile with the offsets its locator names; SourceDir stays the program's folder.
// A damaged locator ends the startup through FatalError as damaged setup data does, with its
// exit code.
void UseEmbeddedSetup(StartupParams& params, const std::string& programFile);
