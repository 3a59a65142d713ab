// Undoing the log, newest record first.
#include <windows.h>

#include <shlobj.h>

#include "common/errors.h"
#include "common/msgbox.h"
#include "common/pathtext.h"
#include "common/registry.h"
#include "common/sysdirs.h"
#include "common/winplatform.h"
#include "system/dde.h"
#include "system/fileutil.h"
#include "uninstlog/replayhelpers.h"
#include "uninstlog/replaytext.h"
#include "uninstlog/simplestringlist.h"
#include "uninstlog/undolog.h"

namespace {

const char* const FontsKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Fonts";

// The untyped pointer must be the TSimpleStringList that RemoveTree hands to DeletePathTree.
bool RemoveDirHook(const std::string& directory, void* removedDirs) {
  return RemoveDirWaiting(directory, *static_cast<TSimpleStringList*>(removedDirs));
}

// The state of one replay. The destructor releases the program-manager conversation and the
// DDE client also when an error leaves the replay.
class LogReplay {
public:
  explicit LogReplay(bool isUninstall) : isUninstall_(isUninstall) {}
  ~LogReplay() {
    // An exception leaving a destructor would end the program, so errors are swallowed here. dde_
    // can still be used, as members are destroyed only after this body.
    try {
      if (conversation_) dde_.Disconnect(conversation_);
      if (progman_) dde_.FreeStringHandle(progman_);
    } catch (...) {
    }
  }
  LogReplay(const LogReplay&) = delete;
  LogReplay& operator=(const LogReplay&) = delete;

  void Undo(const UndoRecord& record);
  void Fail() { result_ = false; }
  void ForgetRemovedDirs() { removedDirs_.Clear(); }
  void NotifyChangedDirs();
  bool Result() const { return result_; }

private:
  void LaunchProgram(const UndoRecord& record);
  void RemoveTree(const UndoRecord& record);
  void RemoveFile(const UndoRecord& record);
  void RemoveFont(const std::string& valueName, const std::string& fontFile);
  void RemoveProgmanEntry(const UndoRecord& record);
  void RemoveRegKey(const UndoRecord& record, bool onlyIfEmpty);
  void BlankRegValue(const UndoRecord& record);
  void RemoveRegValue(const UndoRecord& record);
  void DeleteFile(const std::string& fileName, bool notify);

