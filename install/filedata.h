// Finding the disk slices and reading a file's data out of them for the installation (Windows).
#pragma once

#include <cstdint>
#include <string>

#include "common/sysdirs.h"
#include "formats/slices/slice_reader.h"

class TInstallForm;

// Where the most recent slice was found or chosen; looked at first for the next one. The file
// phase resets it to SourceDir.
extern std::string LastDiskDir;

// Where SETUP.<disk> lies without asking anyone: beside the last slice (lastDiskDir), beside
// Setup (sourceDir), or in the sibling folder DISK<disk> of either, the first name for which
// exists is true; empty when in none of them.
std::string LocateSliceFile(int32_t disk, const std::string& lastDiskDir, const std::string& sourceDir,
                            bool (*exists)(const std::string&) = FileExists);

// The full name of SETUP.<disk>: located as above from LastDiskDir and SourceDir; otherwise asks
// the user for the disk. Raises the silent abort when the user gives up.
std::string FindSliceFile(int32_t disk);

// The installation's side of reading file data: slices found as above, the gauge of the progress
// window advanced per block read, and the cancel check.
class TInstallDataHost : public FileDataHost {
public:
  explicit TInstallDataHost(TInstallForm& form) : form_(form) {}
  std::string FindSliceFile(int32_t disk) override { return ::FindSliceFile(disk); }
  void DataRead(uint32_t count) override;
  int64_t ProgressMark() override;
  void RestoreProgress(int64_t mark) override;

private:
  TInstallForm& form_;
};
