/*
 * Turns a plain setup.exe and a built setup into one program file, in two steps.
 * OneFileProgramImage checks the exe in memory and edits its resources there, with the version
 * that ApplicationVersion finds in the manifest. WriteOneFileProgram then writes that image, the
 * setup data and the file data one after the other, appends the locator and renews the checksum.
 * Edits to the image belong in the first step: once data follows it, a change of its length would
 * shift what the locator's offsets point at.
 */
#include "compiler/onefile.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>

#include "compiler/build.h"
#include "compiler/companion.h"
#include "compiler/execution_level.h"
#include "compiler/manifest_values.h"
#include "compiler/pe_edit.h"
#include "compiler/version_resource.h"
#include "formats/onefile/onefile_reader.h"
#include "formats/onefile/onefile_writer.h"
#include "formats/slices/slice_writer.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t LongestVersionText = 200;

}  // namespace

std::vector<fs::path> SetupProgramPlaces(const fs::path& ombrelPath) {
  return CompanionPlaces(ombrelPath, "startup", SetupProgramName);
}

std::string ApplicationVersion(const Manifest& manifest) {
  if (!manifest.Version.empty()) return manifest.Version;
  const std::string& title = manifest.Header.AppTitle.Text();
  const std::string& titleVer = manifest.Header.AppTitleVer.Text();
  // The size test comes first: it proves that titleVer[title.size()] exists and that something
  // follows the space. With the title "Hello", "Hello 1.2" has 9 characters, more than 6, and
  // gives the text from index 6, "1.2"; "Hello " and "Hello2 1.2" give nothing.
  if (titleVer.size() <= title.size() + 1 || titleVer.compare(0, title.size(), title) != 0 || titleVer[title.size()] != ' ')
    return "";
  return titleVer.substr(title.size() + 1);
}

std::optional<FileVersion> VersionNumbers(const std::string& text) {
  std::string four = text;
  for (size_t dots = std::count(text.begin(), text.end(), '.'); dots < 3; ++dots) four += ".0";
  try {
    FileVersion version;
    ParseFileVersion(four, version.VersionMS, version.VersionLS);
    return version;
  } catch (const ValueProblem&) {
    return std::nullopt;
  }
}

std::vector<std::pair<std::string, std::string>> OneFileVersionTexts(const Manifest& manifest,
                                                                     const std::string& programName) {
  const std::string version = ApplicationVersion(manifest);
  std::vector<std::pair<std::string, std::string>> texts = {
      {"FileDescription", manifest.Header.AppTitleVer.Text() + " Setup"}};
  if (!version.empty()) texts.emplace_back("FileVersion", version);
  texts.emplace_back("ProductName", manifest.Header.AppTitle.Text());
  if (!version.empty()) texts.emplace_back("ProductVersion", version);
  texts.emplace_back("OriginalFilename", programName);
  // std::min keeps resize from padding a short text with zero characters. In code page 1252 a
  // character is one byte, so the cut cannot split one.
  for (auto& [key, value] : texts) value.resize(std::min(value.size(), LongestVersionText));
  return texts;
}

std::string OneFileProgramImage(const fs::path& setupExe, const Manifest& manifest, const std::string& programName) {
  std::ifstream in(setupExe, std::ios::binary);
  if (!in) throw BuildError("cannot open " + setupExe.string());
  std::string image((std::istreambuf_iterator<char>(in)), {});
  const std::string name = setupExe.string();
  const ReadAtFunction readAt = ReaderOf(image);
  const auto headers = PeHeaders::Read(readAt, image.size());
  if (!headers) throw BuildError(name + " is not a Windows program");
  if (SignedContentEnd(readAt, image.size(), *headers) != image.size())
    throw BuildError(name + " is signed; give the unsigned setup.exe and sign the one-file program with --sign");
  if (FindLocator(readAt, image.size()).State != LocatorState::None)
    throw BuildError(name + " already carries a setup; give the plain setup.exe");
  try {
    // When VersionNumbers returns nothing the build goes on, and the resource still gets the
    // version as text.
    ReplaceVersionResource(image, VersionResource(VersionNumbers(ApplicationVersion(manifest)),
                                                  OneFileVersionTexts(manifest, programName)));
    // Before the program is written and signed: the signature covers the manifest.
    if (InstallsPerUser(manifest)) SetProgramExecutionLevel(image, InvokerLevel);
  } catch (const BuildError& error) {
    throw BuildError(name + ": " + error.what());
  }
  return image;
}

OneFileLocator WriteOneFileProgram(const fs::path& path, const std::string& image, std::string_view setupData,
                                   const fs::path& fileData) {
  OneFileLocator locator;
  try {
    const SingleFileOffsets offsets = WriteSingleFile(path.string(), image, setupData, fileData.string());
    locator.DataOffset = offsets.DataOffset;
    locator.FilesOffset = offsets.FilesOffset;
  } catch (const std::exception& failure) {
    throw BuildError(failure.what());
  }
  // Setup reads the offsets as signed 32-bit numbers, the file data's end must fit the locator.
  std::error_code error;
  // Measured before the trailer is appended, so this is the end of the file data, not of the
  // program.
  const uintmax_t filesEnd = fs::file_size(path, error);
  if (error) throw BuildError("cannot read " + path.string() + ": " + error.message());
  // The second limit leaves room below 4 GB for the locator and its alignment, and makes the cast
  // to 32 bits below lossless.
  if (locator.FilesOffset > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) ||
      filesEnd > std::numeric_limits<uint32_t>::max() - LocatorSize - LocatorAlignment)
    throw BuildError("the one-file program would be larger than 2 GB before its file data or 4 GB in all");
  locator.FilesEnd = static_cast<uint32_t>(filesEnd);
  {
    // The block closes the stream before UpdatePeChecksum opens the same file.
    std::ofstream out(path, std::ios::binary | std::ios::app);
    const std::string trailer = LocatorTrailer(locator);
    out.write(trailer.data(), static_cast<std::streamsize>(trailer.size()));
    if (!out.flush()) throw BuildError("cannot write " + path.string());
  }
  // Has to follow the last write: the checksum takes in every word of the file and its length, the
  // locator included.
  UpdatePeChecksum(path);
  return locator;
}
