// setup.exe started under Wine with a SETUP.0 beside it or in single-file mode: the boxes that end
// the startup, and starts that pass without any to the wizard; neither leaves anything in the
// temporary folder.
#include <gtest/gtest.h>

#include <windows.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "compiler/writer/block_writer.h"
#include "compiler/writer/record_writer.h"
#include "compiler/writer/setup_writer.h"
#include "tests/e2e/driver.h"

namespace {

using e2e::BoxIcon;

constexpr DWORD BoxTimeoutMs = 20000;
constexpr DWORD ExitTimeoutMs = 10000;

// A path of the build machine as the test program under Wine sees it (drive Z: is the root).
std::string HostPath(const char* path) { return path[0] == '/' ? std::string("Z:") + path : path; }

// Windows 95 family 4.0 and NT 4.0 and later.
constexpr uint32_t AnyWin4 = 0x04000400;

SetupData ValidSetup() {
  SetupData data;
  data.Header.AppTitle = "Testprogramm";
  data.Header.AppTitleVer = "Testprogramm 1.0";
  data.Header.DefaultAppDir = "{pf}\\Testprogramm";
  data.Header.DefaultGroup = "Testprogramm";
  data.Header.Versions = {AnyWin4, 0};
  DirRecord dir;
  dir.DirPath = "{app}\\Daten";
  dir.Versions = {AnyWin4, 0};
  data.Entries.Dirs.push_back(dir);
  return data;
}

std::string SetupWithVersions(uint32_t minWinVersion, uint32_t belowWinVersion) {
  SetupData data = ValidSetup();
  data.Header.Versions = {minWinVersion, belowWinVersion};
  return BuildSetupData(data);
}

// Block layout: HeaderChecksum, StoredSize, PlainSize, PlainChecksum, then the data.
constexpr size_t SignatureSize = 8;
constexpr size_t BlockHeaderBytes = 16;

uint32_t GetU32(const std::string& bytes, size_t at) {
  uint32_t value;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

void PutU32(std::string& bytes, size_t at, uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }

size_t HeaderBlockEnd(const std::string& bytes) {
  return SignatureSize + BlockHeaderBytes + GetU32(bytes, SignatureSize + 4);
}

std::string WrongSignature() {
  std::string bytes = BuildSetupData(ValidSetup());
  bytes[1] = '2';
  return bytes;
}

std::string DamagedHeaderBlock() {
  std::string bytes = BuildSetupData(ValidSetup());
  bytes[SignatureSize + 12] ^= 0x01;  // PlainChecksum no longer matches HeaderChecksum
  return bytes;
}

std::string DamagedRecordData() {
  std::string bytes = BuildSetupData(ValidSetup());
  bytes.back() ^= 0xFF;  // the trailer of the directory entry's zlib stream
  return bytes;
}

std::string StringPastPayload() {
  const std::string bytes = BuildSetupData(ValidSetup());
  DirRecord dir;
  dir.DirPath = "{app}\\Daten";
  dir.Versions = {AnyWin4, 0};
  std::string payload = EncodeRecord(dir);
  PutU32(payload, 0, static_cast<uint32_t>(payload.size()));  // the string would run past the end
  return bytes.substr(0, HeaderBlockEnd(bytes)) + MakeBlock(payload);
}

std::string ZlibCutShort() {
  std::string bytes = BuildSetupData(ValidSetup());
  const size_t header = SignatureSize;
  PutU32(bytes, header + 4, GetU32(bytes, header + 4) / 2);
  PutU32(bytes, header, static_cast<uint32_t>(adler32(1, reinterpret_cast<const Bytef*>(bytes.data() + header + 4), 12)));
  return bytes;
}

constexpr char Incompatible[] =
    "Die Setup-Dateien sind fehlerhaft oder nicht kompatibel zu dieser Version von Setup. "
    "Bitte beheben Sie das Problem oder erwerben Sie eine neue Kopie des Programms.";
constexpr char Damaged[] = "Die Setup-Dateien sind fehlerhaft. Bitte erwerben Sie eine neue Kopie des Programms.";

#define TruncatedText \
  "Die Datei endet, bevor ihre Daten zu Ende sind: sie ist abgeschnitten oder beschädigt (Fehler 38)."

constexpr char MissingSetup0[] =
    "Die Datei SETUP.0 fehlt im Installationsverzeichnis. Bitte beheben Sie das Problem oder erwerben Sie eine "
    "neue Kopie des Programms.";

// A copy of setup.exe in a folder of its own, under a name of its own (so that Wine's version
// setting applies to it alone), started with TMP and TEMP pointing to a fresh folder of the run.
class SetupRun {
public:
  SetupRun(const std::string& name, const std::string& wineVersion) : exeName_("ob-" + name + ".exe") {
    prepared_ = CopyFileA(HostPath(OB_SETUP_EXE).c_str(), (Folder() + exeName_).c_str(), FALSE) &&
                e2e::SetWineWindowsVersion(exeName_, wineVersion);
  }
  ~SetupRun() {
    child_.Kill();
    e2e::SetWineWindowsVersion(exeName_, "");
  }

  const std::string& Folder() const { return folder_.Path(); }  // with a trailing backslash
  std::string Tmp() const { return tmp_.Path().substr(0, tmp_.Path().size() - 1); }

  void PutFile(const std::string& name, const std::string& bytes) { WriteBytesToFile(Folder() + name, bytes); }

  // tmp: the value of TMP and TEMP; empty for Tmp().
  bool Start(const std::string& args = "", const std::string& tmp = "") {
    const std::string tmpValue = tmp.empty() ? Tmp() : tmp;
    return prepared_ && child_.Start(Folder() + exeName_, args, Folder(),
                                     e2e::EnvironmentWith({{"TMP", tmpValue}, {"TEMP", tmpValue}}));
  }
  e2e::ChildProcess& Child() { return child_; }

  // Waits until the program shows a message box or ends; nullptr when it ended (or timed out).
  HWND WaitForBoxOrExit(DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < timeoutMs) {
      if (HWND box = e2e::WaitForMessageBox(child_.Id(), 0)) return box;
      if (child_.Wait(50)) return nullptr;
    }
    return nullptr;
  }

private:
  e2e::TempFolder folder_;
  e2e::TempFolder tmp_;
  std::string exeName_;
  bool prepared_ = false;
  e2e::ChildProcess child_;
};

// Reads the one box that ends the startup (saving a screenshot of it as artefact), answers it,
// and checks that setup.exe then ends with the exit code expected without a second box.
void ReadOnlyBoxAndEnd(SetupRun& run, const std::string& artefact, e2e::MessageBoxContent& content,
                       DWORD expectedExitCode) {
  const HWND box = run.WaitForBoxOrExit(BoxTimeoutMs);
  ASSERT_TRUE(box) << "no message box appeared";
  content = e2e::ReadMessageBox(box);
  e2e::SaveScreenshot(HostPath(OB_E2E_ARTEFACTS) + "/" + artefact + ".bmp");
  EXPECT_EQ(std::vector<std::string>{"OK"}, content.Buttons);

  ASSERT_TRUE(e2e::PressButton(box, IDOK));
  ASSERT_TRUE(e2e::WaitForWindowGone(box, ExitTimeoutMs));
  EXPECT_FALSE(run.WaitForBoxOrExit(ExitTimeoutMs)) << "a second box appeared";
  DWORD exitCode = 0;
  ASSERT_TRUE(run.Child().Wait(0, &exitCode)) << "setup.exe did not end";
  EXPECT_EQ(expectedExitCode, exitCode);
}

struct StartCase {
  const char* name;                     // also the copy's file name and the artefact's
  std::function<std::string()> setup0;  // nullptr: no SETUP.0
  const char* args;                     // "{folder}" stands for the run's folder
  const char* wineVersion;              // "" for Wine's default (NT 6.1)
  const char* caption;
  const char* text;                     // "{folder}" stands for the run's folder
  BoxIcon icon;
  DWORD exitCode;  // damaged data 1620, an unsupported Windows 1633, a bad command line 87
};

void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }

