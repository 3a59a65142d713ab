// The setup data file: signature "o111-32"+1A, the header block, the three text blocks and the
// ten entry lists, each entry one block.
#pragma once

#include <string>
#include <string_view>

#include "compiler/writer/block_writer.h"
#include "startup/setupdata.h"

struct SetupWriteOptions {
  BlockOptions Blocks;
  // true: the header's counts and text sizes are taken from the lists and texts.
  // false: they are written as given, for files whose header deliberately disagrees.
  bool DeriveHeaderCounts = true;
};

// The complete setup data. Every list is written whole, including the file locations, which
// must be as many as the files (std::invalid_argument otherwise).
std::string BuildSetupData(const SetupData& data, const SetupWriteOptions& options = {});

// Writes bytes as the whole file at path (created or truncated). Raises std::runtime_error.
void WriteBytesToFile(const std::string& path, std::string_view bytes);
