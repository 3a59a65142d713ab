/*
 * Keeps one log handle for the process, where INVALID_HANDLE_VALUE means that no log is open and
 * makes RunLog and CloseRunLog return at once. RunLog builds the whole entry in memory and hands
 * it over in a single WriteFile.
 */
#include "common/runlog.h"

#include <windows.h>

#include "common/errors.h"

namespace {

HANDLE logFile = INVALID_HANDLE_VALUE;

}  // namespace

void OpenRunLog(const std::string& file) {
  CloseRunLog();
  // Others may read the log while the run goes on, but not change it.
  logFile = CreateFileA(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                        nullptr);
  if (logFile == INVALID_HANDLE_VALUE) throw NamingFile(EInOutError(static_cast<int>(GetLastError())), file);
}

bool RunLogOpen() { return logFile != INVALID_HANDLE_VALUE; }

void RunLog(std::string_view text) {
  if (logFile == INVALID_HANDLE_VALUE) return;
  SYSTEMTIME now;
  GetLocalTime(&now);
  std::string line = Format("%04u-%02u-%02u %02u:%02u:%02u.%03u  ", now.wYear, now.wMonth, now.wDay, now.wHour,
                            now.wMinute, now.wSecond, now.wMilliseconds);
  for (size_t i = 0; i < text.size(); ++i) {
    // Of a CR LF pair only the LF is kept, because the trimming loop below removes blanks and LF
    // but would stop at a CR.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    line += text[i];
    // 25 blanks: the 23 characters of date and time and the two blanks after them.
    if (text[i] == '\n') line += "                         ";
  }
  // A trailing break would leave an indented empty line.
  while (!line.empty() && (line.back() == ' ' || line.back() == '\n')) line.pop_back();
  line += "\r\n";
  DWORD written = 0;
  WriteFile(logFile, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

void CloseRunLog() {
  if (logFile == INVALID_HANDLE_VALUE) return;
  CloseHandle(logFile);
  logFile = INVALID_HANDLE_VALUE;
}