std::string Valid() { return BuildSetupData(ValidSetup()); }

const StartCase StartCases[] = {
    {"wrongsignature", WrongSignature, "", "", "Error", Incompatible, BoxIcon::Stop, 1620},
    {"damagedheader", DamagedHeaderBlock, "", "", "Error", Damaged, BoxIcon::Stop, 1620},
    {"damagedrecord", DamagedRecordData, "", "", "Error", Damaged, BoxIcon::Stop, 1620},
    {"stringpastpayload", StringPastPayload, "", "", "Error", Damaged, BoxIcon::Stop, 1620},
    {"zlibcutshort", ZlibCutShort, "", "", "Fehler", "zlib: Internal error. Code -5.", BoxIcon::Stop, 1620},
    {"win95needsnt", [] { return SetupWithVersions(0x04000000, 0); }, "", "win95", "Error",
     "Dieses Programm läuft nur unter Windows NT.", BoxIcon::Stop, 1633},
    {"win95tooold", [] { return SetupWithVersions(0x0400040A, 0); }, "", "win95", "Error",
     "Dieses Programm benötigt Windows Version 4.1 oder höher.", BoxIcon::Stop, 1633},
    {"win95toonew", [] { return SetupWithVersions(AnyWin4, 0x00000400); }, "", "win95", "Error",
     "Dieses Programm kann nicht auf Windows Version 4.0 oder höher installiert werden.", BoxIcon::Stop, 1633},
    {"nt40notnt", [] { return SetupWithVersions(0x00000400, 0); }, "", "nt40", "Error",
     "Dieses Programm läuft nicht unter Windows NT.", BoxIcon::Stop, 1633},
    {"nt40tooold", [] { return SetupWithVersions(0x05000400, 0); }, "", "nt40", "Error",
     "Dieses Programm benötigt Windows NT Version 5.0 oder höher.", BoxIcon::Stop, 1633},
    {"nt40toonew", [] { return SetupWithVersions(AnyWin4, 0x04000000); }, "", "nt40", "Error",
     "Dieses Programm kann nicht auf WindowsNT Version 4.0 oder höher installiert werden.", BoxIcon::Stop, 1633},
    {"missingsetup0", nullptr, "", "", "Error", MissingSetup0, BoxIcon::Stop, 1620},
    // Refused before the setup data is looked at.
    {"win32s", Valid, "", "win31", "Error", "Dieses Programm läuft nicht unter Win32s.", BoxIcon::Stop, 1633},
    // The offsets are converted before the file is opened, so "file" need not exist.
    {"slnotinteger", Valid, "/SL file abc 0", "", "Fehler", "'abc' is not a valid integer value.", BoxIcon::Stop, 87},
    // Input/output errors name the file and the system's error code, in German.
    {"emptysetup0", [] { return std::string(); }, "", "", "Fehler",
     "{folder}SETUP.0\r\n\r\n" TruncatedText, BoxIcon::Stop, 1620},
    {"truncatedsetup0", [] { return Valid().substr(0, SignatureSize + BlockHeaderBytes + 4); }, "", "", "Fehler",
     "{folder}SETUP.0\r\n\r\n" TruncatedText, BoxIcon::Stop, 1620},
    {"slmissingfile", Valid, "/SL {folder}fehlt.bin 0 0", "", "Fehler",
     "{folder}fehlt.bin\r\n\r\nDie Datei wurde nicht gefunden (Fehler 2).", BoxIcon::Stop, 1620},
    {"slfolder", Valid, "/SL {folder}. 0 0", "", "Fehler",
     "{folder}.\r\n\r\nDer Zugriff wurde verweigert (Fehler 5).", BoxIcon::Stop, 1620},
};

