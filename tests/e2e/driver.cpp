/*
 * Drives a program from outside its process for end-to-end tests: starts it, finds its windows and
 * controls, reads and operates them, and saves pictures of the screen. ChildProcess owns the
 * started program; its process id leads through window enumeration to top-level windows, and from
 * those to controls found by a name kept in a window property. Reads of a control's contents
 * mostly go through SendWithTimeout, while clicks and key presses are posted, so that a modal
 * dialog they open does not hold up the test. Failures come back as null, false, an empty string
 * or -1 rather than as exceptions, so callers must check results. Cleanup helpers remove folders,
 * processes and registry settings left by a run.
 */
#include "tests/e2e/driver.h"

#include <tlhelp32.h>

#include <wincodec.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>

namespace e2e {

namespace {

// Pause between two looks in the waits for icons and windows. A wait can overrun its timeout by
// about this much, since the clock is read only between pauses.
constexpr DWORD PollMs = 50;

// A memory device context with a 32-bit top-down bitmap of the given size selected into it.
class PixelCanvas {
public:
  // A negative height asks for top-down rows, so Bits() starts at the top-left pixel. If
  // CreateDIBSection fails, bits_ stays null and Valid() reports it; callers must check that
  // before touching the pixels.
  PixelCanvas(int width, int height) : width_(width), height_(height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    if (bitmap_) old_ = SelectObject(dc_, bitmap_);
  }
  // A bitmap cannot be deleted while it is selected into a device context, so the original one is
  // put back first, then the bitmap and the context go.
  ~PixelCanvas() {
    if (old_) SelectObject(dc_, old_);
    if (bitmap_) DeleteObject(bitmap_);
    if (dc_) DeleteDC(dc_);
  }
  PixelCanvas(const PixelCanvas&) = delete;
  PixelCanvas& operator=(const PixelCanvas&) = delete;

