#include "common/pathtext.h"
#include "system/fileutil.h"
#include "system/handles.h"

bool DeletePathTree(const std::string& path, bool isDir, bool deleteFiles, bool deleteSubdirs,
                    TDeleteDirProc removeDir, void* param) {
  bool result = true;
  if (deleteFiles) {
    const std::string base = isDir ? AppendBackslash(path) : DirectoryPart(path);
    const std::string pattern = isDir ? base + "*" : path;
    TFindHandle find(pattern);
    for (bool more = find.Found(); more; more = find.Next()) {
      const WIN32_FIND_DATAA& entry = find.Data();
      const std::string name = entry.cFileName;
      const std::string full = base + name;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
        SetFileAttributesA(full.c_str(), entry.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
      if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        DeleteFileA(full.c_str());
      } else if (deleteSubdirs && name != "." && name != "..") {
        if (!DeletePathTree(full, true, true, true, removeDir, param)) result = false;
      }
    }
  }
  if (isDir) {
    if (removeDir ? !removeDir(path, param) : !RemoveDirectoryA(path.c_str())) result = false;
  }
  return result;
}
