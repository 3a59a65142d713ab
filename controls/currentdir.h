// The process's current directory, as the drive and directory controls move it.
#pragma once

#include <string>

std::string CurrentDirectory();
// Makes path the current directory; raises EInOutError with the system's error code on failure.
// A drive alone ("D:") goes to that drive's current directory.
void ChangeCurrentDirectory(const std::string& path);
// The same, ignoring failure.
void TryChangeCurrentDirectory(const std::string& path);

// The parts of a path the directory list is asked to move to, resolved against the current
// directory: the drive letter (0 for a network path), the directory part (relative to the drive's
// root, or with the server and share when the letter is 0) and a file part, which is left only when
// it has wildcards or names an existing file. A path in brackets ("[...]") is taken as a directory
// part as it is. Raises EInOutError when the directory part does not exist. The current directory
// is the same afterwards, also after an error.
struct TSplitPath {
  char drive;
  std::string dirPart;
  std::string filePart;
};
TSplitPath SplitDirectoryPath(const std::string& path);
