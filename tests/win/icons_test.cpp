// Program-manager icons in-process, against a DDE server of the tests' own in place of Wine's,
// which refuses a command line with arguments and leaves the minimized field out: every command
// in its order and exact text, and the records of the group and of the items not kept.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <thread>

#include "common/winplatform.h"
#include "install/install.h"
#include "install/installform.h"
#include "install/phases.h"
#include "startup/globals.h"
#include "startup/mainform.h"
#include "tests/e2e/driver.h"
#include "system/dde.h"
#include "tests/win/dde_testserver.h"
#include "tests/win/win_testutil.h"
#include "uninstlog/undolog.h"

namespace {

// Presses OK on every box of this process and keeps their texts, so that an error shown by
// mistake fails the test instead of holding it.
class BoxCollector {
public:
  BoxCollector()
      : thread_([this] {
          while (!stop_) {
            const HWND box = e2e::WaitForMessageBox(GetCurrentProcessId(), 100);
            if (!box) continue;
            texts_.push_back(e2e::ReadMessageBox(box).Text);
            e2e::PressButton(box, IDOK);
            e2e::WaitForWindowGone(box, 2000);
          }
        }) {}
  ~BoxCollector() { Stop(); }
  std::vector<std::string> Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return texts_;
  }

private:
  std::atomic<bool> stop_ = false;
  std::vector<std::string> texts_;
  std::thread thread_;
};

IconRecord Icon(const std::string& name, const std::string& target, uint8_t flags) {
  IconRecord icon;
  icon.IconPath = name;
  icon.TargetPath = target;
  icon.IconFlags = flags;
  return icon;
}

TEST(ProgramManagerIcons, CommandsAndRecords) {
  ResetStartupValues();
  const bool savedShellIsNew = ShellIsNew;
  ShellIsNew = false;
  TScratchDir scratch;
  DataHeader& header = Loaded().Header;
  header.AppTitle = "Testprogramm";
  header.Flags = hfWithUninstall;
  ChosenGroup = "Ob Gruppe";
  IconRecord program = Icon("{group}\\Programm", "C:\\Mein Programm\\p.exe", icStartMinimized);
  program.Arguments = "/x \"a b\"";
  program.IconFile = "C:\\i.dll";
  program.IconIndex = 3;
  program.StartIn = "C:\\Arbeit";
  Loaded().Entries.Icons = {program, Icon("{group}\\Fehlt", scratch / "fehlt.exe", icOnlyIfTargetExists),
                            Icon("Unter\\Hilfe", "C:\\h.hlp", icKeepOnUninstall)};
  {
    // Wine's server is up first, so that ours, registered later, is the one that answers.
    TDDE dde;
    TDDEString progman(dde, "PROGMAN");
    TDDEConversation wines(dde, progman.Get(), progman.Get());
  }
  TTestDdeServer server("PROGMAN", {});
  TMainForm main;
  TInstallForm form;
  TInstallRun run(form);
  run.UninstallerFileName = "C:\\App\\unins000.exe";

  BoxCollector boxes;
  CreateIcons(run);
  EXPECT_EQ(std::vector<std::string>{}, boxes.Stop());

  const std::string group = "execute [CreateGroup(\"Ob Gruppe\")]";
  EXPECT_EQ(server.Received(),
            (std::vector<std::string>{
                group,
                "execute [ShowGroup(\"Ob Gruppe\",5)]",
                "execute [ReplaceItem(\"Programm\")]",
                group +
                    "[AddItem(\"C:\\Mein Programm\\p.exe\" /x \"a b\",\"Programm\",\"C:\\i.dll\",3,,,\"C:\\Arbeit\",,1)]",
                "execute [ReplaceItem(\"Unter\\Hilfe\")]",
                group + "[AddItem(C:\\h.hlp,\"Unter\\Hilfe\",,,,,)]",
                "execute [ReplaceItem(\"Deinstalliere Testprogramm\")]",
                group + "[AddItem(C:\\App\\unins000.exe,\"Deinstalliere Testprogramm\",,,,,)]",
            }));
  std::vector<std::string> records;
  for (const UndoRecord& record : form.UndoLog.Records())
    records.push_back(std::to_string(record.Kind) + " " + std::to_string(record.ExtraData) + " [" + record.String(0) +
                      "] [" + record.String(1) + "]");
  EXPECT_EQ(records, (std::vector<std::string>{"3 0 [Ob Gruppe] []", "3 0 [Ob Gruppe] [Programm]",
                                                "3 0 [Ob Gruppe] [Deinstalliere Testprogramm]"}));
  ShellIsNew = savedShellIsNew;
  ResetStartupValues();
}

}  // namespace
