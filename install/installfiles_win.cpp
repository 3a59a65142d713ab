// Installing the files: for each entry, decide about an existing destination, decompress the data
// into a temporary file beside it, put it in place (or schedule that for the next restart), and
// register fonts, servers and shared counters; every step that fails is offered to the user as
// Retry / Ignore / Abort naming the file and the step.
#include <windows.h>

#include <exception>
#include <memory>

#include "common/errors.h"
#include "common/inifile.h"
#include "common/msgbox.h"
#include "common/pathtext.h"
#include "common/registry.h"
#include "common/runlog.h"
#include "common/sysdirs.h"
#include "common/winplatform.h"
#include "install/filedata.h"
#include "install/installform.h"
#include "install/phases.h"
#include "install/prefetch.h"
#include "install/replacedecision.h"
#include "startup/constants.h"
#include "startup/globals.h"
#include "startup/winversion.h"
#include "system/fileutil.h"
#include "uninstlog/undolog.h"

namespace {

const char* const StepCreatingFile = "Ein Fehler trat während des Erzeugens einer Datei im Zielverzeichnis auf.";
const char* const StepReadingSource = "Ein Fehler trat während des Lesen der Quelldatei auf.";
const char* const StepCopying = "Ein Fehler trat beim Kopieren einer Datei auf.";
const char* const StepDeletingExisting = "Ein Fehler trat während des Löschens einer vorhandenen Datei auf.";
const char* const StepRestartReplace = "RestartReplace fehlgeschlagen.";
const char* const StepRenaming = "Ein Fehler trat während des Umbenennens einer Datei im Zielverzeichnis auf.";

// Converts between the file time of the setup data (local time) and the system's (UTC).
FILETIME ToFileTime(uint64_t value) { return {static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)}; }
uint64_t FromFileTime(const FILETIME& time) { return static_cast<uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime; }

// The existing destination as the decision about replacing it sees it.
class TExistingFile : public ReplaceHost {
public:
  TExistingFile(const std::string& path, std::string& stepText) : path_(path), stepText_(stepText) {}

