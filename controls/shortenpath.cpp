#include "controls/shortenpath.h"

#include "common/callback.h"
#include "common/pathtext.h"

namespace {

// Drops the first directory of dir: "\" becomes empty; otherwise a leading "\" is kept aside, a
// previous "...\" (anything beginning with ".": its first four characters) goes, everything up to
// and including the first "\" is replaced by "...\" (or dir becomes empty when there is none), and
// the leading "\" is put back.
void CutFirstDirectory(std::string& dir) {
  if (dir == "\\") {
    dir.clear();
    return;
  }
  const bool root = !dir.empty() && dir[0] == '\\';
  if (root) dir.erase(0, 1);
  if (!dir.empty() && dir[0] == '.') dir.erase(0, 4);
  const size_t pos = dir.find('\\');
  if (pos != std::string::npos)
    dir = "...\\" + dir.substr(pos + 1);
  else
    dir.clear();
  if (root) dir = "\\" + dir;
}

}  // namespace

std::string ShortenPath(const std::string& path, const Callback<int(const std::string&)>& textWidth,
                        int maxWidth) {
  std::string result = path;
  std::string dir = DirectoryPart(path);
  const std::string name = path.substr(dir.size());
  std::string drive;
  if (dir.size() >= 2 && dir[1] == ':') {
    drive = dir.substr(0, 2);
    dir.erase(0, 2);
  }
  while ((!dir.empty() || !drive.empty()) && textWidth(result) > maxWidth) {
    if (dir == "\\...\\") {
      drive.clear();
      dir = "...\\";
    } else if (!dir.empty()) {
      CutFirstDirectory(dir);
    } else {
      drive.clear();
    }
    result = drive + dir + name;
  }
  return result;
}
