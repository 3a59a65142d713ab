// Security for what Setup and the uninstaller put into the temporary folder for their own use:
// Setup's private temporary folder (and, by inheritance, every file written into it) and the
// uninstaller's copy of itself, which it runs.
//
// What Windows gives: on NT the temporary folder of a user's profile (%TEMP%) is open only to
// that user, SYSTEM and the Administrators, but TMP and TEMP may name a folder shared with other
// users (C:\TEMP on NT 3.51 and 4.0), whose entries inherit the shared folder's permissions. What
// this adds: the object gets its own protected DACL that grants full access to exactly the
// current user, SYSTEM and the Administrators and passes that on to what is created inside it,
// whatever folder holds it. The Windows 95 family has no users and no access control; there the
// attributes are null and nothing else is possible.
#pragma once

#include <windows.h>

#include <array>
#include <vector>

class TPrivateSecurity {
public:
  // On NT builds the DACL for the process's user; raises EInOutError when the system refuses.
  TPrivateSecurity();
  TPrivateSecurity(const TPrivateSecurity&) = delete;
  TPrivateSecurity& operator=(const TPrivateSecurity&) = delete;

  // For CreateDirectoryA and CreateFileA; nullptr on the Windows 95 family.
  SECURITY_ATTRIBUTES* Attributes() { return attributes_.lpSecurityDescriptor ? &attributes_ : nullptr; }

private:
  std::vector<BYTE> user_;  // TOKEN_USER of the process
  std::array<BYTE, SECURITY_MAX_SID_SIZE> system_{};
  std::array<BYTE, SECURITY_MAX_SID_SIZE> administrators_{};
  std::vector<BYTE> acl_;
  SECURITY_DESCRIPTOR descriptor_{};
  SECURITY_ATTRIBUTES attributes_{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
};