  bool Valid() const { return bits_ != nullptr; }
  HDC Dc() const { return dc_; }
  uint8_t* Bits() const { return bits_; }
  // Rows of 32-bit pixels need no padding, so the size is simply width * height * 4: a 32 by 32
  // canvas has 4096 bytes. The cast comes first so that the product is computed in size_t.
  size_t ByteCount() const { return static_cast<size_t>(width_) * height_ * 4; }
  // Coordinates are screen coordinates of the top-left corner to copy. GDI may batch drawing
  // calls, so GdiFlush has to come before anyone reads Bits() directly.
  bool CopyFromScreen(int x, int y) {
    HDC screen = GetDC(nullptr);
    const BOOL ok = BitBlt(dc_, 0, 0, width_, height_, screen, x, y, SRCCOPY);
    ReleaseDC(nullptr, screen);
    GdiFlush();
    return ok != FALSE;
  }

private:
  int width_, height_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  uint8_t* bits_ = nullptr;
};

struct StandardIcon {
  BoxIcon Kind;
  WORD Id;  // IDI_ASTERISK, ... as numbers
};

const StandardIcon StandardIcons[] = {
    {BoxIcon::Information, 32516},
    {BoxIcon::Question, 32514},
    {BoxIcon::Exclamation, 32515},
    {BoxIcon::Stop, 32513},
};

// Only direct children are looked at. The style's type bits are masked out before comparing,
// because other static styles share the same value; a text label is also a "Static" but has
// another type. Null means that the box has no icon.
HWND FindIconControl(HWND box) {
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (ClassName(child) == "Static" && (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
      return child;
  }
  return nullptr;
}

// Draws each standard icon on the box's background (the colour of the control's top-left pixel,
// which every standard icon leaves transparent) and compares it with what the screen shows: the
// icon shown matches exactly, while the information and question icons, both round and blue,
// differ from each other only by a few percent. Unknown while nothing matches (not painted yet).
BoxIcon IconFromScreen(HWND control) {
  RECT client{};
  GetClientRect(control, &client);
  POINT origin{0, 0};
  ClientToScreen(control, &origin);
  const int width = client.right, height = client.bottom;
  if (width <= 0 || height <= 0) return BoxIcon::Unknown;
  // Both canvases have the control's client size, so the same byte offset means the same pixel in
  // each.
  PixelCanvas shown(width, height), trial(width, height);
  if (!shown.Valid() || !trial.Valid() || !shown.CopyFromScreen(origin.x, origin.y)) return BoxIcon::Unknown;
  uint32_t background;
  std::memcpy(&background, shown.Bits(), 4);

  BoxIcon best = BoxIcon::Unknown;
  double bestDifference = std::numeric_limits<double>::max(), secondDifference = bestDifference;
  for (const StandardIcon& candidate : StandardIcons) {
    // The trial canvas is refilled for each candidate; otherwise the previous icon would show
    // through the transparent parts of the next.
    for (size_t i = 0; i < trial.ByteCount(); i += 4) std::memcpy(trial.Bits() + i, &background, 4);
    DrawIconEx(trial.Dc(), 0, 0, LoadIconA(nullptr, MAKEINTRESOURCEA(candidate.Id)), width, height, 0, nullptr, DI_NORMAL);
    GdiFlush();
    long long sum = 0;
    // Adds up the differences of the blue, green and red bytes. Every fourth byte is unused in
    // this pixel format and may differ without meaning anything, so it is skipped.
    for (size_t i = 0; i < shown.ByteCount(); ++i)
      if (i % 4 != 3) sum += std::abs(int(shown.Bits()[i]) - int(trial.Bits()[i]));
    // Mean difference per colour channel on a scale of 0 to 255. For a 32 by 32 control there are
    // 3072 channel values, so a sum of 1536 gives 0.5.
    const double difference = double(sum) / (double(width) * height * 3);
    if (difference < bestDifference) {
      // The former best becomes the runner-up before it is overwritten; the final test needs both
      // values.
      secondDifference = bestDifference;
      bestDifference = difference;
      best = candidate.Kind;
    } else if (difference < secondDifference) {
      secondDifference = difference;
    }
  }
  // The best match must be nearly exact and the runner-up clearly worse. Differences of 0.5 and
  // 3.0 are accepted; 0.5 and 1.5 are too close to call and give Unknown, as does a best of 1.0 or
  // more.
  return bestDifference < 1.0 && secondDifference > 2.0 ? best : BoxIcon::Unknown;
}

// Tries the cheap way first: if the control's icon handle equals one of the standard icons'
// handles, the kind is known without looking at the screen. Otherwise the pixels are compared
// repeatedly until one matches or the time is up. No control means None, which is distinct from
// Unknown, an icon that could not be told.
BoxIcon IdentifyIcon(HWND control, DWORD timeoutMs) {
  if (!control) return BoxIcon::None;
  const auto shown = reinterpret_cast<HICON>(SendMessageA(control, STM_GETICON, 0, 0));
  for (const StandardIcon& candidate : StandardIcons)
    if (shown && shown == LoadIconA(nullptr, MAKEINTRESOURCEA(candidate.Id))) return candidate.Kind;
  const DWORD start = GetTickCount();
  for (;;) {
    const BoxIcon icon = IconFromScreen(control);
    // The time is checked after the look at the screen, so even a timeout of 0 gets one try.
    if (icon != BoxIcon::Unknown || GetTickCount() - start >= timeoutMs) return icon;
    Sleep(PollMs);
  }
}

bool CreateFolders(const std::string& path) {
  // The search starts at index 3 to step over a drive root such as "C:\". For "C:\out\shots" it
  // finds the separator at 6 and creates "C:\out"; the last folder is left to the call below.
  // Results are ignored here because parents usually exist already, and a parent that really
  // failed makes the last call fail too.
  for (size_t at = path.find_first_of("\\/", 3); at != std::string::npos; at = path.find_first_of("\\/", at + 1))
    CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
  return CreateDirectoryA(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

}  // namespace

// True means that wineboot started and ended within 60 s, whatever its exit code. If it is still
// running by then, the ChildProcess destructor ends it on return.
bool CarryOutRestartTasks() {
  ChildProcess wineboot;
  char system[MAX_PATH] = "";
  GetSystemDirectoryA(system, MAX_PATH);
  DWORD exitCode = 1;
  return wineboot.Start(std::string(system) + "\\wineboot.exe", "-r") && wineboot.Wait(60000, &exitCode);
}

namespace {

// The process's creation time; 0 when it cannot be read.
uint64_t CreationTime(DWORD processId) {
  const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
  if (!process) return 0;
  FILETIME created{}, exited{}, kernel{}, user{};
  const bool ok = GetProcessTimes(process, &created, &exited, &kernel, &user) != FALSE;
  CloseHandle(process);
  // The two halves form one 64-bit count, so that creation times can be compared with a plain >=.
  return ok ? static_cast<uint64_t>(created.dwHighDateTime) << 32 | created.dwLowDateTime : 0;
}

}  // namespace

// Windows reuses process ids, and a process keeps its parent's id after the parent has ended. A
// process older than the supposed parent therefore belongs to an earlier holder of that id and is
// left out. A child whose time cannot be read counts as 0 and is left out as well, unless the
// parent's time is also 0, in which case the id alone decides. Grandchildren are not included.
std::vector<DWORD> ChildProcesses(DWORD processId) {
  std::vector<DWORD> children;
  const uint64_t parentCreated = CreationTime(processId);
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return children;
  PROCESSENTRY32 entry{};
  // Process32First fails unless the structure's size is filled in beforehand.
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
    if (entry.th32ParentProcessID == processId && entry.th32ProcessID != processId &&
        CreationTime(entry.th32ProcessID) >= parentCreated)
      children.push_back(entry.th32ProcessID);
  CloseHandle(snapshot);
  return children;
}

// Gives running menu builders up to waitMs to finish by themselves, taking a new process snapshot
// every 100 ms, and returns as soon as none is left. Those still present after that are terminated
// in a single round. With waitMs 0 they are terminated at once.
void EndMenuBuilders(DWORD waitMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    std::vector<DWORD> builders;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
      if (lstrcmpiA(entry.szExeFile, "winemenubuilder.exe") == 0) builders.push_back(entry.th32ProcessID);
    CloseHandle(snapshot);
    if (builders.empty()) return;
    if (GetTickCount() - start < waitMs) {
      Sleep(100);
      continue;
    }
    for (const DWORD id : builders) {
      // SYNCHRONIZE is needed for the wait below. A process that has ended since the snapshot, or
      // that may not be opened, is passed over.
      if (const HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id)) {
        TerminateProcess(process, 1);
        // TerminateProcess only starts the ending, so the wait lets the process really be gone
        // before the caller goes on.
        WaitForSingleObject(process, 5000);
        CloseHandle(process);
      }
    }
    return;
  }
}

// Converts from the system's ANSI code page, first asking for the size and then filling the
// string. The length is passed explicitly, so embedded null characters survive; StartWide relies
// on this for environment blocks. Empty text returns early because the conversion function rejects
// a length of 0.
std::wstring Widened(const std::string& text) {
  if (text.empty()) return {};
  const int size = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), result.data(), size);
  return result;
}

