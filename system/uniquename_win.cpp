#include "common/random.h"
#include "common/sysdirs.h"
#include "system/fileutil.h"
#include "system/namecode.h"

std::string MakeUniqueName(const std::string& directory, const std::string& extension) {
  return FindFreeName(directory, extension, RandomBelow(NameCodeCount),
                      [](const std::string& name) { return PathExists(name); });
}
