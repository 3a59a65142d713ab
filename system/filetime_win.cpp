#include "system/fileutil.h"
#include "system/handles.h"

bool GetFileTimeOf(const std::string& file, FILETIME& time) {
  TFindHandle find(file);
  if (find.Found() && !(find.Data().dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    time = find.Data().ftLastWriteTime;
    return true;
  }
  time = FILETIME{0, 0};
  return false;
}