void RemoveTree(const std::string& folder) {
  // With the \\?\ prefix a tree deeper than the length limit goes as well.
  std::string path = folder;
  while (path.size() > 3 && path.back() == '\\') path.pop_back();
  // The prefix turns off the system's path clean-up, so it is used only where none is needed: a
  // drive path with backslashes throughout and nothing that begins with a dot. A folder such as
  // "C:\a\.cache" also goes without the prefix, which merely leaves the usual length limit in
  // place. The loop above stops at three characters to keep "C:\" intact.
  const bool absolute = path.size() > 2 && path[1] == ':' && path[2] == '\\' &&
                        path.find_first_of("/") == std::string::npos && path.find("\\.") == std::string::npos;
  RemoveTreeWide(absolute ? L"\\\\?\\" + Widened(path) : Widened(path));
}

// The condition itself does the removal, so each check is also a new attempt. That helps when a
// file is still held open by a program that is just ending.
bool RemoveTreeAndWait(const std::string& folder, DWORD timeoutMs) {
  return WaitUntil(
      [&] {
        RemoveTree(folder);
        return GetFileAttributesA(folder.c_str()) == INVALID_FILE_ATTRIBUTES;
      },
      timeoutMs);
}

// Works depth first, because RemoveDirectoryW accepts only an empty folder. Single failures are
// not reported; what could not be deleted keeps its parent folders in place, and RemoveTreeAndWait
// detects that from the top folder. The folder must come without a trailing backslash.
void RemoveTreeWide(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      // In a do-while loop, continue still evaluates the condition, so the search moves on to the
      // next entry. Without this test the recursion would enter the folder itself and its parent.
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L"\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTreeWide(path);
      } else {
        // DeleteFileW refuses a file marked read-only, so the attributes are reset first.
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(search, &found));
    // The search has to be closed before the folder is removed, as its open handle would keep the
    // folder in use.
    FindClose(search);
  }
  RemoveDirectoryW(folder.c_str());
}

namespace {

std::string CharUpperName(std::string name) {
  if (!name.empty()) CharUpperBuffA(name.data(), static_cast<DWORD>(name.size()));
  return name;
}

// Removes one separator at most, so that callers can append "\*" or hand the bare folder name to
// the system.
std::string StripTrailingSeparator(const std::string& folder) {
  return !folder.empty() && (folder.back() == '\\' || folder.back() == '/') ? folder.substr(0, folder.size() - 1)
                                                                           : folder;
}

}  // namespace

ChildProcess::~ChildProcess() { Kill(); }

// Ends the program of an earlier Start first, since its handles in info_ would otherwise be
// overwritten and lost. An empty environment or dir means that the program takes over this
// process's own. The environment is a block as EnvironmentWith builds it, complete with its
// closing nulls.
bool ChildProcess::Start(const std::string& program, const std::string& args, const std::string& dir,
                         const std::string& environment) {
  Kill();
  // The quotes keep a program path with spaces together as the first argument. The arguments are
  // added as they are, so the caller quotes them where necessary.
  std::string commandLine = "\"" + program + "\"";
  if (!args.empty()) commandLine += " " + args;
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  std::string block = environment;
  // Detached: the program gets none of this process's standard handles. Under Wine those are the
  // test runner's output pipe, and anything the program starts in turn (a shell window it opens)
  // would hold the pipe open, so the runner would wait for it after the test had ended.
  // Wine now and then refuses to start a program that was written just before; a moment later it
  // starts.
  for (int attempt = 1;; ++attempt) {
    if (CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS,
                       block.empty() ? nullptr : block.data(), dir.empty() ? nullptr : dir.c_str(), &startup, &info_))
      return true;
    // Three attempts in all with 300 ms between them, so a program that cannot start costs about
    // 0.6 s before false is returned.
    if (attempt == 3) return false;
    const DWORD error = GetLastError();
    Sleep(300);
    SetLastError(error);
  }
}

