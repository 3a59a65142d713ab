/*
 * Finds unused file names by starting the FindFreeName search at a random code. One function only
 * tests for existence, so the name may be taken before it is used; the other creates the file as
 * its test and returns with it open.
 */
#include <windows.h>

#include "common/errors.h"
#include "common/pathtext.h"
#include "common/random.h"
#include "common/sysdirs.h"
#include "system/fileutil.h"
#include "system/namecode.h"

std::string MakeUniqueName(const std::string& directory, const std::string& extension) {
  return FindFreeName(directory, extension, RandomBelow(NameCodeCount),
                      [](const std::string& name) { return PathExists(name); });
}

std::string CreateUniqueFile(const std::string& directory, const std::string& extension, BinaryFile& file) {
  return FindFreeName(AppendBackslash(directory), extension, RandomBelow(NameCodeCount), [&file](const std::string& name) {
    try {
      file.Open(name, BinaryFile::Mode::CreateNewRenamable);
      return false;
    } catch (const EInOutError& error) {
      // Only a name collision moves on to the next code. Any other error, such as a missing
      // folder, would repeat for every name and ends the search.
      if (error.Code() == ERROR_FILE_EXISTS || error.Code() == ERROR_ALREADY_EXISTS) return true;
      throw;
    }
  });
}
