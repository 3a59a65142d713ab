// What Setup and the uninstaller keep in the temporary folder is theirs alone: Setup's private
// temporary folder and the uninstaller's copy of itself, which it runs, are open only to the user,
// SYSTEM and the Administrators; the copy cannot be changed, renamed or deleted by anyone else
// while it runs.
#include <gtest/gtest.h>

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <string>
#include <vector>

#include "tests/e2e/install_fixture.h"
#include "tests/e2e/uninstaller_run.h"

namespace e2e {
namespace {

std::string SidText(PSID sid) {
  char* text = nullptr;
  if (!ConvertSidToStringSidA(sid, &text)) return "?";
  const std::string result = text;
  LocalFree(text);
  return result;
}

std::string CurrentUser() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return "?";
  std::vector<BYTE> user(256);
  DWORD size = 0;
  const bool read = GetTokenInformation(token, TokenUser, user.data(), static_cast<DWORD>(user.size()), &size);
  CloseHandle(token);
  return read ? SidText(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid) : "?";
}

// Whether the DACL of a file or folder, read with GetSecurityInfo, grants the user full access and
// nobody but the user, SYSTEM and the Administrators anything. Wine keeps no DACL as given: it
// turns it into the Unix permissions and shows those again (the owner and SYSTEM with full access,
// and everyone with read access where others may read), so only who is granted what can be
// checked, not each entry's flags, the protection or the inheritance into files.
testing::AssertionResult OpenOnlyToOwnPrincipals(const std::string& path) {
  const HANDLE object = CreateFileA(path.c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (object == INVALID_HANDLE_VALUE) return testing::AssertionFailure() << "cannot open " << path;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD result = GetSecurityInfo(object, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                                       nullptr, &descriptor);
  CloseHandle(object);
  if (result != ERROR_SUCCESS) return testing::AssertionFailure() << "GetSecurityInfo " << result;
  const std::string user = CurrentUser();
  bool userHasAll = false;
  std::string others;
  for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
    ACCESS_ALLOWED_ACE* ace = nullptr;
    if (!GetAce(dacl, i, reinterpret_cast<void**>(&ace))) continue;
    const std::string sid = SidText(&ace->SidStart);
    if (sid == user && ace->Header.AceType == ACCESS_ALLOWED_ACE_TYPE && (ace->Mask & FILE_ALL_ACCESS) == FILE_ALL_ACCESS)
      userHasAll = true;
    else if (sid != user && sid != "S-1-5-18" && sid != "S-1-5-32-544")
      others += " " + sid;
  }
  const bool hasDacl = dacl != nullptr;
  LocalFree(descriptor);
  if (!hasDacl) return testing::AssertionFailure() << path << " has no DACL: everyone may do everything";
  if (!others.empty()) return testing::AssertionFailure() << path << " grants access to" << others;
  if (!userHasAll) return testing::AssertionFailure() << path << " does not give the user full access";
  return testing::AssertionSuccess();
}

// The folders "ob-*.tmp" directly in folder (full names).
std::vector<std::string> TemporaryFolders(const std::string& folder) {
  std::vector<std::string> found;
  WIN32_FIND_DATAA entry;
  const HANDLE find = FindFirstFileA((folder + "\\ob-*.tmp").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return found;
  do {
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) found.push_back(folder + "\\" + entry.cFileName);
  } while (FindNextFileA(find, &entry));
  FindClose(find);
  return found;
}

using PrivateTemp = InstallTest;

// The folder is made with its own DACL; the DACL of the temporary folder above plays no part. (On
// Windows its entries pass on to what is created inside it; Wine does not show that.)
TEST_F(PrivateTemp, SetupsFolderIsOpenOnlyToTheUserSystemAndAdministrators) {
  AddFile("{tmp}\\hilfe.txt", "Hilfe");
  WriteSlices();
  ASSERT_NO_FATAL_FAILURE(StartInstallation());
  ASSERT_TRUE(FinishesInstallation());
  const std::vector<std::string> folders = TemporaryFolders(Tmp());
  ASSERT_EQ(1u, folders.size());
  EXPECT_TRUE(OpenOnlyToOwnPrincipals(folders[0]));
  EXPECT_TRUE(FileHolds(folders[0] + "\\hilfe.txt", "Hilfe"));
  ASSERT_NO_FATAL_FAILURE(CloseFinishedWizard());
  EXPECT_EQ(std::vector<std::string>{}, TemporaryFolders(Tmp()));
}

// While the copy runs (its question is open), another program may read it, but neither write
// it, rename it nor delete it; and it carries the same private DACL.
TEST_F(PrivateTemp, TheUninstallersCopyCannotBeReplacedWhileItRuns) {
  Data().Header.Flags |= hfWithUninstall;
  AddFile("{app}\\uninst.exe", BuildFileContents(OB_UNINSTALLER_EXE)).FileFlags = ffIsUninstaller;
  WriteSlices();
  ASSERT_NO_FATAL_FAILURE(StartInstallation());
  ASSERT_TRUE(FinishesInstallation());
  ASSERT_NO_FATAL_FAILURE(CloseFinishedWizard());

  TempFolder tmp;
  UninstallerRun run;
  ASSERT_TRUE(run.Start("\"" + AppDir() + "\\unins000.exe\"", EnvironmentWith({{"TMP", WithoutTrailingBackslash(tmp.Path())},
                                                                               {"TEMP", WithoutTrailingBackslash(tmp.Path())}})));
  HWND box = nullptr;
  ASSERT_EQ("Möchten Sie Testprogramm und alle zugehörigen Komponenten vollständig entfernen?", run.NextBox(box).Text);
  const std::vector<std::string> copies = TemporaryFilesBelow(tmp.Path());
  ASSERT_EQ(1u, copies.size());
  const std::string& copy = copies[0];

  const HANDLE reader = CreateFileA(copy.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(INVALID_HANDLE_VALUE, reader) << "the copy cannot be read: " << GetLastError();
  CloseHandle(reader);
  const HANDLE writer = CreateFileA(copy.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(INVALID_HANDLE_VALUE, writer) << "the copy can be opened for writing";
  EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), GetLastError());
  if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
  EXPECT_FALSE(MoveFileA(copy.c_str(), (tmp.Path() + "weg.tmp").c_str())) << "the copy can be renamed";
  EXPECT_FALSE(DeleteFileA(copy.c_str())) << "the copy can be deleted";
  EXPECT_TRUE(OpenOnlyToOwnPrincipals(copy));

  ASSERT_TRUE(Answer(box, IDYES));
  run.NextBox(box);
  ASSERT_TRUE(Answer(box, IDOK));
  ASSERT_TRUE(run.Ends());
  EXPECT_TRUE(WaitUntil([&] { return FolderIsEmpty(tmp.Path()); }, WaitMs));
}

}  // namespace
}  // namespace e2e