// Same course as Start, for program paths and folders that the ANSI code page cannot express.
// Arguments and environment still arrive as ANSI text and are widened.
bool ChildProcess::StartWide(const std::wstring& program, const std::string& args, const std::wstring& dir,
                             const std::string& environment) {
  Kill();
  std::wstring commandLine = L"\"" + program + L"\"";
  if (!args.empty()) commandLine += L" " + Widened(args);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  std::wstring block = Widened(environment);
  for (int attempt = 1;; ++attempt) {
    // CREATE_UNICODE_ENVIRONMENT is required with the widened block; without it the system would
    // read the UTF-16 text as single bytes.
    if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                       DETACHED_PROCESS | CREATE_UNICODE_ENVIRONMENT, block.empty() ? nullptr : block.data(),
                       dir.empty() ? nullptr : dir.c_str(), &startup, &info_))
      return true;
    if (attempt == 3) return false;
    const DWORD error = GetLastError();
    Sleep(300);
    SetLastError(error);
  }
}

// False means that nothing was started or that the program is still running when the time is up;
// exitCode is then left untouched. The handles stay open after success, so Wait can be called
// again and answers at once.
bool ChildProcess::Wait(DWORD timeoutMs, DWORD* exitCode) {
  if (!info_.hProcess || WaitForSingleObject(info_.hProcess, timeoutMs) != WAIT_OBJECT_0) return false;
  if (exitCode) GetExitCodeProcess(info_.hProcess, exitCode);
  return true;
}

// Also used to release the handles of a program that ended by itself, which the wait of 0 ms
// detects; only a running one is terminated, with exit code 255. Processes that the program
// started are not affected. Clearing info_ at the end makes a second call do nothing, so Start and
// the destructor can both call it freely.
void ChildProcess::Kill() {
  if (!info_.hProcess) return;
  if (WaitForSingleObject(info_.hProcess, 0) != WAIT_OBJECT_0) {
    TerminateProcess(info_.hProcess, 255);
    WaitForSingleObject(info_.hProcess, 5000);
  }
  CloseHandle(info_.hThread);
  CloseHandle(info_.hProcess);
  info_ = {};
}

// Builds a full environment block: this process's variables with the given ones replaced or added.
// Names are matched without regard to case, as Windows does, so a given "PATH" replaces an
// existing "Path" instead of standing beside it.
std::string EnvironmentWith(const std::map<std::string, std::string>& variables) {
  std::map<std::string, std::string> pending;  // upper-case name -> "NAME=value"
  for (const auto& [name, value] : variables) pending[CharUpperName(name)] = name + "=" + value;
  std::string block;
  char* const own = GetEnvironmentStringsA();
  for (const char* entry = own; *entry; entry += std::strlen(entry) + 1) {
    const std::string text = entry;
    // Entries such as "=C:=C:\dir" start with "="; their name runs to the second "=".
    const auto found = pending.find(CharUpperName(text.substr(0, text.find('=', 1))));
    if (found == pending.end()) {
      block += text;
    } else {
      block += found->second;
      // Whatever remains in pending after the loop has no counterpart in the present environment
      // and is appended as new.
      pending.erase(found);
    }
    block += '\0';
  }
  FreeEnvironmentStringsA(own);
  for (const auto& [upper, entry] : pending) block += entry + '\0';
  // Each entry ends with a null and the block with one more: A=1 and B=2 become "A=1", null,
  // "B=2", null, null.
  return block + '\0';
}

