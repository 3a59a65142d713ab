// A setup as one program: compiled by the compiler's Windows build with --exe, copied alone into
// an empty folder and started there as a user starts a download, it installs with the switches
// given to it, shows the application's version resource and Setup's icon, and leaves nothing in
// the temporary folder; signed, it installs as well; a changed byte in its setup data or in its
// file data is reported as damaged data.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "formats/onefile/onefile_reader.h"
#include "tests/e2e/install_fixture.h"

namespace e2e {
namespace {

std::string HostPath(const std::string& path) { return path[0] == '/' ? "Z:" + path : path; }

// The Unix name of a file of the prefix, for programs of the host machine.
std::string UnixPath(const std::string& path) {
  using Convert = char*(CDECL*)(const wchar_t*);
  const auto convert = reinterpret_cast<Convert>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (!convert) return "";
  const std::wstring wide(path.begin(), path.end());
  char* unix = convert(wide.c_str());
  if (!unix) return "";
  const std::string result = unix;
  HeapFree(GetProcessHeap(), 0, unix);
  return result;
}

// Runs a program to its end; false when it could not start or did not end with exit code 0.
testing::AssertionResult Runs(const std::string& program, const std::string& args) {
  ChildProcess child;
  if (!child.Start(program, args))
    return testing::AssertionFailure() << program << " did not start (error " << GetLastError() << ")";
  DWORD exitCode = 1;
  if (!child.Wait(60000, &exitCode)) return testing::AssertionFailure() << program << " did not end";
  if (exitCode != 0) return testing::AssertionFailure() << program << " " << args << " ended with " << exitCode;
  return testing::AssertionSuccess();
}

// Runs a shell command on the host machine. Wine starts programs of the host as it starts Windows
// programs, but hands back no process to wait for: the command writes its exit status into a file
// in folder, which the test waits for.
testing::AssertionResult RunsOnTheHost(const std::string& command, const std::string& folder) {
  const std::string status = folder + "host-status";
  const std::string unixStatus = UnixPath(status);
  if (unixStatus.empty()) return testing::AssertionFailure() << "no Unix name for " << status;
  ChildProcess shell;
  if (!shell.Start("Z:\\bin\\sh", "-c \"(" + command + ") >" + unixStatus + ".log 2>&1; echo $? >" + unixStatus +
                                       ".part && mv " + unixStatus + ".part " + unixStatus + "\""))
    return testing::AssertionFailure() << "the host's shell did not start";
  if (!WaitUntil([&] { return GetFileAttributesA(status.c_str()) != INVALID_FILE_ATTRIBUTES; }, 60000))
    return testing::AssertionFailure() << command << " did not end";
  const std::string code = FileContents(status);
  DeleteFileA(status.c_str());
  if (code != "0\n")
    return testing::AssertionFailure() << command << " ended with " << code << FileContents(status + ".log");
  return testing::AssertionSuccess();
}

// What the Windows version resource of a program says under the key, in its German table.
std::string VersionText(const std::string& program, const std::string& key) {
  DWORD handle = 0;
  std::string info(GetFileVersionInfoSizeA(program.c_str(), &handle), '\0');
  if (info.empty() || !GetFileVersionInfoA(program.c_str(), 0, static_cast<DWORD>(info.size()), info.data())) return "<none>";
  char* text = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(info.data(), ("\\StringFileInfo\\040704E4\\" + key).c_str(), reinterpret_cast<void**>(&text),
                      &length))
    return "<missing>";
  return text;
}

VS_FIXEDFILEINFO FixedVersion(const std::string& program) {
  DWORD handle = 0;
  std::string info(GetFileVersionInfoSizeA(program.c_str(), &handle), '\0');
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (info.empty() || !GetFileVersionInfoA(program.c_str(), 0, static_cast<DWORD>(info.size()), info.data()) ||
      !VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length))
    return {};
  return *fixed;
}

class OneFileProgram : public InstallTest {
protected:
  // Real text of 8 to 128 KiB, which the highest level gives to its optimal parser.
  static std::string Text() { return BuildFileContents(OB_SOURCE_DIR "/third_party/zlib/deflate.c"); }

