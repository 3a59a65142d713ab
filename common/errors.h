// The engine's exceptions. Every error carries its user-visible message (code page 1252 bytes);
// EAbort is the silent abort that unwinds like any error and that no handler reports.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

class Exception : public std::exception {
public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  // Built in one place rather than at each of the many throws of a literal text.
  explicit Exception(const char* message);
  const std::string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

private:
  std::string message_;
};

// The silent abort: a confirmed cancel, Abort in a question, or the end after FatalError.
class EAbort : public Exception {
public:
  EAbort() : Exception("Operation aborted") {}
};

// The input/output error: a file that cannot be opened, read, written or positioned.
class EInOutError : public Exception {
public:
  EInOutError(int code, std::string message) : Exception(std::move(message)), code_(code) {}
  explicit EInOutError(int code);
  int Code() const noexcept { return code_; }

  // The system's codes for a file that ended before the data did and for a write that took fewer
  // bytes than it was given.
  static constexpr int ReadBeyondEnd = 38;  // ERROR_HANDLE_EOF
  static constexpr int DiskFull = 112;      // ERROR_DISK_FULL

private:
  int code_;
};

// The German text of an input/output error: what happened and the system's error code.
std::string InOutMessage(int code);

// The same input/output error with the file it concerns named on the line before its text.
EInOutError NamingFile(const EInOutError& error, const std::string& fileName);

// The run-time's text-to-number conversion error.
class EConvertError : public Exception {
public:
  using Exception::Exception;
};

// The run-time's invalid-operation error: a property value outside its permitted range (the
// progress gauge's MinValue and MaxValue).
class EInvalidOperation : public Exception {
public:
  using Exception::Exception;
};

// The run-time's out-of-memory error.
class EOutOfMemory : public Exception {
public:
  EOutOfMemory() : Exception("Out of memory") {}
};

// The message of the exception being handled, whatever its type; to be called only inside a
// catch block.
std::string CurrentExceptionMessage();

// Formats like the run-time's format function, for the subset the engine uses: %s, %c, %d, %i,
// %u, %x, %X, %o with flags, widths, precisions (also *) and the sizes h, hh, l, ll, z
// (common/format.cpp).
std::string Format(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Shows a critical message box with the text (no caption, one OK button) and then raises EAbort.
// Each program links the variant that fits it: setup.exe the message box, command-line tools
// and native tests one that reports on the console or records the text.
[[noreturn]] void FatalError(const std::string& text);
