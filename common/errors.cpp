#include "common/errors.h"

namespace {

std::string InOutMessage(int code) {
  switch (code) {
    case 2: return "File not found";
    case 3: return "Invalid filename";
    case 4: return "Too many open files";
    case 5: return "File access denied";
    case EInOutError::ReadBeyondEnd: return "Read beyond end of file";
    case EInOutError::DiskFull: return "Disk full";
    default: return Format("I/O error %d", code);
  }
}

}  // namespace

EInOutError::EInOutError(int code) : Exception(InOutMessage(code)), code_(code) {}

EInOutError NamingFile(const EInOutError& error, const std::string& fileName) {
  return EInOutError(error.Code(), fileName + "\r\n\r\n" + error.Message());
}