  // The application's three files and its manifest in Scratch(), compiled at the highest level
  // into Scratch()out by ombrel.exe with the build's setup.exe; returns the program.
  std::string Compile() {
    EXPECT_TRUE(CreateDirectoryA((Scratch() + "quellen").c_str(), nullptr));
    EXPECT_TRUE(PutFileContents(Scratch() + "quellen\\eins.txt", "Die erste Datei"));
    EXPECT_TRUE(PutFileContents(Scratch() + "quellen\\zwei.bin", Noise(300000, 5)));
    EXPECT_TRUE(PutFileContents(Scratch() + "quellen\\drei.c", Text()));
    const std::string manifest =
        "[setup]\n"
        "app_title = \"Einzeldatei\"\n"
        "app_title_ver = \"Einzeldatei 2.5\"\n"
        "default_app_dir = '" + AppDir() + "'\n"
        "with_uninstall = false\n"
        "no_group_page = true\n"
        "no_dir_exists_warning = true\n"
        "[output]\n"
        "compression_level = 13\n"
        "[[files]]\n"
        "source = \"quellen/*\"\n"
        "dest_dir = \"{app}\"\n";
    EXPECT_TRUE(PutFileContents(Scratch() + "setup.toml", manifest));
    EXPECT_TRUE(Runs(HostPath(OB_OMBREL_EXE), "build \"" + Scratch() + "setup.toml\" -o \"" + Scratch() +
                                                  "out\" --exe einzeldatei.exe --setup-exe \"" + HostPath(OB_SETUP_EXE) +
                                                  "\""));
    return Scratch() + "out\\einzeldatei.exe";
  }

  // Starts the program alone in the setup folder, walks the wizard with the switch /DIR= naming
  // AppDir()\Anders, and checks what it installed and that it left nothing behind.
  void InstallsAlone(const std::string& program) {
    UseProgram(program);
    const std::string appDir = AppDir() + "\\Anders";
    ASSERT_NO_FATAL_FAILURE(StartPrepared("", "\"/DIR=" + appDir + "\"", true));
    std::vector<std::string> beside;
    WIN32_FIND_DATAA found;
    const HANDLE find = FindFirstFileA((SetupFolder() + "*").c_str(), &found);
    for (BOOL more = find != INVALID_HANDLE_VALUE; more; more = FindNextFileA(find, &found))
      if (found.cFileName[0] != '.') beside.push_back(found.cFileName);
    FindClose(find);
    EXPECT_EQ(beside.size(), 1u) << "the program is not alone in its folder";

    ASSERT_TRUE(FinishesInstallation());
    EXPECT_EQ("Die erste Datei", FileContents(appDir + "\\eins.txt"));
    EXPECT_TRUE(FileHolds(appDir + "\\zwei.bin", Noise(300000, 5)));
    EXPECT_TRUE(FileHolds(appDir + "\\drei.c", Text()));
    ASSERT_NO_FATAL_FAILURE(CloseFinishedWizard());
    EXPECT_TRUE(FolderIsEmpty(Tmp()));
  }

  // Starts a copy of the program alone in an empty folder and answers its boxes (Abort where
  // offered) until it ends; returns their texts, and its exit code in exitCode.
  std::vector<std::string> BoxesUntilItEnds(const std::string& program, DWORD& exitCode) {
    TempFolder folder;
    const std::string copy = folder.Path() + "einzeldatei.exe";
    EXPECT_TRUE(CopyFileA(program.c_str(), copy.c_str(), FALSE));
    ChildProcess child;
    EXPECT_TRUE(child.Start(copy, "", folder.Path(), EnvironmentWith({{"TMP", Tmp()}, {"TEMP", Tmp()}})));
    std::vector<std::string> texts;
    for (;;) {
      HWND box = nullptr;
      WaitUntil([&] { return (box = WaitForMessageBox(child.Id(), 0)) || child.Wait(0); }, WaitMs);
      if (!box) break;
      texts.push_back(ReadMessageBox(box).Text);
      PressButton(box, GetDlgItem(box, IDABORT) ? IDABORT : IDOK);
      WaitForWindowGone(box, WaitMs);
    }
    EXPECT_TRUE(child.Wait(WaitMs, &exitCode));
    return texts;
  }
};