  bool ExistingVersion(int32_t& versionMS, int32_t& versionLS) override {
    VS_FIXEDFILEINFO info{};
    if (!ReadFixedVersionInfo(path_, info)) return false;
    versionMS = static_cast<int32_t>(info.dwFileVersionMS);
    versionLS = static_cast<int32_t>(info.dwFileVersionLS);
    return true;
  }
  bool ExistingLocalTime(uint64_t& time) override {
    FILETIME utc, local;
    if (!GetFileTimeOf(path_, utc) || !FileTimeToLocalFileTime(&utc, &local)) return false;
    time = FromFileTime(local);
    return true;
  }
  bool AskKeepNewer() override {
    return ModalBoxStr(path_ + "\r\n\r\n" +
                           "Eine vorhandene Datei ist neuer als die, die Setup zu installieren versucht. Es wird "
                           "empfohlen, die vorhandene Datei beizubehalten.\r\n\r\nMöchten Sie die vorhandene Datei "
                           "beibehalten?",
                       "", BoxError, MB_YESNO, IDYES) == IDYES;
  }
  bool AskOverwrite() override {
    return ModalBoxStr(path_ + "\r\n\r\n" + "Die Datei ist bereits vorhanden.\r\n\r\nSoll sie überschrieben werden?",
                       "", BoxQuestion, MB_YESNO) == IDYES;
  }
  bool ExistingIsReadOnly() override {
    const DWORD attributes = GetFileAttributesA(path_.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
  }
  bool AskReadOnlyIgnore() override {
    return RetryIgnoreAbortBox(path_,
                               "Die existierende Datei ist schreibgeschützt.\r\n\r\nDrücken Sie Wiederholen, um den "
                               "Schreibschutz zu entfernen und versuchen Sie es erneut, Ignorieren, um diese Datei zu "
                               "übergehen oder Abbruch, um die Installation abzubrechen.");
  }
  void ClearReadOnly() override {
    const DWORD attributes = GetFileAttributesA(path_.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesA(path_.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  }
  void SetStepText(const std::string& text) override { stepText_ = text; }

private:
  const std::string& path_;
  std::string& stepText_;
};

// One file entry, installed through attempts until one completes or the user skips the file.
class TFileInstaller {
public:
  // sliceSource: the slice of this file, opened for it and closed after it; singleSource: the
  // single file that holds every file's data (SLFilesOffset not 0), opened by the first file that
  // needs it and kept open for the next. Both live through the phase and are opened only for data
  // read directly. prefetch: the data of entry index decompressed ahead, if any.
  TFileInstaller(TInstallRun& run, size_t index, SourceFile& sliceSource, SourceFile& singleSource,
                 TDataPrefetch* prefetch)
      : run_(run),
        index_(index),
        file_(Loaded().Entries.Files[index]),
        location_(Loaded().Entries.FileLocations[index]),
        sliceSource_(sliceSource),
        singleSource_(singleSource),
        prefetch_(prefetch) {}
  ~TFileInstaller() { DeleteTemporaryFile(); }
  TFileInstaller(const TFileInstaller&) = delete;
  TFileInstaller& operator=(const TFileInstaller&) = delete;

  void Install();

private:
  void Attempt();
  void WriteTemporaryFile();
  bool TakePrefetchedData(BinaryFile& temp, FileDataHost& host);
  void PutInPlace();
  void Record();
  void DeleteTemporaryFile() noexcept;
  bool AskAfterFailure(const std::string& message);

  TInstallRun& run_;
  size_t index_;
  const FileRecord& file_;
  const FileLocationRecord& location_;
  SourceFile& sliceSource_;
  SourceFile& singleSource_;
  TDataPrefetch* prefetch_;

  // The working state of the current attempt.
  std::string destination_;
  bool existed_ = false;
  std::string tempName_;      // kept after a restart replacement: it names the waiting file
  BinaryFile temp_;           // open from its creation until it is renamed, where the system allows
  bool tempExists_ = false;   // created and still to be deleted unless the attempt completes
  bool replacedAtRestart_ = false;
  std::string fontValue_;
  uint32_t logFlags_ = 0;
  std::string stepText_;
  bool progressApplied_ = false;
};

void TFileInstaller::Install() {
  for (;;) {
    try {
      Attempt();
      break;
    } catch (const EAbort&) {
      throw;  // the temporary file goes with the destructor
    } catch (...) {
      const std::string message = CurrentExceptionMessage();
      DeleteTemporaryFile();
      // A retry opens the source afresh, and the user may replace it while the message is shown.
      singleSource_.Close();
      if (prefetch_) prefetch_->Stop();
      if (AskAfterFailure(message)) break;
    }
  }
  if (!progressApplied_) run_.Form.AddProgress(file_.PackedSize);
  CheckForCancel();
}

bool TFileInstaller::AskAfterFailure(const std::string& message) {
  std::string text = destination_ + "\r\n\r\n";
  if (!stepText_.empty()) text += stepText_ + "\r\n\r\n";
  return RetryIgnoreAbortBox(text + message, AdviceSkipFile);
}

void TFileInstaller::Attempt() {
  replacedAtRestart_ = false;
  logFlags_ = 0;
  stepText_.clear();
  fontValue_.clear();
  progressApplied_ = false;
  DeleteTemporaryFile();
  tempName_.clear();

  destination_ = (file_.FileFlags & ffIsUninstaller) ? run_.UninstallerFileName : SubstituteConstants(file_.DestPath.Text());
  existed_ = FileExists(destination_);
  run_.Form.SetFilename(destination_);

  TExistingFile existing(destination_, stepText_);
  if (existed_) run_.Form.ShowFilenameNow();  // the user may be asked about it
  const char* keptBecause = "";
  if (!existed_ || !KeepExistingFile(file_, existing, &keptBecause)) {
    WriteTemporaryFile();
    PutInPlace();
    Record();
    RunLog((replacedAtRestart_ ? "Datei ersetzt beim Neustart: " : existed_ ? "Datei ersetzt: " : "Datei installiert: ") +
           destination_);
  } else {
    RunLog("Datei beibehalten (" + std::string(keptBecause) + "): " + destination_);
  }

  if ((file_.FileFlags & ffRegisterServer) && !replacedAtRestart_) {
    stepText_.clear();
    CallRegisterServer(destination_);
  }
  if ((file_.FileFlags & ffCountShared) && ShellIsNew) {
    stepText_.clear();
    CountUpSharedFile(destination_, existed_);
    logFlags_ |= ffSharedCount;
    if (file_.FileFlags & ffRegisterServer) logFlags_ |= ffUnregister;
    // Recorded even for a kept file and for one that stays at uninstallation: the counter was
    // raised and must come down again.
    run_.Form.UndoLog.Add(ukRemoveFile, {destination_, replacedAtRestart_ ? tempName_ : "", file_.FontTitle.Text(), fontValue_},
                          logFlags_);
  }
}

void TFileInstaller::WriteTemporaryFile() {
  // Located first: a disk that is asked for is asked for before anything is written. The thread
  // reading ahead keeps no slice open while the disk is asked for: it is through with every file
  // before this one and ends at this slice, which it does not find either.
  const std::string source = SLFilesOffset != 0 ? SLFile : FindSliceFile(location_.FirstDisk);

  stepText_ = StepCreatingFile;
  const std::string directory = DirectoryPart(FullPath(destination_));
  // A directory made here for the file is recorded like the listed ones, so that a rollback or
  // the uninstallation removes it again.
  CreateDirectories(directory, {}, run_.Form.UndoLog);
  BinaryFile& temp = temp_;
  tempName_ = CreateUniqueFile(directory, ".tmp", temp);
  tempExists_ = true;

  // A slice is opened for each file and closed after it whatever happens, as the disk holding it
  // may change between files; the single file stays open, which saves an open and a close for
  // each file.
  struct CloseSlice {
    SourceFile& slice;
    ~CloseSlice() { slice.Close(); }
  } closeSlice{sliceSource_};
  SourceFile& sourceFile = SLFilesOffset != 0 ? singleSource_ : sliceSource_;
  stepText_ = StepCopying;
  progressApplied_ = true;
  TInstallDataHost host(run_.Form);
  try {
    if (!TakePrefetchedData(temp, host)) {
      stepText_ = StepReadingSource;
      if (!sourceFile.SliceOpen()) {
        sourceFile.Open(source);
        // The single file's data lie one after the other and are read in order.
        if (SLFilesOffset != 0) sourceFile.File.ReadAhead(BinaryFile::ReadAheadSize);
      }
      stepText_ = StepCopying;
      ExtractFileData(file_, location_, SLFilesOffset, sourceFile, &temp, host);
    }
  } catch (...) {
    progressApplied_ = false;
    throw;
  }
  // The time stamp of the setup data is local time; the file system keeps UTC. A failure to set it
  // does not stop the file.
  const FILETIME local = ToFileTime(static_cast<uint64_t>(file_.FileTimeHigh) << 32 | file_.FileTimeLow);
  FILETIME utc;
  if (LocalFileTimeToFileTime(&local, &utc)) temp.SetTimes(FromFileTime(utc), FromFileTime(utc));
  // The file stays open: renaming it through its handle is one request to the system, where a
  // rename by name opens it again.
}

// Data that was decompressed ahead; false when it must be read directly (after a faulty part
// was written, from the start of the file again).
bool TFileInstaller::TakePrefetchedData(BinaryFile& temp, FileDataHost& host) {
  if (!prefetch_) return false;
  const int64_t mark = host.ProgressMark();
  TPrefetchResult result;
  try {
    result = prefetch_->TakeFileData(index_, temp, host);
  } catch (...) {
    host.RestoreProgress(mark);
    throw;
  }
  if (result == TPrefetchResult::Taken) return true;
  if (result == TPrefetchResult::Failed) {
    host.RestoreProgress(mark);
    temp.Seek(0);
  }
  return false;
}

void TFileInstaller::PutInPlace() {
  if (existed_) {
    stepText_ = StepDeletingExisting;
    if (!DeleteFileA(destination_.c_str())) {
      const DWORD error = GetLastError();
      if (!(file_.FileFlags & ffReplaceOnRestart) || (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION))
        throw EInOutError(static_cast<int>(error));
      // In use: the new contents wait beside it and replace it when Windows restarts.
      stepText_ = StepRestartReplace;
      NeedsRestart = true;
      temp_.Close();
      RestartReplace(tempName_, destination_);
      replacedAtRestart_ = true;
      tempExists_ = false;
    }
  }

  if (file_.Attributes != 0) {
    temp_.Close();
    const DWORD attributes = GetFileAttributesA(tempName_.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesA(tempName_.c_str(), attributes | file_.Attributes);
  }

  if (!replacedAtRestart_) {
    stepText_ = StepRenaming;
    DWORD error = ERROR_CALL_NOT_IMPLEMENTED;
    if (!temp_.IsOpen() || !RenameOpenFile(temp_.Handle(), destination_, error)) {
      if (error != ERROR_CALL_NOT_IMPLEMENTED) throw EInOutError(static_cast<int>(error));
      temp_.Close();
      if (!MoveFileA(tempName_.c_str(), destination_.c_str())) throw EInOutError(static_cast<int>(GetLastError()));
    }
    temp_.Close();
    tempExists_ = false;
    tempName_.clear();
    if (file_.FileFlags & ffRemoveAfterInstall) DeleteFilesAtExit.push_back(destination_);
  }
}

void TFileInstaller::Record() {
  if (!file_.FontTitle.Empty()) {
    InstallFont(destination_, file_.FontTitle.Text(), fontValue_, !replacedAtRestart_);
    logFlags_ |= ffFont;
  }
  stepText_.clear();
  if (file_.FileFlags & ffIsUninstaller) {
    run_.UninstallerWritten = true;
    return;
  }
  if (file_.FileFlags & (ffKeepOnUninstall | ffCountShared)) return;
  if (existed_) logFlags_ |= ffExistedBefore;
  if (file_.FileFlags & ffRegisterServer) logFlags_ |= ffUnregister;
  run_.Form.UndoLog.Add(ukRemoveFile, {destination_, replacedAtRestart_ ? tempName_ : "", file_.FontTitle.Text(), fontValue_},
                        logFlags_);
}

void TFileInstaller::DeleteTemporaryFile() noexcept {
  temp_.Close();
  if (!tempExists_) return;
  DeleteFileA(tempName_.c_str());
  tempExists_ = false;
  tempName_.clear();
}

}  // namespace

void InstallFiles(TInstallRun& run) {
  LastDiskDir = SourceDir;
  const EntryLists& entries = Loaded().Entries;
  SourceFile sliceSource, singleSource;
  auto prefetch = std::make_unique<TDataPrefetch>(SLFilesOffset != 0 ? SLFile : SourceDir, SLFilesOffset, entries);
  for (size_t i = 0; i < entries.Files.size(); ++i) {
    const FileRecord& file = entries.Files[i];
    // Without uninstall support no name was chosen for the uninstaller: it has no place.
    if ((file.FileFlags & ffIsUninstaller) && run.UninstallerFileName.empty()) {
      run.Form.AddProgress(file.PackedSize);
      continue;
    }
    TFileInstaller(run, i, sliceSource, singleSource, prefetch.get()).Install();
  }
}

void InstallFont(const std::string& fontFile, const std::string& fontName, std::string& fontValue, bool addResource) {
  EnsureShellFolders();
  fontValue = DirectoryPart(fontFile) == AppendBackslash(FontsDir) ? fontFile.substr(DirectoryPart(fontFile).size())
                                                                    : fontFile;
  if (IsNT) {
    WriteIniValue("Fonts", fontName, fontValue, "");
  } else {
    TRegKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Fonts", KEY_SET_VALUE) == ERROR_SUCCESS)
      RegSetValueExA(key.Get(), fontName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(fontValue.c_str()),
                     static_cast<DWORD>(fontValue.size() + 1));
  }
  if (!addResource) return;
  for (;;) {
    if (AddFontResourceA(fontValue.c_str())) {
      SendNotifyMessageA(HWND_BROADCAST, WM_FONTCHANGE, 0, 0);
      return;
    }
    if (RetryIgnoreAbortBox(Format("%s fehlgeschlagen; Code %d", "AddFontResource", static_cast<int>(GetLastError())),
                            AdviceSkipEntry))
      return;
  }
}

void CallRegisterServer(const std::string& fileName) {
  for (;;) {
    int stage = 0;
    HRESULT result = 0;
    DWORD systemError = 0;
    try {
      // Dependencies of the library are looked for beside it, not beside Setup.
      const HMODULE library = LoadLibraryExA(fileName.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
      if (!library) {
        systemError = GetLastError();
      } else {
        stage = 1;
        using RegisterProc = HRESULT(WINAPI*)();
        const auto registerServer =
            reinterpret_cast<RegisterProc>(reinterpret_cast<void*>(GetProcAddress(library, "DllRegisterServer")));
        if (registerServer) {
          stage = 2;
          result = registerServer();
          if (result >= 0) stage = 3;
        }
        FreeLibrary(library);
      }
    } catch (...) {
      // Whatever the library raised: the stage reached tells what failed.
    }
    if (stage == 3) return;
    std::string detail;
    switch (stage) {
      case 0: detail = Format("%s fehlgeschlagen; Code %d", "LoadLibrary", static_cast<int>(systemError)); break;
      case 1: detail = "DllRegisterServer-Export nicht gefunden"; break;
      default: detail = Format("%s fehlgeschlagen; Code %d", "DllRegisterServer", static_cast<int>(result)); break;
    }
    if (RetryIgnoreAbortBox(Format("%s\r\nFehler beim Registrieren einer DLL/OCX. (%s)", fileName.c_str(), detail.c_str()),
                            AdviceContinue))
      return;
  }
}
