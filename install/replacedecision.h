// Whether an existing destination file is kept or replaced: the rules over the file entry's
// replace mode, version and time stamp, with the system side (reading the existing file, the
// questions, its read-only attribute) behind a small interface. Portable: no Windows header.
#pragma once

#include <cstdint>
#include <string>

#include "startup/setupdata.h"

class ReplaceHost {
public:
  virtual ~ReplaceHost() = default;
  // The existing file's version from its fixed version resource; false when it has none.
  virtual bool ExistingVersion(int32_t& versionMS, int32_t& versionLS) = 0;
  // The existing file's last-write time converted to local time, as a file time; false when it
  // cannot be read.
  virtual bool ExistingLocalTime(uint64_t& time) = 0;
  // "An existing file is newer ... keep it?" True when the user keeps it.
  virtual bool AskKeepNewer() = 0;
  // "The file exists already. Overwrite it?" True when the user answers Yes.
  virtual bool AskOverwrite() = 0;
  // The existing file's attributes could be read and it is read-only.
  virtual bool ExistingIsReadOnly() = 0;
  // "The existing file is read-only" with Retry, Ignore and Abort: true for Ignore, false for
  // Retry; Abort raises the silent abort.
  virtual bool AskReadOnlyIgnore() = 0;
  // Clears the read-only attribute, keeping the others; a failure is not reported.
  virtual void ClearReadOnly() = 0;
  // The text naming the step in progress, shown with an error.
  virtual void SetStepText(const std::string& text) = 0;
};

// True when the existing file is kept (nothing is written), false when it is replaced. When kept
// and reason is given, it receives why, in a few words for the run's log.
bool KeepExistingFile(const FileRecord& file, ReplaceHost& host, const char** reason = nullptr);

// The step texts of the decision.
extern const char* const StepReadingExisting;
extern const char* const StepChangingAttributes;
