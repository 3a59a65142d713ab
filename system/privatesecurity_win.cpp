#include "system/privatesecurity.h"

#include "common/errors.h"
#include "common/winplatform.h"
#include "system/handles.h"
#include "system/syslibrary.h"

namespace {

[[noreturn]] void RaiseLastError() { throw EInOutError(static_cast<int>(GetLastError())); }

// A well-known SID of the NT authority with one or two relative ids.
void InitNtSid(std::array<BYTE, SECURITY_MAX_SID_SIZE>& sid, DWORD first, DWORD second = 0) {
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  const BYTE count = second ? 2 : 1;
  if (!InitializeSid(sid.data(), &nt, count)) RaiseLastError();
  *GetSidSubAuthority(sid.data(), 0) = first;
  if (second) *GetSidSubAuthority(sid.data(), 1) = second;
}

std::vector<BYTE> ProcessUser() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) RaiseLastError();
  const TKernelHandle owner(token);
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<BYTE> user(size);
  if (!size || !GetTokenInformation(token, TokenUser, user.data(), size, &size)) RaiseLastError();
  return user;
}

}  // namespace

// Only functions that NT 3.51 has; protecting the DACL from the parent's inheritable entries is
// looked up, since it exists (and is needed) only from Windows 2000 on.
TPrivateSecurity::TPrivateSecurity() {
  if (!PlatformIsNT()) return;
  user_ = ProcessUser();
  InitNtSid(system_, SECURITY_LOCAL_SYSTEM_RID);
  InitNtSid(administrators_, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS);
  const PSID sids[] = {reinterpret_cast<TOKEN_USER*>(user_.data())->User.Sid, system_.data(), administrators_.data()};

  DWORD size = sizeof(ACL);
  for (PSID sid : sids) size += sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + GetLengthSid(sid);
  acl_.resize(size);
  const auto acl = reinterpret_cast<ACL*>(acl_.data());
  if (!InitializeAcl(acl, size, ACL_REVISION)) RaiseLastError();
  for (DWORD i = 0; i < 3; ++i) {
    if (!AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, sids[i])) RaiseLastError();
    // The folder passes the entries on to the files and folders created inside it.
    void* ace = nullptr;
    if (!GetAce(acl, i, &ace)) RaiseLastError();
    static_cast<ACE_HEADER*>(ace)->AceFlags = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
  }

  if (!InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION)) RaiseLastError();
  if (!SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE)) RaiseLastError();
  using SetControlProc = BOOL(WINAPI*)(PSECURITY_DESCRIPTOR, SECURITY_DESCRIPTOR_CONTROL, SECURITY_DESCRIPTOR_CONTROL);
  if (const auto setControl = SystemFunction<SetControlProc>("advapi32.dll", "SetSecurityDescriptorControl"))
    if (!setControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED)) RaiseLastError();
  attributes_.lpSecurityDescriptor = &descriptor_;
}
