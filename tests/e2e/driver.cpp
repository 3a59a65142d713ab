#include "tests/e2e/driver.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>

namespace e2e {

namespace {

constexpr DWORD PollMs = 50;

// A memory device context with a 32-bit top-down bitmap of the given size selected into it.
class PixelCanvas {
public:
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
  size_t ByteCount() const { return static_cast<size_t>(width_) * height_ * 4; }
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

HWND FindIconControl(HWND box) {
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (ClassName(child) == "Static" && (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
      return child;
  }
  return nullptr;
}

// Draws each standard icon over what the screen shows at the control; the icon that changes the
// picture least is the one already there. Unknown while nothing matches closely (not painted yet).
BoxIcon IconFromScreen(HWND control) {
  RECT client{};
  GetClientRect(control, &client);
  POINT origin{0, 0};
  ClientToScreen(control, &origin);
  const int width = client.right, height = client.bottom;
  if (width <= 0 || height <= 0) return BoxIcon::Unknown;
  PixelCanvas shown(width, height), trial(width, height);
  if (!shown.Valid() || !trial.Valid() || !shown.CopyFromScreen(origin.x, origin.y)) return BoxIcon::Unknown;

  BoxIcon best = BoxIcon::Unknown;
  double bestDifference = std::numeric_limits<double>::max(), secondDifference = bestDifference;
  for (const StandardIcon& candidate : StandardIcons) {
    std::copy(shown.Bits(), shown.Bits() + shown.ByteCount(), trial.Bits());
    DrawIconEx(trial.Dc(), 0, 0, LoadIconA(nullptr, MAKEINTRESOURCEA(candidate.Id)), width, height, 0, nullptr, DI_NORMAL);
    GdiFlush();
    long long sum = 0;
    for (size_t i = 0; i < shown.ByteCount(); ++i)
      if (i % 4 != 3) sum += std::abs(int(shown.Bits()[i]) - int(trial.Bits()[i]));
    const double difference = double(sum) / (double(width) * height * 3);
    if (difference < bestDifference) {
      secondDifference = bestDifference;
      bestDifference = difference;
      best = candidate.Kind;
    } else if (difference < secondDifference) {
      secondDifference = difference;
    }
  }
  // Semi-transparent edges blend twice, so the right icon differs a little; the others a lot.
  return bestDifference < 12.0 && secondDifference > 3 * bestDifference ? best : BoxIcon::Unknown;
}

BoxIcon IdentifyIcon(HWND control, DWORD timeoutMs) {
  if (!control) return BoxIcon::None;
  const auto shown = reinterpret_cast<HICON>(SendMessageA(control, STM_GETICON, 0, 0));
  for (const StandardIcon& candidate : StandardIcons)
    if (shown && shown == LoadIconA(nullptr, MAKEINTRESOURCEA(candidate.Id))) return candidate.Kind;
  const DWORD start = GetTickCount();
  for (;;) {
    const BoxIcon icon = IconFromScreen(control);
    if (icon != BoxIcon::Unknown || GetTickCount() - start >= timeoutMs) return icon;
    Sleep(PollMs);
  }
}

bool CreateFolders(const std::string& path) {
  for (size_t at = path.find_first_of("\\/", 3); at != std::string::npos; at = path.find_first_of("\\/", at + 1))
    CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
  return CreateDirectoryA(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

void DeleteTree(const std::string& folder) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      const std::string path = folder + "\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        DeleteTree(path);
      } else {
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
      }
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  RemoveDirectoryA(folder.c_str());
}

std::string CharUpperName(std::string name) {
  if (!name.empty()) CharUpperBuffA(name.data(), static_cast<DWORD>(name.size()));
  return name;
}

std::string StripTrailingSeparator(const std::string& folder) {
  return !folder.empty() && (folder.back() == '\\' || folder.back() == '/') ? folder.substr(0, folder.size() - 1)
                                                                           : folder;
}

}  // namespace

ChildProcess::~ChildProcess() { Kill(); }

bool ChildProcess::Start(const std::string& program, const std::string& args, const std::string& dir,
                         const std::string& environment) {
  Kill();
  std::string commandLine = "\"" + program + "\"";
  if (!args.empty()) commandLine += " " + args;
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  std::string block = environment;
  return CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                        block.empty() ? nullptr : block.data(), dir.empty() ? nullptr : dir.c_str(), &startup,
                        &info_) != FALSE;
}

bool ChildProcess::Wait(DWORD timeoutMs, DWORD* exitCode) {
  if (!info_.hProcess || WaitForSingleObject(info_.hProcess, timeoutMs) != WAIT_OBJECT_0) return false;
  if (exitCode) GetExitCodeProcess(info_.hProcess, exitCode);
  return true;
}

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
      pending.erase(found);
    }
    block += '\0';
  }
  FreeEnvironmentStringsA(own);
  for (const auto& [upper, entry] : pending) block += entry + '\0';
  return block + '\0';
}

