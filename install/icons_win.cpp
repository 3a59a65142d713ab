// Program icons: shortcut files in the Start menu on the newer shell, program-manager items made
// over DDE on the older one.
#include <windows.h>

#include <shlobj.h>

#include <memory>

#include "common/errors.h"
#include "common/pathtext.h"
#include "common/sysdirs.h"
#include "common/winplatform.h"
#include "install/icontext.h"
#include "install/installform.h"
#include "install/phases.h"
#include "startup/constants.h"
#include "startup/globals.h"
#include "system/dde.h"
#include "system/shelllink.h"
#include "ui/application.h"
#include "uninstlog/undolog.h"

// The state of one run of CreateIcons. In program-manager mode it holds the DDE client, the
// service name and the conversation, released when it goes, whatever happened.
class TIconRun {
public:
  TIconRun(TInstallRun& run, bool linkMode) : Run(run), LinkMode(linkMode) {}
  ~TIconRun() {
    if (Conversation) DDE->Disconnect(Conversation);
    if (Progman) DDE->FreeStringHandle(Progman);
  }
  TIconRun(const TIconRun&) = delete;
  TIconRun& operator=(const TIconRun&) = delete;

  // Connects to the program manager and makes the chosen group, shown and active.
  void OpenGroup() {
    DDE = std::make_unique<TDDE>();
    Progman = DDE->CreateStringHandle("PROGMAN");
    Conversation = DDE->Connect(Progman, Progman);
    GroupCommand = ProgmanCreateGroupCommand(ChosenGroup);
    DDE->ExecuteString(Conversation, GroupCommand, false);
    DDE->ExecuteString(Conversation, ProgmanShowGroupCommand(ChosenGroup), false);
    Run.Form.UndoLog.Add(ukRemoveProgmanEntry, {ChosenGroup, ""}, 0);
  }

  TInstallRun& Run;
  const bool LinkMode;
  std::unique_ptr<TDDE> DDE;
  HSZ Progman = nullptr;
  HCONV Conversation = nullptr;
  std::string GroupCommand;  // also starts every item command, making the group the active one
};

namespace {

void CreateLink(TIconRun& icons, const std::string& iconName, const std::string& target, const std::string& arguments,
                bool keepOnUninstall, bool startMinimized, int32_t iconIndex, const std::string& iconFile,
                const std::string& workingDirectory) {
  TUndoChanges& log = icons.Run.Form.UndoLog;
  const std::string name = SubstituteConstants(iconName);
  const std::string linkFile = name + ".lnk";
  const std::string folder = DirectoryPart(linkFile);
  TCreateDirOptions options;
  options.NotifyShell = true;
  // The group folder is recorded for removal even when it existed.
  options.NoRecord = keepOnUninstall;
  options.RecordIfExisted = !keepOnUninstall;
  CreateDirectories(folder, options, log);

  CreateShellLink(linkFile, name.substr(DirectoryPart(name).size()), target, arguments, workingDirectory, iconFile,
                  iconIndex, startMinimized);
  SHChangeNotify(SHCNE_CREATE, SHCNF_PATHA, linkFile.c_str(), nullptr);
  SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATHA | SHCNF_FLUSH, StripBackslashUnlessRoot(folder).c_str(), nullptr);

  if (!keepOnUninstall) {
    log.Add(ukRemoveFile, {linkFile, ""}, ffNotifyShell);
    // The shell may have made a ".pif" file beside the link for an MS-DOS program.
    log.Add(ukRemoveFile, {name + ".pif", ""}, ffNotifyShell);
  }
}

void CreateProgmanItem(TIconRun& icons, const std::string& iconName, const std::string& target,
                       const std::string& arguments, bool keepOnUninstall, bool startMinimized, int32_t iconIndex,
                       const std::string& iconFile, const std::string& workingDirectory) {
  const std::string item = ProgmanItemName(iconName);
  // A refusal means there was no item of that name to replace.
  icons.DDE->ExecuteString(icons.Conversation, ProgmanReplaceItemCommand(item), true);
  icons.DDE->ExecuteString(icons.Conversation,
                           icons.GroupCommand + ProgmanAddItemCommand(target, arguments, item, iconFile, iconIndex,
                                                                      workingDirectory, startMinimized),
                           false);
  if (!keepOnUninstall) icons.Run.Form.UndoLog.Add(ukRemoveProgmanEntry, {ChosenGroup, item}, 0);
}

// Shows an error other than the silent abort, which passes on.
void ShowUnlessAbort() {
  try {
    throw;
  } catch (const EAbort&) {
    throw;
  } catch (...) {
    Application.HandleException();
  }
}

}  // namespace

void CreateIcon(TIconRun& icons, const std::string& iconName, const std::string& target, const std::string& arguments,
                bool keepOnUninstall, bool startMinimized, int32_t iconIndex, const std::string& iconFile,
                const std::string& workingDirectory) {
  if (icons.LinkMode)
    CreateLink(icons, iconName, target, arguments, keepOnUninstall, startMinimized, iconIndex, iconFile,
               workingDirectory);
  else
    CreateProgmanItem(icons, iconName, target, arguments, keepOnUninstall, startMinimized, iconIndex, iconFile,
                      workingDirectory);
  icons.Run.Form.AddProgress(1000);
}

void CreateIcons(TInstallRun& run) {
  const DataHeader& header = Loaded().Header;
  const bool uninstallIcon =
      (header.Flags & hfWithUninstall) && ((header.Flags2 & hf2UninstallIconAlways) || !run.UninstallKeyWritten);
  TIconRun icons(run, ShellIsNew);
  try {
    if (!icons.LinkMode) icons.OpenGroup();
    try {
      for (const IconRecord& entry : Loaded().Entries.Icons) {
        const std::string target = SubstituteConstants(entry.TargetPath.Text());
        if ((entry.IconFlags & icOnlyIfTargetExists) && !FileExists(target)) continue;
        CreateIcon(icons, entry.IconPath.Text(), target, SubstituteConstants(entry.Arguments.Text()),
                   entry.IconFlags & icKeepOnUninstall, entry.IconFlags & icStartMinimized, entry.IconIndex,
                   SubstituteConstants(entry.IconFile.Text()), SubstituteConstants(entry.StartIn.Text()));
      }
    } catch (...) {
      ShowUnlessAbort();  // the remaining entries are left out; the uninstall icon is still made
    }
    if (uninstallIcon)
      CreateIcon(icons, "{group}\\" + UninstallIconName(header.UninstallIconTitle.Text(), header.AppTitle.Text()),
                 run.UninstallerFileName, "", false, false, 0, "", "");
  } catch (...) {
    ShowUnlessAbort();
  }
}
