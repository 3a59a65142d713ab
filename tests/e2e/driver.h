// Drives Windows programs from a test, as a user would: start a process, find its windows, read
// and answer message boxes, wait for its end, and take screenshots. Every wait has a timeout.
// Works on the test's own process too (pass GetCurrentProcessId()), from a second thread.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace e2e {

// A process started for a test. The destructor ends it if it still runs, so no test leaves one
// behind when an assertion fails.
class ChildProcess {
public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts program with the command-line tail args in directory dir (empty: the program's) and
  // the environment block environment (empty: the test's own, see EnvironmentWith).
  // Returns false when CreateProcess fails.
  bool Start(const std::string& program, const std::string& args = "", const std::string& dir = "",
             const std::string& environment = "");
  // The same for a program and folder named in wide characters (names that the code page cannot
  // hold); args and environment are code-page texts as for Start.
  bool StartWide(const std::wstring& program, const std::string& args, const std::wstring& dir,
                 const std::string& environment);
  DWORD Id() const noexcept { return info_.dwProcessId; }
  // Waits for the end; true with its exit code when it ended in time.
  bool Wait(DWORD timeoutMs, DWORD* exitCode = nullptr);
  void Kill();

private:
  PROCESS_INFORMATION info_{};
};

// The test's own environment with the given variables set (replaced where they exist, names
// compared without regard to case as Windows does), as a block for ChildProcess::Start.
std::string EnvironmentWith(const std::map<std::string, std::string>& variables);

// The visible top-level windows of the process, optionally only those of one window class.
std::vector<HWND> ProcessWindows(DWORD processId, const char* className = nullptr);
// Waits until the process shows a visible top-level window of the class; nullptr on timeout.
HWND WaitForWindow(DWORD processId, const char* className, DWORD timeoutMs);
// Waits for a system message box (dialog class "#32770").
HWND WaitForMessageBox(DWORD processId, DWORD timeoutMs);

std::string WindowText(HWND window);
std::string ClassName(HWND window);

enum class BoxIcon { None, Information, Question, Exclamation, Stop, Unknown };
const char* BoxIconName(BoxIcon icon);

struct MessageBoxContent {
  std::string Caption;
  std::string Text;
  HWND Owner = nullptr;
  BoxIcon Icon = BoxIcon::None;
  std::vector<std::string> Buttons;  // button texts in window order
  int DefaultButton = 0;              // id (IDOK, IDNO, ...) of the default button, 0 for none
};

// Reads a message box. The icon is recognised by its handle in the own process and by comparing
// the pixels on screen with the system's standard icons in another one (icon handles belong to
// a process), waiting up to timeoutMs for the box to be painted.
MessageBoxContent ReadMessageBox(HWND box, DWORD timeoutMs = 3000);

// Waits until the window has been destroyed or hidden; false on timeout.
bool WaitForWindowGone(HWND window, DWORD timeoutMs);

// Polls the condition until it holds (true) or timeoutMs have passed (false).
template <typename Condition>
bool WaitUntil(Condition condition, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (condition()) return true;
    if (GetTickCount() - start >= timeoutMs) return false;
    Sleep(50);
  }
}

// Forms and controls of the engine carry their name from the form tables ("WizardForm",
// "NextButton") as the window property "OmbrelName", a global atom. Empty for other windows.
std::string ControlName(HWND window);
// The process's top-level window with that name, shown or hidden; nullptr when there is none.
HWND FindNamedWindow(DWORD processId, const std::string& name);
// The window below parent (at any depth) with that name; nullptr when there is none.
HWND FindControl(HWND parent, const std::string& name);

// Whether window lies in front of other in the order of top-level windows (so that where both
// cover the screen, window is what the user sees).
bool IsInFrontOf(HWND window, HWND other);

// Reading controls, also those of another process. The text is asked for with WM_GETTEXT:
// GetWindowText does not ask another process's window, and edit controls keep their own text.
std::string ControlText(HWND control);
// Visible: the window and all its ancestors are visible (a control on a page not shown is not).
bool IsShown(HWND control);
bool IsEnabled(HWND control);
bool IsChecked(HWND button);
// The most characters the user can type into an edit.
int EditLimit(HWND edit);
// The entries of a list box with strings (LB_GETTEXT is carried across processes only for
// those), and the selected index, -1 for none.
std::vector<std::string> ListItems(HWND list);
int ListSelection(HWND list);

