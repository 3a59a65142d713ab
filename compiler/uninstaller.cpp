/*
 * Supplies the uninstaller when the manifest calls for one but brings none: tells whether that is
 * so, looks for the program near ombrel, and turns the one found into a file entry like the
 * manifest's own.
 */
#include "compiler/uninstaller.h"

#include <algorithm>

#include "compiler/build.h"
#include "compiler/companion.h"

namespace fs = std::filesystem;

bool NeedsUninstaller(const Manifest& manifest) {
  return (manifest.Header.Flags & hfWithUninstall) &&
         std::none_of(manifest.Files.begin(), manifest.Files.end(),
                      [](const ManifestFile& file) { return file.Record.FileFlags & ffIsUninstaller; });
}

std::vector<fs::path> UninstallerPlaces(const fs::path& ombrelPath) {
  return CompanionPlaces(ombrelPath, "uninstaller", UninstallerProgramName);
}

std::optional<fs::path> FindUninstaller(const fs::path& ombrelPath) { return FirstFileOf(UninstallerPlaces(ombrelPath)); }

ManifestFile UninstallerEntry(const Manifest& manifest, const fs::path& program) {
  ManifestFile entry;
  entry.Source = program;
  entry.Place = "the uninstaller";
  std::error_code error;
  // The error code form keeps a filesystem exception from escaping; a failure becomes a BuildError
  // that names the program.
  entry.SourceSize = fs::file_size(program, error);
  if (error) throw BuildError("the uninstaller " + program.string() + ": " + error.message());
  // The installation writes it as unins###.exe beside the uninstall log; the name is for people
  // reading a listing.
  entry.Record.DestPath = std::string("{app}\\") + UninstallerProgramName;
  // The setup's own minimum and 0 for BelowWinVersion, so the entry sets no upper limit of its
  // own.
  entry.Record.Versions = {manifest.Header.Versions.MinWinVersion, 0};
  entry.Record.FileFlags = ffIsUninstaller;
  return entry;
}
