// Finds the locator of a program that carries its setup (onefile_format.h), also after the
// program has been signed. The bytes are untrusted: nothing outside the file is read, and a
// locator whose checksum or offsets do not fit is reported as damaged, not used.
#pragma once

#include <string>

#include "formats/onefile/onefile_format.h"
#include "formats/pe/pe_image.h"

enum class LocatorState {
  None,     // no locator: a plain program, or not a program at all
  Found,    // a sound locator
  Damaged,  // the signature is there, the rest does not fit
};

struct LocatorSearch {
  LocatorState State = LocatorState::None;
  OneFileLocator Locator;  // when found
};

// Looks at the end of the content that a signature would cover (the whole file when the file is
// no PE file or carries no signature).
LocatorSearch FindLocator(const ReadAtFunction& readAt, uint64_t fileSize);

// The same for a file on disk; nothing found when it cannot be read. Raises nothing.
LocatorSearch FindLocatorInFile(const std::string& path);
