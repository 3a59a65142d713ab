// The text side of the drive combo box and the directory list box: the items of a
// directory, their paths, indents and display case, and the drive texts. Portable: no Windows
// header; the Windows controls supply what the system reports (volume flags, subdirectory names,
// drive types and labels).
#pragma once

#include <string>
#include <vector>

// An item's object in the directory list: 0 a subdirectory, 1 the root or an ancestor, 2 the
// current folder. Also the index of the folder bitmap.
enum FolderKind { fkClosed = 0, fkOpen = 1, fkCurrent = 2 };

struct DirItem {
  std::string name;
  FolderKind kind;
  bool operator==(const DirItem&) const = default;
};

// The drive of a path: the letter and colon ("C:") when the second character is ":", the
// server-and-share part ("\\server\share") of a network path, otherwise empty.
std::string DrivePartOf(const std::string& path);

// ReadDirectories steps 3 and 4: the root (drive part and "\"), the ancestors and the current
// folder of directory. C:\Windows\System gives C:\ (open), Windows (open), System (current);
// the root C:\ gives C:\ (current); \\srv\share\a gives \\srv\share\ (open), a (current).
// selectionIndex receives the index of the last item (the current folder), -1 when there is none.
std::vector<DirItem> PathItems(const std::string& directory, int& selectionIndex);
// ReadDirectories step 5: the subdirectory names sorted without regard to case (code page 1252
// letters), each of kind fkClosed; names equal but for case keep their order.
std::vector<DirItem> SubdirectoryItems(std::vector<std::string> names);

// The full path that item index stands for ("opening" it); empty when index lies outside items.
// Index 0 is the root; a subdirectory is directory joined with its name; the current folder is
// directory; an ancestor is the drive part followed by the rest of directory up to (not including)
// its (index + 1)-th backslash.
std::string ItemPath(const std::string& directory, const std::vector<DirItem>& items, int index);

// Left indent in pixels of item index: 4 x index + 4 for the root, ancestors and current folder;
// for subdirectories 4 x L + 4, L being the number of backslashes in directory with a trailing
// backslash (3 fewer for a network path), one step right of the current folder.
int ItemIndent(const std::string& directory, int index, FolderKind kind);

// The name as the list draws it: unchanged when it ends with "\", or when the volume preserves case
// and the name is not all upper case, or when the volume is case-sensitive; else in lower case
// (PROGRA~1 shows as progra~1 on a volume that preserves but ignores case).
std::string DisplayCase(const std::string& name, bool preserveCase, bool caseSensitive);

// Whether two directory paths are the same: exact comparison when caseSensitive, else ignoring the
// case of code page 1252 letters.
bool SameDirectory(const std::string& a, const std::string& b, bool caseSensitive);
// The text with its code page 1252 letters in upper case, as the system's ANSI case functions
// map them there.
std::string UpperText(const std::string& text);

// The drive kinds of the drive box (the index of the drive bitmap, and each item's object).
enum DriveKind { dkFloppy, dkHard, dkNetwork, dkCdrom, dkRam };
enum TNewTextCase { tcLowerCase, tcUpperCase };

// The drive kind of a system drive type (the values GetDriveType returns: 2 removable, 3 fixed,
// 4 remote, 5 CD-ROM, 6 RAM disk; any other value counts as a fixed disk).
DriveKind DriveKindOfType(unsigned driveType);

// ReadDrives steps 1 to 5: a removable drive is the letter and ":" alone; any other drive is
// "%s: %s" of the letter and its label (or network name). The letter is lower case, upper case
// with tcUpperCase; the label follows the case of the letter. C with SYSTEM gives "c: system" or
// "C: SYSTEM".
std::string DriveItemText(char letter, const std::string& labelOrNetName, bool removable, TNewTextCase textCase);