  const bool isUninstall_;
  // Goes from true to false and never back: one failure marks the whole replay, while the
  // remaining records are still undone.
  bool result_ = true;
  TDDE dde_;
  // This handle and the conversation are made at the first program-manager record and reused by
  // the later ones.
  HSZ progman_ = 0;
  HCONV conversation_ = 0;
  // Gathered while the records are undone and reported to the shell by NotifyChangedDirs at the
  // end.
  TSimpleStringList changedDirs_;
  TSimpleStringList removedDirs_;
};

// Failures leave by two ways: a handler calls Fail and returns, or an exception goes up to Replay,
// which calls Fail itself.
void LogReplay::Undo(const UndoRecord& record) {
  switch (record.Kind) {
    case ukLaunchProgram: LaunchProgram(record); break;
    case ukRemoveTree: RemoveTree(record); break;
    case ukRemoveFile: RemoveFile(record); break;
    case ukRemoveProgmanEntry: RemoveProgmanEntry(record); break;
    case ukRemoveIniKey: {
      const std::string file = record.String(0), section = record.String(1), key = record.String(2);
      // An empty file name means WIN.INI, which has its own function; the null value deletes the
      // key instead of writing it.
      if (file.empty())
        WriteProfileStringA(section.c_str(), key.c_str(), nullptr);
      else
        WritePrivateProfileStringA(section.c_str(), key.c_str(), nullptr, file.c_str());
      break;
    }
    case ukRemoveIniSection: {
      const std::string file = record.String(0), section = record.String(1);
      // A section that still holds something is left alone, and that is no failure.
      if ((record.ExtraData & sfOnlyIfEmpty) && !IniSectionEmpty(section, file)) break;
      // A null key name deletes the section with all its keys.
      if (file.empty())
        WriteProfileStringA(section.c_str(), nullptr, nullptr);
      else
        WritePrivateProfileStringA(section.c_str(), nullptr, nullptr, file.c_str());
      break;
    }
    case ukRemoveRegKey: RemoveRegKey(record, false); break;
    case ukBlankRegValue: BlankRegValue(record); break;
    case ukRemoveRegKeyIfEmpty: RemoveRegKey(record, true); break;
    case ukRemoveRegValue: RemoveRegValue(record); break;
    default: break;  // unknown kinds are dropped
  }
}

void LogReplay::LaunchProgram(const UndoRecord& record) {
  // A rollback passes over these records without counting a failure.
  if (!isUninstall_) return;
  DWORD errorCode = 0;
  // The leading :: reaches the free function; without it the name would mean this method.
  if (!::LaunchProgram(record.String(0), record.String(1), record.String(2), !(record.ExtraData & rfNoWait),
                       PumpMessages, errorCode))
    Fail();
}

void LogReplay::RemoveTree(const UndoRecord& record) {
  const uint32_t flags = record.ExtraData;
  if (!isUninstall_ && (flags & tfUninstallOnly)) return;
  const std::string path = record.String(0);
  // The process must not hold the directory it removes as its current directory.
  SetCurrentDirectoryA(WindowsDirPath().c_str());
  const bool removed = DeletePathTree(path, flags & tfRemoveDir, flags & tfDeleteFiles, flags & tfRecurse,
                                      RemoveDirHook, &removedDirs_);
  // A directory that still holds foreign files simply stays: no failure.
  if (removed && (flags & tfRemoveDir) && (flags & tfNotifyShell)) {
    SHChangeNotify(SHCNE_RMDIR, SHCNF_PATHA, path.c_str(), nullptr);
    // The parent is noted, since the directory itself no longer exists when the shell is told.
    changedDirs_.AddUnique(DirectoryOf(path));
  }
}

void LogReplay::RemoveFile(const UndoRecord& record) {
  const uint32_t flags = record.ExtraData;
  const std::string installed = record.String(0);
  const std::string pending = record.String(1);
  // In a rollback a replacement still waiting for the restart is what this installation left.
  const std::string target = !isUninstall_ && !pending.empty() ? pending : installed;
  const bool notify = flags & ffNotifyShell;

  // The file was there before this installation, so a rollback must not delete it. It only takes
  // back the count and deletes a pending replacement; with pending empty, target equals installed
  // and nothing is deleted.
  if (!isUninstall_ && (flags & ffExistedBefore)) {
    if (flags & ffSharedCount) CountDownSharedFile(installed);
    if (target != installed) DeleteFile(target, notify);
    return;
  }
  if (flags & ffSharedCount) {
    if (!CountDownSharedFile(installed)) return;  // still used by others, or never counted
    // With the file gone there is nothing to ask about, and the unregistering and font steps are
    // skipped as well.
    if (!FileExists(target)) return;
    if (isUninstall_ &&
        ModalBoxStr(SharedFileQuestion(installed), SharedFileQuestionCaption, BoxQuestion, MB_YESNO) != IDYES)
      return;
  }
  // Comes before the deletion, because a server can only be unregistered while its file exists. A
  // replacement still pending is not unregistered.
  if ((flags & ffUnregister) && target == installed && !UnregisterServer(installed)) Fail();
  if (flags & ffFont) RemoveFont(record.String(2), record.String(3));
  // ffKeepOnRollback protects the file in a rollback only; an uninstallation deletes it all the
  // same.
  if (isUninstall_ || !(flags & ffKeepOnRollback)) DeleteFile(target, notify);
}

void LogReplay::RemoveFont(const std::string& valueName, const std::string& fontFile) {
  // The Windows 95 family lists its fonts under this registry key; on NT the entry is removed
  // through the Fonts section of WIN.INI.
  if (!PlatformIsNT()) {
    TRegKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, FontsKey, KEY_SET_VALUE) == ERROR_SUCCESS)
      RegDeleteValueA(key.Get(), valueName.c_str());
    else
      Fail();
  } else {
    WriteProfileStringA("Fonts", valueName.c_str(), nullptr);
  }
  // SendNotifyMessage does not wait for other programs' windows, so one that hangs cannot hold up
  // the replay.
  if (RemoveFontResourceA(fontFile.c_str())) SendNotifyMessageA(HWND_BROADCAST, WM_FONTCHANGE, 0, 0);
}

