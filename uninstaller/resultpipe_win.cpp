/*
 * Carries one 32-bit exit code between two processes over an anonymous pipe. The writing handle
 * travels as an integer, and the reader blocks until the code or the end of the pipe arrives.
 */
#include "uninstaller/resultpipe_win.h"

#include "common/errors.h"
#include "common/exitcodes.h"

TResultPipe::TResultPipe() {
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  if (!CreatePipe(&read_, &write_, &inheritable, 0)) throw EInOutError(static_cast<int>(GetLastError()));
  // Only the writing end goes to the copy.
  SetHandleInformation(read_, HANDLE_FLAG_INHERIT, 0);
}

TResultPipe::~TResultPipe() {
  if (read_) CloseHandle(read_);
  if (write_) CloseHandle(write_);
}

uint64_t TResultPipe::WritingEnd() const { return reinterpret_cast<uintptr_t>(write_); }

int TResultPipe::WaitForResult() {
  // While this handle stayed open the pipe would never end, and ReadFile would wait forever for a
  // copy that ended without writing.
  CloseHandle(write_);
  write_ = nullptr;
  int32_t code = 0;
  DWORD read = 0;
  if (!ReadFile(read_, &code, sizeof code, &read, nullptr) || read != sizeof code) return ecFatalError;
  return code;
}

void ReportResult(uint64_t handle, int code) {
  static bool reported = false;
  if (reported || handle == 0) return;
  reported = true;
  const auto pipe = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(handle));
  const int32_t value = code;
  DWORD written = 0;
  WriteFile(pipe, &value, sizeof value, &written, nullptr);
  CloseHandle(pipe);
}
