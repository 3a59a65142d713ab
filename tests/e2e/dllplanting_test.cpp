// Libraries that someone left beside setup.exe, beside the installed uninstaller or in the
// temporary folder where the uninstaller's copy runs are never loaded. Windows takes a library
// that is not one of its known DLLs from the program's folder first; Wine does so for the names
// it is told to load native first, which the tests tell it for the programs they start.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "tests/e2e/install_fixture.h"
#include "tests/e2e/uninstaller_run.h"

namespace e2e {
namespace {

// What the programs load under Wine outside the known DLLs (a +loaddll trace of an installation
// and an uninstallation): mpr for the drive box, uxtheme at the first window and msimg32 through
// it; comctl32 is what the folder browser loads. version.dll cannot be planted under Wine: Wine's
// own user32 imports it, and Wine looks for a built-in library's imports beside the program, where
// Windows takes a known DLL's imports from the system folder. The programs import only known DLLs
// (tests/native/shipped_programs_test.cpp) and load version.dll by its full path.
constexpr const char* PlantedNames[] = {"mpr.dll", "uxtheme.dll", "msimg32.dll", "comctl32.dll"};

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Wine loads the planted names native first (a library beside the program before its own) while
// the object lives: HKCU\Software\Wine\DllOverrides, read by every program at its start. A
// WINEDLLOVERRIDES in a started program's environment would not do: Wine gives each program the
// value it was started with itself.
class NativeFirst {
public:
  NativeFirst() {
    if (RegCreateKeyExA(HKEY_CURRENT_USER, Key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key_, nullptr) != ERROR_SUCCESS)
      key_ = nullptr;
    for (const char* name : PlantedNames)
      if (key_) RegSetValueExA(key_, Value(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>("native,builtin"), 15);
  }
  ~NativeFirst() {
    if (!key_) return;
    for (const char* name : PlantedNames) RegDeleteValueA(key_, Value(name).c_str());
    RegCloseKey(key_);
  }
  NativeFirst(const NativeFirst&) = delete;
  NativeFirst& operator=(const NativeFirst&) = delete;
  bool Set() const { return key_ != nullptr; }

private:
  static constexpr char Key[] = "Software\\Wine\\DllOverrides";
  static std::string Value(const char* dllName) { return std::string(dllName, std::strlen(dllName) - 4); }
  HKEY key_ = nullptr;
};

class DllPlanting : public InstallTest {
protected:
  void SetUp() override {
    InstallTest::SetUp();
    ASSERT_TRUE(nativeFirst_.Set());
    SetEnvironment("OB_DLL_MARKERS", WithoutTrailingBackslash(markers_.Path()));
  }
  // Also when a program failed to start because of what it loaded.
  void TearDown() override {
    InstallTest::TearDown();
    EXPECT_EQ(std::vector<std::string>{}, LoadedPlanted()) << "loaded before the test ended";
  }

  // The test's library under every planted name in folder.
  void PlantIn(const std::string& folder) {
    for (const char* name : PlantedNames)
      ASSERT_TRUE(PutFileContents(folder + "\\" + name, BuildFileContents(OB_PLANT_DLL))) << folder << name;
  }

  // The libraries that were loaded (their markers); each marker is removed.
  std::vector<std::string> LoadedPlanted() {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA((markers_.Path() + "*.dll").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      names.push_back(Lower(found.cFileName));
      DeleteFileA((markers_.Path() + found.cFileName).c_str());
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
  }

  NativeFirst nativeFirst_;
  TempFolder markers_;
};

// A planted library is loaded where nothing keeps it out: a program that imports mpr.dll, started
// beside it, loads it. So Wine behaves here as Windows does, and a marker shows the loading.
TEST_F(DllPlanting, IsLoadedByAProgramThatImportsIt) {
  ASSERT_NO_FATAL_FAILURE(PlantIn(WithoutTrailingBackslash(Scratch())));
  const std::string probe = Scratch() + "probe.exe";
  ASSERT_TRUE(PutFileContents(probe, BuildFileContents(OB_PLANT_PROBE)));
  ChildProcess process;
  ASSERT_TRUE(process.Start(probe, "", "", EnvironmentWith({{"OB_DLL_MARKERS", WithoutTrailingBackslash(markers_.Path())}})));
  ASSERT_TRUE(process.Wait(WaitMs));
  EXPECT_EQ(std::vector<std::string>{"mpr.dll"}, LoadedPlanted());
}

// A whole installation and removal with the libraries planted wherever the programs run from.
TEST_F(DllPlanting, NoneIsLoadedByTheInstallationOrTheUninstallation) {
  Data().Header.Flags |= hfWithUninstall;
  AddFile("{app}\\programm.dat", "Programm");
  AddFile("{app}\\uninst.exe", BuildFileContents(OB_UNINSTALLER_EXE)).FileFlags = ffIsUninstaller;
  WriteSlices();
  ASSERT_NO_FATAL_FAILURE(PlantIn(WithoutTrailingBackslash(SetupFolder())));
  ASSERT_NO_FATAL_FAILURE(StartInstallation());
  ASSERT_TRUE(FinishesInstallation());
  ASSERT_NO_FATAL_FAILURE(CloseFinishedWizard());
  EXPECT_EQ(std::vector<std::string>{}, LoadedPlanted()) << "by setup.exe";

  // Beside the installed uninstaller, and in the temporary folder where its copy runs.
  ASSERT_NO_FATAL_FAILURE(PlantIn(AppDir()));
  TempFolder tmp;
  ASSERT_NO_FATAL_FAILURE(PlantIn(WithoutTrailingBackslash(tmp.Path())));
  UninstallerRun run;
  ASSERT_TRUE(run.Start("\"" + AppDir() + "\\unins000.exe\"",
                        EnvironmentWith({{"TMP", WithoutTrailingBackslash(tmp.Path())},
                                         {"TEMP", WithoutTrailingBackslash(tmp.Path())},
                                         {"OB_DLL_MARKERS", WithoutTrailingBackslash(markers_.Path())}})));
  HWND box = nullptr;
  ASSERT_EQ("Möchten Sie Testprogramm und alle zugehörigen Komponenten vollständig entfernen?", run.NextBox(box).Text);
  // Both programs have started; without the planted files the application folder can go too.
  for (const char* name : PlantedNames) EXPECT_TRUE(DeleteFileA((AppDir() + "\\" + name).c_str())) << name;
  ASSERT_TRUE(Answer(box, IDYES));
  EXPECT_EQ("Die Deinstallation von Testprogramm ist abgeschlossen. Alle Teile wurden von Ihrem Computer entfernt.",
            run.NextBox(box).Text);
  ASSERT_TRUE(Answer(box, IDOK));
  ASSERT_TRUE(run.Ends());
  EXPECT_EQ(std::vector<std::string>{}, LoadedPlanted()) << "by the uninstaller";
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(AppDir().c_str())) << "the uninstallation did not run";
}

}  // namespace
}  // namespace e2e