std::string WindowText(HWND window) {
  // One character more than the length, as GetWindowTextA also writes a terminating null. The
  // resize that follows cuts the text to what was really copied, and to nothing on failure.
  std::string text(static_cast<size_t>(GetWindowTextLengthA(window)) + 1, '\0');
  text.resize(static_cast<size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::string ClassName(HWND window) {
  char name[256] = "";
  GetClassNameA(window, name, sizeof name);
  return name;
}

namespace {

struct WindowSearch {
  DWORD processId;
  const char* className;
  std::vector<HWND> found;
};

// Collects visible top-level windows of one process; a null className accepts any class. TRUE
// keeps the enumeration going, as all matches are wanted.
BOOL CALLBACK CollectProcessWindow(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<WindowSearch*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == search->processId && IsWindowVisible(window) &&
      (!search->className || ClassName(window) == search->className))
    search->found.push_back(window);
  return TRUE;
}

}  // namespace

std::vector<HWND> ProcessWindows(DWORD processId, const char* className) {
  WindowSearch search{processId, className, {}};
  EnumWindows(CollectProcessWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Looks at least once, even with a timeout of 0, and returns null when time runs out. The unsigned
// subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 gives 0x20, or 32
// ms.
HWND WaitForWindow(DWORD processId, const char* className, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    const auto windows = ProcessWindows(processId, className);
    if (!windows.empty()) return windows.front();
    if (GetTickCount() - start >= timeoutMs) return nullptr;
    Sleep(PollMs);
  }
}

// "#32770" is the system's class for dialogs, so any visible dialog of the process that has this
// class matches, not just a message box.
HWND WaitForMessageBox(DWORD processId, DWORD timeoutMs) { return WaitForWindow(processId, "#32770", timeoutMs); }

const char* BoxIconName(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::None: return "none";
    case BoxIcon::Information: return "information";
    case BoxIcon::Question: return "question";
    case BoxIcon::Exclamation: return "exclamation";
    case BoxIcon::Stop: return "stop";
    case BoxIcon::Unknown: break;
  }
  return "unknown";
}

// Reads caption, text, owner and buttons at once; buttons are listed in the order of the child
// windows. The icon comes last because identifying it may take up to timeoutMs while the box is
// being painted.
MessageBoxContent ReadMessageBox(HWND box, DWORD timeoutMs) {
  MessageBoxContent content;
  content.Caption = WindowText(box);
  content.Text = WindowText(GetDlgItem(box, 0xFFFF));  // the text's control id on Windows and Wine
  content.Owner = GetWindow(box, GW_OWNER);
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (ClassName(child) != "Button") continue;
    content.Buttons.push_back(WindowText(child));
    // The button type is a number in the low bits of the style, not a set of flags, so it is
    // masked and compared as a whole.
    if ((GetWindowLongA(child, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) content.DefaultButton = GetDlgCtrlID(child);
  }
  content.Icon = IdentifyIcon(FindIconControl(box), timeoutMs);
  return content;
}

// A window that is merely hidden counts as gone, as does one that has been destroyed.
bool WaitForWindowGone(HWND window, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  while (IsWindow(window) && IsWindowVisible(window)) {
    if (GetTickCount() - start >= timeoutMs) return false;
    Sleep(PollMs);
  }
  return true;
}

// The window property holds a global atom rather than a pointer, and global atoms can be resolved
// from any process of the session. A window without the property gives an empty name.
std::string ControlName(HWND window) {
  const auto atom = static_cast<ATOM>(reinterpret_cast<UINT_PTR>(GetPropA(window, "OmbrelName")));
  if (!atom) return "";
  char name[256] = "";
  return GlobalGetAtomNameA(atom, name, sizeof name) ? name : "";
}

namespace {

struct NamedWindowSearch {
  DWORD processId;  // 0: any (children of one window)
  const std::string* name;
  HWND found;
};

// Stops the enumeration at the first match by returning FALSE; if there is none, found stays null.
// The process is checked first, which saves reading the names of windows of other programs.
BOOL CALLBACK FindNamed(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<NamedWindowSearch*>(param);
  if (search->processId) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search->processId) return TRUE;
  }
  if (ControlName(window) != *search->name) return TRUE;
  search->found = window;
  return FALSE;
}

// Waits up to 5 s for a reply, so that a hanging program fails the test instead of blocking it.
LRESULT SendWithTimeout(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool* ok = nullptr) {
  DWORD_PTR result = 0;
  const bool answered = SendMessageTimeoutA(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 5000, &result) != 0;
  if (ok) *ok = answered;
  return answered ? static_cast<LRESULT>(result) : -1;
}

}  // namespace

HWND FindNamedWindow(DWORD processId, const std::string& name) {
  NamedWindowSearch search{processId, &name, nullptr};
  EnumWindows(FindNamed, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND FindControl(HWND parent, const std::string& name) {
  NamedWindowSearch search{0, &name, nullptr};
  EnumChildWindows(parent, FindNamed, reinterpret_cast<LPARAM>(&search));  // all descendants
  return search.found;
}

// Walks from other towards the front of the Z order and looks for window on the way. Both have to
// be siblings, such as two top-level windows; a window is not in front of itself.
bool IsInFrontOf(HWND window, HWND other) {
  for (HWND above = GetWindow(other, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV))
    if (above == window) return true;
  return false;
}

// Asks the control itself with WM_GETTEXT, which, unlike GetWindowTextA, also gets the contents of
// an edit field in another process. The system copies the buffer between the processes.
std::string ControlText(HWND control) {
  bool ok = false;
  const LRESULT length = SendWithTimeout(control, WM_GETTEXTLENGTH, 0, 0, &ok);
  if (!ok || length <= 0) return "";
  std::string text(static_cast<size_t>(length) + 1, '\0');
  const LRESULT copied =
      SendWithTimeout(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), &ok);
  text.resize(ok && copied > 0 ? static_cast<size_t>(copied) : 0);
  return text;
}

bool IsShown(HWND control) { return control && IsWindowVisible(control); }

bool IsEnabled(HWND control) { return control && IsWindowEnabled(control); }

// False also for a button in the indeterminate state and for one that does not answer.
bool IsChecked(HWND button) { return SendWithTimeout(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

int EditLimit(HWND edit) { return static_cast<int>(SendWithTimeout(edit, EM_GETLIMITTEXT, 0, 0)); }

std::vector<std::string> ListItems(HWND list) {
  // Asked in UTF-16: Wine hands another process's LB_GETTEXT to an ANSI caller unconverted.
  std::vector<std::string> items;
  const LRESULT count = SendWithTimeout(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT length = SendWithTimeout(list, LB_GETTEXTLEN, i, 0);
    // Room for the terminating null is always included, even when the length is 0 or could not be
    // read.
    std::wstring wide(length > 0 ? static_cast<size_t>(length) + 1 : 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(wide.data()), SMTO_ABORTIFHUNG, 5000,
                             &copied) ||
        static_cast<LRESULT>(copied) == LB_ERR)
      copied = 0;
    wide.resize(std::min<size_t>(copied, wide.size()));
    // Two bytes for each UTF-16 unit, as a double-byte code page needs. For an empty entry the
    // conversion returns 0 and the item stays empty.
    std::string item(wide.size() * 2, '\0');
    item.resize(static_cast<size_t>(WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                                                        item.data(), static_cast<int>(item.size()), nullptr, nullptr)));
    // An entry that could not be read is still added, as an empty string, so positions here equal
    // the list's own indexes; PickListItem depends on that.
    items.push_back(item);
  }
  return items;
}

int ListSelection(HWND list) { return static_cast<int>(SendWithTimeout(list, LB_GETCURSEL, 0, 0)); }

// True says only that the click was queued, not that it has been handled; the test has to wait for
// its effect.
bool Click(HWND button) { return button && PostMessageA(button, BM_CLICK, 0, 0); }

// Replaces the whole text in one message; no key presses reach the control.
bool TypeText(HWND edit, const std::string& text) {
  return edit && SendWithTimeout(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())) == TRUE;
}

