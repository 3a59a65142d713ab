// CheckDirectory and CheckGroup of the wizard, with the system side injected: the
// Windows form passes its edit text, the flags and a host that asks the system and shows the
// message boxes. Portable: no Windows header.
#pragma once

#include <cstdint>
#include <string>

#include "common/pathtext.h"  // TrimBlanksAndControls

// What the checks need from the system.
class CheckHost {
public:
  virtual ~CheckHost() = default;
  // Free bytes of the drive whose root is the letter followed by ":\"; false when the system
  // cannot tell (no such drive, no medium).
  virtual bool DriveFreeBytes(char driveLetter, uint64_t& freeBytes) = 0;
  virtual bool IsDirectory(const std::string& path) = 0;
  // A message box of the error kind with the default caption.
  virtual void ErrorBox(const std::string& text) = 0;
  // A message box of the question kind with Yes and No; yesIsDefault makes Yes the default button
  // (else No). True when the user answered Yes.
  virtual bool QuestionBox(const std::string& caption, const std::string& text, bool yesIsDefault) = 0;
};

// CheckDirectory on the text of DirEdit. dirText receives the trimmed text at once, and the text
// without its trailing backslash once the drive has been found. The first failing step shows its
// message and returns false; the questions return false unless answered Yes. Besides the drive,
// the characters and the space, a path is refused that is longer than the edit takes, that is a
// drive's root, or that holds a name the system would not keep as written (see pathnames.h).
bool CheckDirectoryText(std::string& dirText, bool shellIsNew, uint32_t bytesNeeded, bool noDirExistsWarning,
                        CheckHost& host);

// CheckGroup on the text of GroupEdit. With noIconsTicked: true, the text untouched. Otherwise the
// text is trimmed, runs of backslashes collapse to one, a leading and one trailing backslash go,
// and that normalised text is written back before it is judged: its length, its characters and
// its names as for a directory.
bool CheckGroupText(std::string& groupText, bool noIconsTicked, bool shellIsNew, CheckHost& host);

// The message for a directory (group false) or group name longer than its edit takes.
std::string TooLongText(bool group);
// The message for a character of a directory or group name that the system's code page cannot
// hold: its Unicode code point and its position (1-based) in the name.
std::string UnusableCharText(bool group, uint32_t codePoint, size_t position);

// The characters of chars, blanks left out, joined by single blanks: "/:*" gives "/ : *".
std::string SpacedCharList(const std::string& chars);

// The forbidden character sets, in the order the messages list them. The directory sets apply from
// the fourth character on, the group sets to every character.
const std::string& ForbiddenDirChars(bool shellIsNew);
const std::string& ForbiddenGroupChars(bool shellIsNew);