std::string WindowText(HWND window) {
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

HWND WaitForWindow(DWORD processId, const char* className, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    const auto windows = ProcessWindows(processId, className);
    if (!windows.empty()) return windows.front();
    if (GetTickCount() - start >= timeoutMs) return nullptr;
    Sleep(PollMs);
  }
}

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

MessageBoxContent ReadMessageBox(HWND box, DWORD timeoutMs) {
  MessageBoxContent content;
  content.Caption = WindowText(box);
  content.Text = WindowText(GetDlgItem(box, 0xFFFF));  // the text's control id on Windows and Wine
  content.Owner = GetWindow(box, GW_OWNER);
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (ClassName(child) == "Button") content.Buttons.push_back(WindowText(child));
  content.Icon = IdentifyIcon(FindIconControl(box), timeoutMs);
  return content;
}

bool WaitForWindowGone(HWND window, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  while (IsWindow(window) && IsWindowVisible(window)) {
    if (GetTickCount() - start >= timeoutMs) return false;
    Sleep(PollMs);
  }
  return true;
}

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

}  // namespace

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

  const uint32_t rowBytes = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
  const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(height);
  BITMAPFILEHEADER fileHeader{};
  BITMAPINFOHEADER infoHeader{};
  fileHeader.bfType = 0x4D42;  // "BM"
  fileHeader.bfOffBits = sizeof(fileHeader) + sizeof(infoHeader);
  fileHeader.bfSize = fileHeader.bfOffBits + imageBytes;
  infoHeader.biSize = sizeof(infoHeader);
  infoHeader.biWidth = width;
  infoHeader.biHeight = height;  // bottom-up rows
  infoHeader.biPlanes = 1;
  infoHeader.biBitCount = 24;
  infoHeader.biCompression = BI_RGB;
  infoHeader.biSizeImage = imageBytes;

  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&fileHeader), sizeof(fileHeader));
  out.write(reinterpret_cast<const char*>(&infoHeader), sizeof(infoHeader));
  std::string row(rowBytes, '\0');
  for (int y = height - 1; y >= 0; --y) {
    const uint8_t* source = screen.Bits() + static_cast<size_t>(y) * width * 4;
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) row[static_cast<size_t>(x) * 3 + c] = static_cast<char>(source[x * 4 + c]);
    out.write(row.data(), static_cast<std::streamsize>(row.size()));
  }
  return static_cast<bool>(out);
}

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
  const LONG result = RegSetValueExA(key, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version.c_str()),
                                     static_cast<DWORD>(version.size() + 1));
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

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

FolderWatch::FolderWatch(const std::string& folder)
    : handle_(FindFirstChangeNotificationA(StripTrailingSeparator(folder).c_str(), FALSE,
                                           FILE_NOTIFY_CHANGE_DIR_NAME)) {}

FolderWatch::~FolderWatch() {
  if (Valid()) FindCloseChangeNotification(handle_);
}

bool FolderWatch::Changed(DWORD timeoutMs) const {
  return Valid() && WaitForSingleObject(handle_, timeoutMs) == WAIT_OBJECT_0;
}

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
  path_ += "\\";
}

TempFolder::~TempFolder() {
  if (!path_.empty()) DeleteTree(path_.substr(0, path_.size() - 1));
}

}  // namespace e2e
