// Writes the end of a program that carries its setup (onefile_format.h).
#pragma once

#include <string>

#include "formats/onefile/onefile_format.h"

// What follows the file data, which ends at locator.FilesEnd: zero bytes up to a multiple of 8,
// then the locator.
std::string LocatorTrailer(const OneFileLocator& locator);
