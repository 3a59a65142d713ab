/*
 * Changes a program's execution level in memory, leaving the file it was read from untouched, and
 * separately writes such an image out as a finished file.
 */
#include "compiler/program_rights.h"

#include <fstream>
#include <iterator>

#include "compiler/build.h"
#include "compiler/execution_level.h"
#include "compiler/pe_edit.h"

namespace fs = std::filesystem;

std::optional<std::string> ProgramWithSetupRights(const fs::path& program, const Manifest& manifest) {
  if (!InstallsPerUser(manifest)) return std::nullopt;
  std::ifstream in(program, std::ios::binary);
  if (!in) throw BuildError("cannot open " + program.string());
  std::string image((std::istreambuf_iterator<char>(in)), {});
  // A program already at this level needs no copy, so the caller gets nothing back.
  if (ProgramExecutionLevel(image) == InvokerLevel) return std::nullopt;
  try {
    SetProgramExecutionLevel(image, InvokerLevel);
  } catch (const BuildError& error) {
    throw BuildError(program.string() + ": " + error.what() + "; privileges = \"user\" needs programs that start "
                     "without administrator rights");
  }
  return image;
}

void WriteChangedProgram(const fs::path& path, const std::string& image, const fs::path& original) {
  {
    // The inner block closes the stream before UpdatePeChecksum works on the same path.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(image.data(), static_cast<std::streamsize>(image.size()));
    // Flushing here brings out a late write error, which the destructor would swallow.
    if (!out.flush()) throw BuildError("cannot write " + path.string());
  }
  UpdatePeChecksum(path);
  std::error_code error;
  // Comes last, since any later write to the file would renew its time.
  fs::last_write_time(path, fs::last_write_time(original, error), error);
  if (error) throw BuildError("cannot set the time of " + path.string() + ": " + error.message());
}
