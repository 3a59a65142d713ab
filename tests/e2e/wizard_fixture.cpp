/*
 * Builds setup data, starts a private copy of setup.exe on it under Wine, and gives tests the
 * means to find its windows, press keys and take screenshots. StartSetup writes SETUP.0 and hands
 * over to StartSetupAsWritten, which copies the program, sets its Windows version, starts it and
 * waits for the main window and then the wizard. The handles found there are what the later page,
 * control and focus helpers work on, so a start has to succeed first. TearDown kills the process
 * before it undoes the version setting and deletes folders. Drive letters are handled apart from
 * this, by an object that defines one and takes it back.
 */
#include "tests/e2e/wizard_fixture.h"

#include <shlobj.h>
#include <winioctl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "compiler/writer/setup_writer.h"

namespace e2e {

namespace {

// A path of the build machine as the test program under Wine sees it (drive Z: is the root).
std::string HostPath(const char* path) { return path[0] == '/' ? std::string("Z:") + path : path; }

std::string WithoutTrailingBackslash(const std::string& folder) {
  return !folder.empty() && folder.back() == '\\' ? folder.substr(0, folder.size() - 1) : folder;
}

IconRecord ProgramIcon() {
  IconRecord icon;
  icon.IconPath = "{group}\\Testprogramm";
  icon.TargetPath = "{app}\\test.exe";
  icon.Versions = EveryTestedVersion;
  return icon;
}

}  // namespace

SetupData WizardSetup() {
  SetupData data;
  data.Header.AppTitle = "Testprogramm";
  data.Header.AppTitleVer = "Testprogramm 1.0";
  data.Header.DefaultAppDir = "{pf}\\Testprogramm";
  data.Header.DefaultGroup = "Testprogramm";
  data.Header.Versions = EveryTestedVersion;
  data.Header.Flags = hfUsesAppDir;
  data.Entries.Icons.push_back(ProgramIcon());
  return data;
}

// The number in the name is the count of files before this one, so the first is daten0.bin and the
// second daten1.bin. The record and its location are added together to keep both lists growing in
// step.
void AddFile(SetupData& data, uint32_t size) {
  FileRecord file;
  file.DestPath = "{app}\\daten" + std::to_string(data.Entries.Files.size()) + ".bin";
  file.Versions = EveryTestedVersion;
  file.FileSize = size;
  data.Entries.Files.push_back(file);
  FileLocationRecord location;
  location.FirstDisk = location.LastDisk = 1;
  data.Entries.FileLocations.push_back(location);
}

std::string ProgramFilesDir() {
  char value[MAX_PATH] = "";
  // Goes in as the buffer's capacity and comes back as the number of bytes stored.
  DWORD size = sizeof value;
  if (RegGetValueA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir",
                   RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
    return "";
  return value;
}

std::string WindowsDir() {
  char folder[MAX_PATH] = "";
  GetWindowsDirectoryA(folder, sizeof folder);
  return folder;
}

std::vector<std::string> ProgramsFolders() {
  std::vector<std::string> folders;
  for (int id : {CSIDL_PROGRAMS, CSIDL_COMMON_PROGRAMS}) {
    char folder[MAX_PATH] = "";
    // A folder the system cannot name is left out, so the result may hold fewer than two entries.
    if (SUCCEEDED(SHGetFolderPathA(nullptr, id, nullptr, SHGFP_TYPE_CURRENT, folder))) folders.push_back(folder);
  }
  return folders;
}

namespace {

// Wine's mount manager interface (its configuration tool defines drives through it).
constexpr DWORD DefineUnixDrive = CTL_CODE(0x6D, 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);

// Sent to the mount manager as raw bytes, so the order and widths of the fields must stay as they
// are. Offsets count from the start of the request.
struct UnixDriveRequest {
  ULONG Size;
  ULONG Type;
  ULONG FsType;
  DWORD Serial;
  ULONGLONG UnixDevice;
  WCHAR Letter;
  USHORT MountPointOffset;
  USHORT DeviceOffset;
  USHORT LabelOffset;
};

// The request is one block: header, path, terminating zero. With a 32-byte header, "/tmp" gives a
// Size of 32 + 4 + 1 = 37 and a MountPointOffset of 32.
bool SendDriveRequest(char letter, UINT type, const std::string& unixPath) {
  std::string request(sizeof(UnixDriveRequest) + unixPath.size() + 1, '\0');
  UnixDriveRequest header{};
  header.Size = static_cast<ULONG>(request.size());
  header.Type = type;
  header.Letter = static_cast<WCHAR>(std::tolower(letter));
  // Offset 0 means that no path follows, as when the destructor takes the drive away.
  header.MountPointOffset = unixPath.empty() ? 0 : sizeof(UnixDriveRequest);
  std::copy_n(reinterpret_cast<const char*>(&header), sizeof header, request.begin());
  std::copy(unixPath.begin(), unixPath.end(), request.begin() + sizeof header);
  const HANDLE manager = CreateFileW(L"\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (manager == INVALID_HANDLE_VALUE) return false;
  DWORD returned = 0;
  const bool done = DeviceIoControl(manager, DefineUnixDrive, request.data(), static_cast<DWORD>(request.size()),
                                    nullptr, 0, &returned, nullptr) != FALSE;
  CloseHandle(manager);
  return done;
}

}  // namespace

WineDrive::WineDrive(char letter, const std::string& unixPath) : letter_(letter) {
  valid_ = SendDriveRequest(letter, DRIVE_FIXED, unixPath);
}

WineDrive::~WineDrive() {
  // A letter that was refused is left alone, since it may belong to a drive this object did not
  // define.
  if (valid_) SendDriveRequest(letter_, DRIVE_NO_ROOT_DIR, "");
}

void WizardTest::StartSetup(const SetupData& data, const std::string& windowsVersion, const std::string& args) {
  ASSERT_NO_THROW(WriteBytesToFile(folder_.Path() + "SETUP.0", BuildSetupData(data)));
  StartSetupAsWritten(windowsVersion, args);
}

void WizardTest::StartSetupAsWritten(const std::string& windowsVersion, const std::string& args) {
  // A copy of its own for every test, because Wine's version setting goes by the file name.
  exeName_ = "ob-" + TestName() + ".exe";
  if (!wideFolder_.empty()) {
    // A fatal assertion only leaves the function it stands in, so the helper's failure must be
    // checked here to stop the wait for windows.
    ASSERT_NO_FATAL_FAILURE(StartFromFolderNamed(windowsVersion, args));
  } else {
    const std::string folder = folder_.Path();
    // FALSE lets the copy replace an earlier one, so a test can start setup.exe several times.
    ASSERT_TRUE(CopyFileA(HostPath(program_.c_str()).c_str(), (folder + exeName_).c_str(), FALSE));
    ASSERT_TRUE(SetWineWindowsVersion(exeName_, windowsVersion));
    std::map<std::string, std::string> environment = environment_;
    // Set last and on a copy of the map, so these two win over values from SetEnvironment without
    // changing them for later starts.
    environment["TMP"] = environment["TEMP"] = Tmp();
    ASSERT_TRUE(process_.Start(folder + exeName_, args, folder, EnvironmentWith(environment)));
  }

  main_ = WaitForShownWindow("MainForm");
  ASSERT_TRUE(main_) << "no main window appeared";
  wizard_ = WaitForShownWindow("WizardForm");
  ASSERT_TRUE(wizard_) << "no wizard appeared";
}

// Needs exeName_ set and the setup files already written. The folder must not exist yet, or the
// first assertion fails.
void WizardTest::StartFromFolderNamed(const std::string& windowsVersion, const std::string& args) {
  const std::wstring setupFolder = Widened(folder_.Path());
  const std::wstring folder = setupFolder + wideFolder_ + L"\\";
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  // Everything written for the run moves into the folder.
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((setupFolder + L"*").c_str(), &found);
  ASSERT_NE(INVALID_HANDLE_VALUE, search);
  do {
    // Passes over "." and ".." and also the new folder itself, which lies inside the one being
    // searched.
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    EXPECT_TRUE(MoveFileW((setupFolder + found.cFileName).c_str(), (folder + found.cFileName).c_str()));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  const std::wstring program = folder + Widened(exeName_);
  ASSERT_TRUE(CopyFileW(Widened(HostPath(program_.c_str())).c_str(), program.c_str(), FALSE));
  ASSERT_TRUE(SetWineWindowsVersion(exeName_, windowsVersion));
  std::map<std::string, std::string> environment = environment_;
  environment["TMP"] = environment["TEMP"] = Tmp();
  ASSERT_TRUE(process_.StartWide(program, args, folder, EnvironmentWith(environment)));
}

HWND WizardTest::WaitForShownWindow(const std::string& name) {
  HWND window = nullptr;
  WaitUntil(
      [&] {
        window = FindNamedWindow(process_.Id(), name);
        // The end of the process also stops the wait, so a crash at startup is reported at once
        // and not after the full WaitMs.
        return (window && IsWindowVisible(window)) || process_.Wait(0);
      },
      WaitMs);
  if (!window || !IsWindowVisible(window)) {
    if (HWND box = WaitForMessageBox(process_.Id(), 0)) ADD_FAILURE() << "setup.exe shows: " << ReadMessageBox(box).Text;
    DWORD exitCode = 0;
    if (process_.Wait(0, &exitCode)) ADD_FAILURE() << "setup.exe ended with exit code " << exitCode;
    return nullptr;
  }
  return window;
}

void WizardTest::TearDown() {
  process_.Kill();
  if (!exeName_.empty()) SetWineWindowsVersion(exeName_, "");
  for (const std::string& folder : removeAtEnd_) RemoveTree(folder);
}

std::string WizardTest::Tmp() const { return WithoutTrailingBackslash(tmp_.Path()); }

HWND WizardTest::Control(const std::string& name) const {
  const HWND control = wizard_ ? FindControl(wizard_, name) : nullptr;
  if (!control) ADD_FAILURE() << "the wizard has no control " << name;
  return control;
}

void WizardTest::PressKeyOnFocus(WORD virtualKey) const {
  const HWND focus = FocusedControl(wizard_);
  ASSERT_TRUE(focus) << "no window of setup.exe has the keyboard focus";
  EXPECT_TRUE(PressKey(focus, virtualKey));
}

testing::AssertionResult WizardTest::ShowsPage(const std::string& title) const {
  if (WaitUntil([&] { return IsShown(wizard_) && Title() == title; }, WaitMs)) return testing::AssertionSuccess();
  // The title is read again here, so the message gives the state after the timeout.
  return testing::AssertionFailure() << "the wizard shows \"" << Title() << "\"" << (IsShown(wizard_) ? "" : " (hidden)")
                                     << " instead of \"" << title << "\"";
}

void WizardTest::Shot(const std::string& what) {
  char number[8];
  // Counted up first, so a test's shots run 01, 02 and so on.
  std::snprintf(number, sizeof number, "%02d", ++shots_);
  const std::string path = HostPath(OB_E2E_ARTEFACTS) + "/" + TestName() + "-" + number + "-" + what + ".png";
  EXPECT_TRUE(SaveScreenshot(path)) << path;
}

// Works only while a test is running. The slashes in parameterised names would split a path, so
// "Options/WizardPageSkipping" becomes "Options-WizardPageSkipping".
std::string WizardTest::TestName() const {
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "-" + info->name();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
  return name;
}

}  // namespace e2e
