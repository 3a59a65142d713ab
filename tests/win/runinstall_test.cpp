// The installation driver in-process: what the gauge runs up to and where it ends, for setups with
// and without files, INI and registry entries (a phase whose entries were all left out for the
// running Windows still runs), and the completed run's state: log cleared, window closed, the main
// window told to go on; the icon phase adds 1000 for each icon it makes, and runs only when icons
// are wanted.
#include <gtest/gtest.h>

#include <windows.h>

#include <objbase.h>

#include <memory>
#include <string>

#include "common/sysdirs.h"
#include "common/winplatform.h"
#include "formats/slices/slice_writer.h"
#include "install/install.h"
#include "install/installform.h"
#include "startup/globals.h"
#include "startup/mainform.h"
#include "tests/win/win_testutil.h"
#include "ui/application.h"

namespace {

class RunInstallationTest : public testing::Test {
protected:
  void SetUp() override {
    ResetStartupValues();
    DataHeader& header = Loaded().Header;
    header.AppTitle = "Testprogramm";
    header.AppTitleVer = "Testprogramm 1.0";
    SourceDir = scratch_.Path();
    ChosenDir = scratch_ / "App";
    subKey_ = "Software\\OmbrelTest\\RunInstallation";
  }
  void TearDown() override {
    InstallForm = nullptr;
    RegDeleteTreeA(HKEY_CURRENT_USER, subKey_.c_str());
    ResetStartupValues();
  }

  // Adds files whose data goes into one slice beside Setup; returns the sum of their compressed sizes.
  int64_t AddFiles(int count) {
    FileDataWriter writer = FileDataWriter::Slices(scratch_.Path(), 0);
    int64_t packed = 0;
    for (int i = 0; i < count; ++i) {
      const StoredFileData stored = writer.AddFile(std::string(20000 + i * 5000, static_cast<char>('a' + i)), 6);
      FileRecord file;
      file.DestPath = "{app}\\datei" + std::to_string(i) + ".dat";
      file.FileSize = stored.FileSize;
      file.PackedSize = stored.PackedSize;
      file.DataChecksum = stored.DataChecksum;
      Loaded().Entries.Files.push_back(file);
      Loaded().Entries.FileLocations.push_back(stored.Location);
      packed += stored.PackedSize;
    }
    writer.Finish();
    return packed;
  }
  void AddIniEntry() {
    IniRecord entry;
    entry.IniFile = "{app}\\test.ini";
    entry.Section = "Abschnitt";
    entry.KeyName = "Schluessel";
    entry.ValueText = "Wert";
    entry.IniFlags = inWriteKey;
    Loaded().Entries.IniEntries.push_back(entry);
  }
  void AddRegistryEntry() {
    RegistryRecord entry;
    entry.SubKey = subKey_;
    entry.RootKey = 0x80000001;
    Loaded().Entries.Registry.push_back(entry);
  }

  TScratchDir scratch_;
  std::string subKey_;
};

TEST_F(RunInstallationTest, GaugeRunsUpToTheFilesAndPhasesAndEndsThere) {
  struct Case {
    const char* name;
    int files;
    bool ini, registry;
    bool iniOnlyCounted;  // the header counts an INI entry that was left out for this Windows
    const char* lastStatus;
  };
  const Case cases[] = {{"nothing", 0, false, false, false, "Extrahiere Dateien..."},
                        {"files only", 3, false, false, false, "Extrahiere Dateien..."},
                        {"files, INI and registry", 2, true, true, false, "Erzeuge Registrierungseinträge..."},
                        {"registry only", 0, false, true, false, "Erzeuge Registrierungseinträge..."},
                        {"INI entries all left out", 1, false, false, true, "Erzeuge INI-Einträge..."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    ChosenDir = scratch_ / ("App" + std::to_string(&c - cases));
    Loaded().Header.Flags = hfUsesAppDir;
    const int64_t packed = AddFiles(c.files);
    if (c.ini) AddIniEntry();
    if (c.registry) AddRegistryEntry();
    Loaded().Header.IniCount = c.ini || c.iniOnlyCounted ? 1 : 0;
    Loaded().Header.RegistryCount = c.registry ? 1 : 0;
    const int64_t expectedMax = packed + (c.ini ? 1000 : 0) + (c.registry ? 1000 : 0);

    TMainForm main;
    TInstallForm form;
    InstallForm = &form;
    EXPECT_EQ(expectedMax, form.ProgressGauge.MaxValue());
    form.Show();
    RunInstallation(form);

    EXPECT_TRUE(form.Finished);
    EXPECT_EQ(c.lastStatus, form.StatusLabel.Caption());
    EXPECT_FALSE(form.Visible());
    EXPECT_EQ(form.ProgressGauge.MaxValue(), form.ProgressGauge.Progress());
    EXPECT_EQ(nullptr, form.UndoLog.Last()) << "the log is cleared";
    MSG step;
    EXPECT_TRUE(PeekMessageA(&step, main.Handle(), StepMessage, StepMessage, PM_REMOVE)) << "no StepMessage";
    for (int i = 0; i < c.files; ++i)
      EXPECT_TRUE(FileExists(ChosenDir + "\\datei" + std::to_string(i) + ".dat"));
    InstallForm = nullptr;
    TearDown();
  }
}

// Link icons named by full paths in the scratch folder: one of three is left out because its target
// is missing, so the gauge ends 1000 below its maximum; icons not wanted leave the gauge at 0.
TEST_F(RunInstallationTest, IconsAdvanceTheGaugeByTheIconsMade) {
  struct Case {
    const char* name;
    bool noIconsChosen, willCreateIcons;
    int expectedProgress;
  };
  const Case cases[] = {{"icons made", false, true, 2000},
                        {"no icons chosen", true, true, 0},
                        {"no icons needed", false, false, 0}};
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  const bool savedShellIsNew = ShellIsNew;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    ShellIsNew = true;
    ChosenDir = scratch_ / ("App" + std::to_string(&c - cases));
    ChosenNoIcons = c.noIconsChosen;
    WillCreateIcons = c.willCreateIcons;
    const std::string links = ChosenDir + "\\Symbole\\";
    for (const char* name : {"Eins", "Fehlt", "Zwei"}) {
      IconRecord icon;
      icon.IconPath = links + name;
      icon.TargetPath = std::string("{sys}\\") + (name == std::string("Fehlt") ? "fehlt.exe" : "kernel32.dll");
      icon.IconFlags = icOnlyIfTargetExists;
      Loaded().Entries.Icons.push_back(icon);
    }
    SystemDir = SystemDirPath();

    TMainForm main;
    TInstallForm form;
    InstallForm = &form;
    EXPECT_EQ(3000, form.ProgressGauge.MaxValue());
    form.Show();
    RunInstallation(form);

    EXPECT_TRUE(form.Finished);
    EXPECT_EQ(c.expectedProgress, form.ProgressGauge.Progress());
    EXPECT_EQ(c.expectedProgress != 0, FileExists(links + "Eins.lnk"));
    EXPECT_EQ(c.expectedProgress != 0, FileExists(links + "Zwei.lnk"));
    EXPECT_FALSE(FileExists(links + "Fehlt.lnk"));
    if (c.expectedProgress != 0) {
      EXPECT_EQ("Erzeuge Programmsymbole...", form.StatusLabel.Caption());
    }
    InstallForm = nullptr;
    TearDown();
  }
  ShellIsNew = savedShellIsNew;
  CoUninitialize();
}

}  // namespace