// Everything about the program manager is best effort: its errors neither show nor count.
void LogReplay::RemoveProgmanEntry(const UndoRecord& record) {
  try {
    // PROGMAN is both the service and the topic of the conversation, hence the same handle twice
    // below.
    if (!progman_) progman_ = dde_.CreateStringHandle("PROGMAN");
    if (!conversation_) conversation_ = dde_.Connect(progman_, progman_);
    const std::string group = record.String(0), item = record.String(1);
    if (!item.empty()) {
      dde_.ExecuteString(conversation_, ProgmanDeleteItemCommand(group, item), true);
      return;
    }
    std::string description;
    {
      const TDDEString groupItem(dde_, group);
      description = RequestText(dde_, conversation_, groupItem.Get());
    }
    // When the answer does not tell whether the group is empty, it counts as not empty and the
    // group stays.
    if (ProgmanGroupIsEmpty(description).value_or(false))
      dde_.ExecuteString(conversation_, ProgmanDeleteGroupCommand(group), true);
  } catch (...) {
  }
}

void LogReplay::RemoveRegKey(const UndoRecord& record, bool onlyIfEmpty) {
  const HKEY root = RootKeyHandle(record.ExtraData);
  const std::string subKey = record.String(0);
  {
    // The block ends this key's life before DeleteRegKeyTree works on the same key.
    TRegKey key;
    if (key.Open(root, subKey, KEY_QUERY_VALUE) != ERROR_SUCCESS) return;  // already gone
    if (onlyIfEmpty) {
      DWORD subKeys = 0, values = 0;
      if (RegQueryInfoKeyA(key.Get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr,
                           nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
        Fail();
        return;
      }
      // One value or subkey is enough to keep the key: 0 subkeys and 1 value end here, without a
      // failure.
      if (subKeys != 0 || values != 0) return;
    }
  }
  if (!DeleteRegKeyTree(root, subKey)) Fail();
}

void LogReplay::BlankRegValue(const UndoRecord& record) {
  TRegKey key;
  // The key is opened, not created, so undoing does not bring back a key that is gone.
  if (key.Open(RootKeyHandle(record.ExtraData), record.String(0), KEY_SET_VALUE) != ERROR_SUCCESS) return;
  // REG_SZ data includes its closing zero, so an empty text is one byte long.
  const BYTE empty = 0;
  if (RegSetValueExA(key.Get(), record.String(1).c_str(), 0, REG_SZ, &empty, 1) != ERROR_SUCCESS) Fail();
}

void LogReplay::RemoveRegValue(const UndoRecord& record) {
  TRegKey key;
  if (key.Open(RootKeyHandle(record.ExtraData), record.String(0),
               KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_ENUMERATE_SUB_KEYS) != ERROR_SUCCESS)
    return;
  const std::string valueName = record.String(1);
  // A value that is already gone counts as undone, so a second run over the same record does not
  // fail here.
  if (RegValuePresent(key.Get(), valueName) && RegDeleteValueA(key.Get(), valueName.c_str()) != ERROR_SUCCESS)
    Fail();
}

void LogReplay::DeleteFile(const std::string& fileName, bool notify) {
  if (!DeleteFileAndCompanions(fileName, notify, changedDirs_)) Fail();
}

void LogReplay::NotifyChangedDirs() {
  for (int32_t i = 0; i < changedDirs_.Count(); ++i)
    if (IsDirectory(changedDirs_[i]))
      SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATHA | SHCNF_FLUSH, changedDirs_[i].c_str(), nullptr);
}

}  // namespace

// Undoes and drops records from the end until none is left. True means that no record failed;
// isUninstall false makes it a rollback, which spares or skips some records.
bool TUndoChanges::Replay(bool isUninstall) {
  LogReplay replay(isUninstall);  // a DDE client that cannot start raises before anything is undone
  while (!records_.empty()) {
    try {
      replay.Undo(records_.back());
    } catch (const EAbort&) {
      // An EAbort counts as a failure but shows no box; this handler must stand before the general
      // one to be reached.
      replay.Fail();
    } catch (const std::exception& error) {
      replay.Fail();
      ModalBoxStr(std::string(error.what()) + ".", ReplayErrorCaption, BoxCritical, MB_OK);
    }
    // Dropped even after an error, so a failing record is not tried again. It must go before the
    // callback, which takes the new count as the undone record's index: of 3 records the last has
    // index 2, and 2 remain. A log saved there no longer holds the record.
    records_.pop_back();
    if (OnRecordUndone) OnRecordUndone();
  }
  replay.ForgetRemovedDirs();
  // Runs after the last record, when it is settled which folders remain.
  replay.NotifyChangedDirs();
  return replay.Result();
}