std::string WithFolder(std::string text, const std::string& folder) {
  for (size_t at = text.find("{folder}"); at != std::string::npos; at = text.find("{folder}", at + folder.size()))
    text.replace(at, 8, folder);
  return text;
}

class SetupStart : public testing::TestWithParam<StartCase> {};

TEST_P(SetupStart, ShowsOneBoxAndEndsLeavingNoTemporaryDirectory) {
  const StartCase& c = GetParam();
  SetupRun run(c.name, c.wineVersion);
  if (c.setup0) run.PutFile("SETUP.0", c.setup0());
  ASSERT_TRUE(run.Start(WithFolder(c.args, run.Folder())));

  e2e::MessageBoxContent content;
  ReadOnlyBoxAndEnd(run, c.name, content, c.exitCode);
  if (HasFatalFailure()) return;
  EXPECT_EQ(c.caption, content.Caption);
  EXPECT_EQ(WithFolder(c.text, run.Folder()), content.Text);
  EXPECT_EQ(e2e::BoxIconName(c.icon), std::string(e2e::BoxIconName(content.Icon)));
  EXPECT_TRUE(e2e::FolderIsEmpty(run.Tmp()));
}

INSTANTIATE_TEST_SUITE_P(Failures, SetupStart, testing::ValuesIn(StartCases),
                         [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

// A folder whose path (251 or 252 characters) can still be used, while no name made inside it fits into
// MAX_PATH, so that the private temporary directory cannot be created there. Empty on failure.
std::string FolderTooDeepForNames(const std::string& base) {
  constexpr size_t Length = 252;
  std::string path = base;
  while (path.size() + 1 < Length) {
    // Blanks let the box wrap the name, so that the box and its icon stay on the screen.
    std::string level(std::min<size_t>(40, Length - path.size() - 1), 'd');
    for (size_t i = 7; i + 1 < level.size(); i += 8) level[i] = ' ';
    path += "\\" + level;
    // The wide function with the \\?\ prefix is not bound to the length limit of the A functions.
    const std::wstring wide = L"\\\\?\\" + std::wstring(path.begin(), path.end());
    if (!CreateDirectoryW(wide.c_str(), nullptr)) return "";
  }
  return path;
}

TEST(SetupStartTempDir, FailureToCreateItEndsTheStartupWithItsName) {
  SetupRun run("tmpdirfails", "");
  run.PutFile("SETUP.0", Valid());
  const std::string tmp = FolderTooDeepForNames(run.Tmp());
  ASSERT_FALSE(tmp.empty());
  ASSERT_TRUE(run.Start("", tmp));

  e2e::MessageBoxContent content;
  ReadOnlyBoxAndEnd(run, "tmpdirfails", content, 1603);
  if (HasFatalFailure()) return;
  EXPECT_EQ("Fehler", content.Caption);
  const std::string prefix = "Setup konnte das Verzeichnis \"" + tmp + "\\ob-";
  const std::string suffix = ".tmp\" nicht erstellen.";
  EXPECT_EQ(prefix.size() + 5 + suffix.size(), content.Text.size()) << content.Text;
  EXPECT_EQ(prefix, content.Text.substr(0, prefix.size()));
  EXPECT_TRUE(content.Text.ends_with(suffix)) << content.Text;
  EXPECT_EQ("stop", std::string(e2e::BoxIconName(content.Icon)));
}

struct ValidStartCase {
  const char* name;
  // Writes the setup data into the run's folder; returns the command-line tail.
  std::string (*prepare)(SetupRun& run);
};

void PrintTo(const ValidStartCase& c, std::ostream* out) { *out << c.name; }

std::string NormalMode(SetupRun& run) {
  run.PutFile("SETUP.0", Valid());
  return "";
}

// The setup data at a non-zero offset inside a bigger file, with no SETUP.0 beside the program.
std::string SingleFileMode(SetupRun& run) {
  const std::string before(1000, 'x');
  const std::string setup0 = Valid();
  run.PutFile("bundle.bin", before + setup0 + std::string(500, 'f'));
  return "/SL " + run.Folder() + "bundle.bin " + std::to_string(before.size()) + " " +
         std::to_string(before.size() + setup0.size());
}

const ValidStartCase ValidStartCases[] = {{"normal", NormalMode}, {"singlefile", SingleFileMode}};

class SetupStartValid : public testing::TestWithParam<ValidStartCase> {};

TEST_P(SetupStartValid, ShowsTheWizardWithoutAnyBoxAndRemovesItsTemporaryDirectoryAtTheEnd) {
  SetupRun run(GetParam().name, "");
  const std::string args = GetParam().prepare(run);
  const e2e::FolderWatch tmpWatch(run.Tmp());
  ASSERT_TRUE(tmpWatch.Valid());
  ASSERT_FALSE(tmpWatch.Changed(0));
  ASSERT_TRUE(run.Start(args));

  const DWORD id = run.Child().Id();
  HWND wizard = nullptr;
  e2e::WaitUntil(
      [&] {
        wizard = e2e::FindNamedWindow(id, "WizardForm");
        return (wizard && IsWindowVisible(wizard)) || e2e::WaitForMessageBox(id, 0) || run.Child().Wait(0);
      },
      BoxTimeoutMs);
  EXPECT_FALSE(e2e::WaitForMessageBox(id, 0)) << "a message box appeared";
  ASSERT_TRUE(wizard && IsWindowVisible(wizard)) << "the wizard did not appear";
  EXPECT_TRUE(tmpWatch.Changed(0)) << "no directory was created in TMP";

  // Ending Setup from the wizard (confirmed) removes the directory again.
  ASSERT_TRUE(PostMessageA(wizard, WM_CLOSE, 0, 0));
  const HWND question = e2e::WaitForMessageBox(id, BoxTimeoutMs);
  ASSERT_TRUE(question) << "ending Setup asked nothing";
  ASSERT_TRUE(e2e::PressButton(question, IDYES));
  DWORD exitCode = 1;
  ASSERT_TRUE(run.Child().Wait(ExitTimeoutMs, &exitCode)) << "setup.exe did not end";
  EXPECT_EQ(1602u, exitCode) << "a cancelled setup";
  EXPECT_TRUE(e2e::FolderIsEmpty(run.Tmp()));
}

INSTANTIATE_TEST_SUITE_P(Starts, SetupStartValid, testing::ValuesIn(ValidStartCases),
                         [](const testing::TestParamInfo<ValidStartCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace

// Ten thousand parameters (as many as fit into the system's command line) are read at once: the
// box that refuses them as unknown appears in the time the tests give any box.
TEST(SetupStartManyParams, TenThousandAreListedWithoutDelay) {
  SetupRun run("manyparams", "");
  run.PutFile("SETUP.0", Valid());
  std::string args;
  for (int i = 0; i < 10000; ++i) args += "a ";
  ASSERT_TRUE(run.Start(args));
  e2e::MessageBoxContent content;
  ReadOnlyBoxAndEnd(run, "manyparams", content, 87);
  if (HasFatalFailure()) return;
  // The box lists the first twenty, so that it still fits on the screen, and counts the rest.
  std::string listed;
  for (int i = 0; i < 20; ++i) listed += i ? " a" : "a";
  EXPECT_EQ(0u, content.Text.find("Unbekannte Angabe auf der Befehlszeile: " + listed + " … (und 9980 weitere)\r\n"))
      << content.Text.substr(0, 200);
}