// Imitates the mouse on the first entry whose text is exactly item, so the program sees the same
// messages as from a user. Returns false if there is no such entry.
bool PickListItem(HWND list, const std::string& item, bool doubleClick) {
  const std::vector<std::string> items = ListItems(list);
  const auto found = std::find(items.begin(), items.end(), item);
  if (found == items.end()) return false;
  const auto index = static_cast<WPARAM>(found - items.begin());
  // An entry out of sight is scrolled into view first, as the user would scroll to it.
  RECT place{}, client{};
  GetClientRect(list, &client);
  SendWithTimeout(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&place));
  // The rectangle is relative to the list's client area. With entries 16 high and a client height
  // of 160, entry 20 of an unscrolled list spans 320 to 336 and needs scrolling. The place must be
  // read again afterwards, because scrolling moves it.
  if (place.top < 0 || place.bottom > client.bottom) {
    SendWithTimeout(list, LB_SETTOPINDEX, index, 0);
    if (SendWithTimeout(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&place)) == LB_ERR) return false;
  }
  // A few pixels in from the left and halfway down: an entry from 0 to 16 is clicked at height 8.
  const LPARAM at = MAKELPARAM(place.left + 4, (place.top + place.bottom) / 2);
  bool posted = PostMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at) && PostMessageA(list, WM_LBUTTONUP, 0, at);
  // A real double click arrives as down, up, double-click, up, so the second pair follows the
  // single click above.
  if (doubleClick)
    posted = posted && PostMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at) && PostMessageA(list, WM_LBUTTONUP, 0, at);
  return posted;
}

namespace {

std::string ComboItem(HWND combo, int index) {
  const LRESULT length = SendWithTimeout(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length == CB_ERR) return "";
  // Wine carries the text of an owner-drawn list across processes in wide characters: room for
  // them, and their low bytes taken (the drive box's texts are ASCII).
  const auto size = static_cast<size_t>(length);
  std::string buffer(2 * size + 2, '\0');
  SendWithTimeout(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data()));
  // A null in the second byte shows that wide characters arrived. "c:" then lies in the buffer as
  // c, null, colon, null, and the loop takes bytes 0 and 2. With a single character the first byte
  // is right in either form, so no distinction is needed.
  if (size < 2 || buffer[1] != '\0') return buffer.substr(0, size);
  std::string text;
  for (size_t i = 0; i < size; ++i) text += buffer[2 * i];
  return text;
}

}  // namespace

std::vector<std::string> ComboItems(HWND combo) {
  std::vector<std::string> items;
  const auto count = static_cast<int>(SendWithTimeout(combo, CB_GETCOUNT, 0, 0));
  for (int index = 0; index < count; ++index) items.push_back(ComboItem(combo, index));
  return items;
}

// Selects the first entry that begins with prefix, ignoring case. CB_SETCURSEL does not notify the
// parent, so the CBN_SELCHANGE that a user's choice would cause is posted by hand; without it the
// program would not react to the new selection.
bool PickComboItem(HWND combo, const std::string& prefix) {
  const auto count = static_cast<int>(SendWithTimeout(combo, CB_GETCOUNT, 0, 0));
  for (int index = 0; index < count; ++index) {
    const std::string text = ComboItem(combo, index);
    if (text.size() < prefix.size() || CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, text.data(),
                                                      static_cast<int>(prefix.size()), prefix.data(),
                                                      static_cast<int>(prefix.size())) != CSTR_EQUAL)
      continue;
    SendWithTimeout(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    return PostMessageA(GetParent(combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE),
                        reinterpret_cast<LPARAM>(combo));
  }
  return false;
}