// Acting as a user. Everything that may open a modal box is posted, so that the test never
// waits inside a SendMessage for a box it has yet to answer.
// Clicks a button or check box (BM_CLICK: pressed and released, notifying its parent).
bool Click(HWND button);
// Replaces an edit's text as pasting would: one WM_SETTEXT, after which a single-line edit
// notifies its parent with EN_CHANGE once, before this returns. Posted characters would arrive
// only after the test's next look and notify once per character; the checks look at the text.
bool TypeText(HWND edit, const std::string& text);
// Clicks the list's entry with exactly that text by posting the mouse messages at its place
// (LB_GETITEMRECT, which Wine carries across processes; twice for a double click, which opens
// an entry of a directory list). False when the list has no such entry.
bool PickListItem(HWND list, const std::string& item, bool doubleClick = false);
// Chooses the entry of a drop-down list whose text begins with prefix (letters compared without
// regard to case), as choosing it with the mouse does: selected, and its parent notified
// (CBN_SELCHANGE, posted). False when the list has no such entry.
bool PickComboItem(HWND combo, const std::string& prefix);
// The entries of a drop-down list with strings.
std::vector<std::string> ComboItems(HWND combo);
// The entry of a drop-down list shown as selected ("" for none).
std::string ComboSelection(HWND combo);
// The control that has the keyboard focus in the thread of window (nullptr when none).
HWND FocusedControl(HWND window);
// Posts a key press (WM_KEYDOWN, WM_KEYUP) to window, as the keyboard delivers it to the focused
// window: it passes through the program's message loop and its dialog-key handling, so Enter
// and Escape reach the default and the cancel button only if the program routes them there
// (sending the form IDOK or IDCANCEL instead would skip exactly that).
bool PressKey(HWND window, WORD virtualKey);

// Clicks the dialog's button with the id (IDOK, IDYES, ...) by posting its command.
bool PressButton(HWND dialog, int id);

// Saves the whole screen (creating the folder): as PNG when the path ends with ".png", else as a
// 24-bit BMP file. Returns false on failure.
bool SaveScreenshot(const std::string& path);

// The Windows version Wine reports to programs of that file name ("win95", "nt40", ...);
// empty removes the setting. HKCU\Software\Wine\AppDefaults\<exeName>, value "Version".
bool SetWineWindowsVersion(const std::string& exeName, const std::string& version);

// Does what Windows does at a restart without ending the session: the file replacements and
// deletions scheduled for the next restart (Wine's wineboot -r). False when that did not run to
// its end.
bool CarryOutRestartTasks();

// The processes that processId started. A process whose parent ended keeps that parent's id, and
// Wine soon gives the id to a new process, so only those created after the parent count.
std::vector<DWORD> ChildProcesses(DWORD processId);

// Wine starts its menu builder for each link saved in the Start menu; as a Unix process it keeps
// the standard error of the program that saved the link, which is the test runner's output pipe,
// and some of them wait on for good, so that the runner would wait for them. Gives them waitMs to
// end, then ends them.
void EndMenuBuilders(DWORD waitMs);

// Removes a folder with everything in it (as far as it can), also entries whose names the code
// page cannot hold.
void RemoveTree(const std::string& folder);
void RemoveTreeWide(const std::wstring& folder);
// Removes the folder and waits until it is gone (true) or timeoutMs have passed (false): Wine's
// menu builder may still hold a file that a link just made points to, and then the file and its
// folder go only when it lets them go.
bool RemoveTreeAndWait(const std::string& folder, DWORD timeoutMs = 5000);
// A code-page text in wide characters (NULs included, so that it also converts environment blocks).
std::wstring Widened(const std::string& text);

// Whether a folder is empty (no entries besides "." and ".."); false when it cannot be read.
bool FolderIsEmpty(const std::string& folder);

// Notices when a subfolder is created, renamed or removed directly inside a folder, from the
// watch's construction on.
class FolderWatch {
public:
  explicit FolderWatch(const std::string& folder);
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;
  bool Valid() const noexcept { return handle_ != INVALID_HANDLE_VALUE; }
  // Whether such a change has happened, waiting up to timeoutMs for one.
  bool Changed(DWORD timeoutMs) const;

private:
  HANDLE handle_;
};

// A new empty folder under the system's temporary folder, removed with its files by the
// destructor.
class TempFolder {
public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& Path() const noexcept { return path_; }  // with a trailing backslash

private:
  std::string path_;
};

}  // namespace e2e