TEST_F(OneFileProgram, InstallsAloneWithTheSwitchesGivenToIt) {
  const std::string program = Compile();
  // What Explorer shows of it: the application and its version, and Setup's icon.
  EXPECT_EQ("Einzeldatei", VersionText(program, "ProductName"));
  EXPECT_EQ("2.5", VersionText(program, "ProductVersion"));
  EXPECT_EQ("Einzeldatei 2.5 Setup", VersionText(program, "FileDescription"));
  EXPECT_EQ("einzeldatei.exe", VersionText(program, "OriginalFilename"));
  EXPECT_EQ(0x00020005u, FixedVersion(program).dwFileVersionMS);
  EXPECT_GE(ExtractIconExA(program.c_str(), -1, nullptr, nullptr, 0), 1u);
  ASSERT_NO_FATAL_FAILURE(InstallsAlone(program));
}

// Signed by the host's osslsigncode with a throw-away certificate: the signature lies after the
// setup the program carries, which it still finds.
TEST_F(OneFileProgram, SignedItInstallsAsWell) {
  const std::string program = Compile();
  const std::string unixProgram = UnixPath(program), folder = UnixPath(Scratch());
  ASSERT_FALSE(unixProgram.empty() || folder.empty());
  ASSERT_TRUE(RunsOnTheHost("/usr/bin/openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=Ombrel -keyout " +
                                folder + "key.pem -out " + folder + "cert.pem && /usr/bin/osslsigncode sign -h sha256 "
                                "-certs " + folder + "cert.pem -key " + folder + "key.pem -in " + unixProgram +
                                " -out " + folder + "signed.exe",
                            Scratch()));
  const std::string signedProgram = Scratch() + "signed.exe";
  const std::string bytes = FileContents(signedProgram);
  const auto headers = PeHeaders::Read(ReaderOf(bytes), bytes.size());
  ASSERT_TRUE(headers);
  EXPECT_LT(SignedContentEnd(ReaderOf(bytes), bytes.size(), *headers), bytes.size()) << "no signature";
  EXPECT_EQ(FindLocatorInFile(signedProgram).State, LocatorState::Found);
  ASSERT_NO_FATAL_FAILURE(InstallsAlone(signedProgram));
}

TEST_F(OneFileProgram, AChangedByteIsReportedAsDamagedData) {
  const std::string program = Compile();
  const LocatorSearch search = FindLocatorInFile(program);
  ASSERT_EQ(search.State, LocatorState::Found);
  const std::string bytes = FileContents(program);

  // In the setup data: Setup ends at its start.
  std::string changed = bytes;
  changed[search.Locator.DataOffset + 40] ^= 0x01;
  ASSERT_TRUE(PutFileContents(Scratch() + "setupdata.exe", changed));
  DWORD exitCode = 0;
  EXPECT_EQ(std::vector<std::string>{"Die Setup-Dateien sind fehlerhaft. Bitte erwerben Sie eine neue Kopie des "
                                     "Programms."},
            BoxesUntilItEnds(Scratch() + "setupdata.exe", exitCode));
  EXPECT_EQ(1620u, exitCode);
  EXPECT_TRUE(FolderIsEmpty(Tmp()));

  // In the file data (the middle of zwei.bin): the installation offers Retry / Ignore / Abort,
  // and Abort leaves nothing installed.
  changed = bytes;
  changed[search.Locator.FilesOffset + (search.Locator.FilesEnd - search.Locator.FilesOffset) / 2] ^= 0x01;
  ASSERT_TRUE(PutFileContents(Scratch() + "filedata.exe", changed));
  UseProgram(Scratch() + "filedata.exe");
  ASSERT_NO_FATAL_FAILURE(StartPrepared("", "", true));
  HWND box = nullptr;
  const MessageBoxContent damage = NextBox(box);
  EXPECT_NE(damage.Text.find("Die Quelldatei ist fehlerhaft"), std::string::npos) << damage.Text;
  Shot("damaged-file-data");
  ASSERT_TRUE(Answer(box, IDABORT));
  for (const MessageBoxContent& other : AnswerBoxesUntilExit()) ADD_FAILURE() << "Setup shows: " << other.Text;
  exitCode = 0;
  EXPECT_TRUE(Process().Wait(WaitMs, &exitCode));
  EXPECT_EQ(1603u, exitCode);
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(AppDir().c_str()));
  EXPECT_TRUE(FolderIsEmpty(Tmp()));
}

}  // namespace
}  // namespace e2e