std::string ComboSelection(HWND combo) {
  const auto index = static_cast<int>(SendWithTimeout(combo, CB_GETCURSEL, 0, 0));
  // A negative index means that nothing is selected or that the combo box did not answer.
  return index < 0 ? "" : ComboItem(combo, index);
}

// GetFocus knows only the calling thread's windows, so the state of the thread that owns the
// window is queried instead. Null if that thread has no focused window.
HWND FocusedControl(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

// The low word of lParam is the repeat count 1, and bits 16 to 23 hold the scan code. On release,
// bits 30 and 31 say that the key was down and is going up. For Enter with scan code 0x1C this
// gives 0x001C0001 and then 0xC01C0001.
bool PressKey(HWND window, WORD virtualKey) {
  const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyA(virtualKey, 0)) << 16;
  return window && PostMessageA(window, WM_KEYDOWN, virtualKey, scan | 1) &&
         PostMessageA(window, WM_KEYUP, virtualKey, scan | 1 | (LPARAM(3) << 30));
}

// Posts the notification that the button would send to its dialog, so the button itself receives
// no click. False if the dialog has no control with this id.
bool PressButton(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  if (!button) return false;
  return PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button)) != FALSE;
}

namespace {

BOOL CALLBACK RepaintNow(HWND window, LPARAM) {
  if (IsWindowVisible(window))
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
  return TRUE;
}

// Rows of 32-bit pixels (blue, green, red, unused), top row first.
struct Pixels {
  int Width, Height;
  const uint8_t* Bits;
};

bool WriteBmp(const std::string& path, const Pixels& pixels) {
  // Rows in a BMP file are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes
  // (15 + 3) & ~3 = 16.
  const uint32_t rowBytes = (static_cast<uint32_t>(pixels.Width) * 3 + 3) & ~3u;
  const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(pixels.Height);
  BITMAPFILEHEADER fileHeader{};
  BITMAPINFOHEADER infoHeader{};
  fileHeader.bfType = 0x4D42;  // "BM"
  fileHeader.bfOffBits = sizeof(fileHeader) + sizeof(infoHeader);
  fileHeader.bfSize = fileHeader.bfOffBits + imageBytes;
  infoHeader.biSize = sizeof(infoHeader);
  infoHeader.biWidth = pixels.Width;
  infoHeader.biHeight = pixels.Height;  // bottom-up rows
  infoHeader.biPlanes = 1;
  infoHeader.biBitCount = 24;
  infoHeader.biCompression = BI_RGB;
  infoHeader.biSizeImage = imageBytes;

  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&fileHeader), sizeof(fileHeader));
  out.write(reinterpret_cast<const char*>(&infoHeader), sizeof(infoHeader));
  std::string row(rowBytes, '\0');
  // The file wants the bottom row first, so the source is read from its last row upwards. Both
  // sides store blue, green, red, so only the fourth byte is dropped. The padding at the end of
  // row stays zero.
  for (int y = pixels.Height - 1; y >= 0; --y) {
    const uint8_t* source = pixels.Bits + static_cast<size_t>(y) * pixels.Width * 4;
    for (int x = 0; x < pixels.Width; ++x)
      for (int c = 0; c < 3; ++c) row[static_cast<size_t>(x) * 3 + c] = static_cast<char>(source[x * 4 + c]);
    out.write(row.data(), static_cast<std::streamsize>(row.size()));
  }
  return static_cast<bool>(out);
}

// Releases a COM interface at the end of the scope.
template <typename Interface>
struct ComPtr {
  Interface* Ptr = nullptr;
  ~ComPtr() {
    if (Ptr) Ptr->Release();
  }
  Interface* operator->() const { return Ptr; }
};

// Through the system's imaging component, which both Windows and Wine provide.
bool WritePng(const std::string& path, const Pixels& pixels) {
  // COM may already be set up on this thread in another mode, which makes this call fail although
  // COM is usable. The work is therefore tried anyway, and only a successful call is matched by
  // CoUninitialize.
  const HRESULT init = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  bool written = false;
  {
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapEncoder> encoder;
    ComPtr<IWICBitmapFrameEncode> frame;
    ComPtr<IPropertyBag2> options;
    const std::wstring widePath(path.begin(), path.end());
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGR;
    // Each step needs the object made by the one before, and && stops at the first failure. The
    // encoder may replace the requested pixel format by one it supports; the comparison then gives
    // false, as the rows would be read in the wrong layout. The frame has to be committed before
    // the encoder. The enclosing block releases all interfaces before COM is shut down.
    written = SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_IWICImagingFactory, reinterpret_cast<void**>(&factory.Ptr))) &&
              SUCCEEDED(factory->CreateStream(&stream.Ptr)) &&
              SUCCEEDED(stream->InitializeFromFilename(widePath.c_str(), GENERIC_WRITE)) &&
              SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder.Ptr)) &&
              SUCCEEDED(encoder->Initialize(stream.Ptr, WICBitmapEncoderNoCache)) &&
              SUCCEEDED(encoder->CreateNewFrame(&frame.Ptr, &options.Ptr)) &&
              SUCCEEDED(frame->Initialize(options.Ptr)) &&
              SUCCEEDED(frame->SetSize(static_cast<UINT>(pixels.Width), static_cast<UINT>(pixels.Height))) &&
              SUCCEEDED(frame->SetPixelFormat(&format)) && IsEqualGUID(format, GUID_WICPixelFormat32bppBGR) &&
              SUCCEEDED(frame->WritePixels(static_cast<UINT>(pixels.Height), static_cast<UINT>(pixels.Width) * 4,
                                           static_cast<UINT>(pixels.Width) * pixels.Height * 4,
                                           const_cast<BYTE*>(pixels.Bits))) &&
              SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
  }
  if (SUCCEEDED(init)) CoUninitialize();
  return written;
}

}  // namespace

// Saves the primary screen, creating the folder of path when needed. The ending ".png" in lower
// case selects PNG; any other name gets BMP data. The pixels belong to the canvas, which outlives
// the writing.
bool SaveScreenshot(const std::string& path) {
  // A window that has just appeared may not have painted its controls yet: have every window
  // paint now (another process's windows receive the paint message synchronously).
  EnumWindows(RepaintNow, 0);
  Sleep(100);
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  if (width <= 0 || height <= 0) return false;
  PixelCanvas screen(width, height);
  if (!screen.Valid() || !screen.CopyFromScreen(0, 0)) return false;

  const size_t folderEnd = path.find_last_of("\\/");
  if (folderEnd != std::string::npos && !CreateFolders(path.substr(0, folderEnd))) return false;
  const Pixels pixels{width, height, screen.Bits()};
  return path.ends_with(".png") ? WritePng(path, pixels) : WriteBmp(path, pixels);
}

// Writes a per-program setting under the current user's key; it outlasts the test until a call
// with an empty version deletes it. Deleting a setting that does not exist counts as success.
bool SetWineWindowsVersion(const std::string& exeName, const std::string& version) {
  const std::string keyName = "Software\\Wine\\AppDefaults\\" + exeName;
  if (version.empty()) {
    const LONG result = RegDeleteKeyA(HKEY_CURRENT_USER, keyName.c_str());
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
  }
  HKEY key;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, keyName.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  // The size of a REG_SZ value includes the terminating null, hence the + 1.
  const LONG result = RegSetValueExA(key, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version.c_str()),
                                     static_cast<DWORD>(version.size() + 1));
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

// The entries "." and ".." do not count, and the search stops at the first real one. A folder that
// cannot be searched, for instance a missing one, gives false rather than true.
bool FolderIsEmpty(const std::string& folder) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((StripTrailingSeparator(folder) + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool empty = true;
  do {
    const std::string name = found.cFileName;
    if (name != "." && name != "..") empty = false;
  } while (empty && FindNextFileA(search, &found));
  FindClose(search);
  return empty;
}

// Watches for folders being created, removed or renamed directly inside this folder; files and
// deeper levels do not count. Changes are noticed from construction on, so create the watch before
// the action under test.
FolderWatch::FolderWatch(const std::string& folder)
    : handle_(FindFirstChangeNotificationA(StripTrailingSeparator(folder).c_str(), FALSE,
                                           FILE_NOTIFY_CHANGE_DIR_NAME)) {}

FolderWatch::~FolderWatch() {
  if (Valid()) FindCloseChangeNotification(handle_);
}

// The notification is not re-armed, so once a change has been seen, later calls return true at
// once. An invalid watch reports false without waiting.
bool FolderWatch::Changed(DWORD timeoutMs) const {
  return Valid() && WaitForSingleObject(handle_, timeoutMs) == WAIT_OBJECT_0;
}

// The name joins the process id and a counter shared by all instances, for example
// "ob-e2e-1234-1". If that folder is left over from an earlier process with the same id, the next
// number is tried. Any other error leaves path_ empty, which callers can test and the destructor
// respects.
TempFolder::TempFolder() {
  char base[MAX_PATH + 1] = "";
  GetTempPathA(sizeof base, base);
  static unsigned counter = 0;
  for (;;) {
    char name[64];
    std::snprintf(name, sizeof name, "ob-e2e-%lu-%u", GetCurrentProcessId(), ++counter);
    path_ = std::string(base) + name;
    if (CreateDirectoryA(path_.c_str(), nullptr)) break;
    if (GetLastError() != ERROR_ALREADY_EXISTS) {
      path_.clear();
      return;
    }
  }
  // The stored path ends with a backslash, so file names can be appended directly; the destructor
  // takes it off again.
  path_ += "\\";
}

TempFolder::~TempFolder() {
  if (!path_.empty()) RemoveTree(path_.substr(0, path_.size() - 1));
}

}  // namespace e2e
