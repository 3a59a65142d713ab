// A setup with privileges = "user": the level in the programs' manifests as ombrel rewrites it,
// and read back from every output form built with the shipped 32-bit programs (build/win32, as
// the shipped-program tests read them): setup.exe beside SETUP.0 and beside the single file, the
// one-file program signed or not, and the uninstaller packed in the setup, each with a sound
// header checksum. The programs it cannot change are refused before anything is written.
#include <gtest/gtest.h>

#include "common/lebytes.h"
#include "compiler/execution_level.h"
#include "compiler/json_report.h"
#include "compiler/pe_edit.h"
#include "compiler/setup_reader.h"
#include "compiler/writer/le_bytes.h"
#include "formats/pe/pe_image.h"
#include "formats/slices/slice_reader.h"
#include "tests/native/compiler_test_support.h"

namespace fs = std::filesystem;

namespace {

// Both paths come from the OB_WIN32_BUILD_DIR macro. Building them opens nothing, so a missing
// win32 build shows up only when the fixture's SetUp looks for the files. The tests read these
// files and never write to them; edits go to copies.
const fs::path ShippedSetup = fs::path(OB_WIN32_BUILD_DIR) / "startup/setup.exe";
const fs::path ShippedUninstaller = fs::path(OB_WIN32_BUILD_DIR) / "uninstaller/uninst.exe";

TEST(ExecutionLevel, TheLevelAttributeIsFoundAndRewrittenInPlace) {
  const struct {
    std::string manifest, level;
  } found[] = {
      {"<requestedExecutionLevel level=\"requireAdministrator\" uiAccess=\"false\"/>", "requireAdministrator"},
      {"<requestedExecutionLevel uiAccess='false' level = 'highestAvailable'/>", "highestAvailable"},
      {"<x level=\"no\"/><requestedExecutionLevel\n  level=\"asInvoker\"></requestedExecutionLevel>", "asInvoker"},
  };
  // Between them the cases cover both quote characters, spaces around the equals sign, a line
  // break before the attribute, and another element with its own level in front. The size has to
  // stay the same so that the text fits back into the program without moving anything after it.
  for (const auto& c : found) {
    EXPECT_EQ(ExecutionLevelOf(c.manifest), c.level) << c.manifest;
    const auto changed = WithExecutionLevel(c.manifest, "asInvoker");
    ASSERT_TRUE(changed) << c.manifest;
    EXPECT_EQ(changed->size(), c.manifest.size());
    EXPECT_EQ(ExecutionLevelOf(*changed), "asInvoker") << *changed;
  }
  // The new value is padded after its closing quote, not inside it. "requireAdministrator" has 20
  // characters and "asInvoker" 9, so 11 spaces join the one already there and 12 stand before
  // uiAccess.
  EXPECT_EQ(*WithExecutionLevel(found[0].manifest, "asInvoker"),
            "<requestedExecutionLevel level=\"asInvoker\"            uiAccess=\"false\"/>");
  // No level, another element's, a longer level than there is room for.
  for (const std::string manifest : {"<assembly/>", "<x level=\"asInvoker\"/>", "<requestedExecutionLevel/>",
                                     "<requestedExecutionLevelX level=\"a\"/>", "<requestedExecutionLevel xlevel=\"a\"/>"})
    EXPECT_EQ(ExecutionLevelOf(manifest), std::nullopt) << manifest;
  // Nine characters cannot hold twenty, so the result is nullopt and not a longer manifest.
  EXPECT_EQ(WithExecutionLevel("<requestedExecutionLevel level=\"asInvoker\"/>", "requireAdministrator"), std::nullopt);
}

// Recomputes the checksum over the whole program and compares it with the one stored in the
// header. Bytes that don't parse as a PE program count as unsound.
bool ChecksumIsSound(const std::string& program) {
  const auto headers = PeHeaders::Read(ReaderOf(program), program.size());
  if (!headers) return false;
  // The sum has to know where its own field lies, because a PE checksum is computed as if that
  // field were zero.
  PeChecksum checksum(headers->OptionalOffset + PeChecksumField);
  checksum.Add(program.data(), program.size());
  return checksum.Value() == LoadU32(reinterpret_cast<const uint8_t*>(program.data()) + headers->OptionalOffset + PeChecksumField);
}

// The uninstaller as the installation would write it: the first file of a single file's setup.
std::string PackedUninstaller(const fs::path& single, const BuildResult& result) {
  // The offsets come from the build result, so the same steps work for SETUP.DAT and for a
  // one-file program, where the setup data lies inside an executable.
  const auto back = ReadSetupUnfiltered(LocateSetup(single, result.DataOffset, result.FilesOffset));
  // at(0) throws on an empty file list, so the plain indexing further down is reached only when
  // there is a first entry. The flag confirms that this entry is the uninstaller and not the
  // manifest's a.txt.
  EXPECT_TRUE(back.Data.Entries.Files.at(0).FileFlags & ffIsUninstaller);
  SourceFile source;
  source.Open(single.string());
  CollectOutput output;
  // This host throws if the reader asks for a slice, so extraction succeeds only when the data
  // lies wholly in the one file.
  SingleFileHost host;
  ExtractFileData(back.Data.Entries.Files[0], back.Data.Entries.FileLocations[0], static_cast<int32_t>(result.FilesOffset),
                  source, output, host);
  return output.Bytes;
}

// Each test gets a new fixture, and with it an empty scratch folder named after that test. The
// tests parse a manifest with Parse, take build settings from Options and compare what the build
// wrote with the shipped programs.
class PerUserPackaging : public testing::Test {
protected:
  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test body, so no test builds from programs
    // that are missing.
    ASSERT_TRUE(fs::is_regular_file(ShippedSetup) && fs::is_regular_file(ShippedUninstaller))
        << "build the win32 preset first (scripts/build.sh win32)";
    // Both programs must start out at the administrator level. If they already asked for the
    // invoker's, the tests for "user" would pass without anything having been rewritten.
    ASSERT_EQ(ProgramExecutionLevel(CompilerScratch::Read(ShippedSetup)), AdministratorLevel);
    ASSERT_EQ(ProgramExecutionLevel(CompilerScratch::Read(ShippedUninstaller)), AdministratorLevel);
    scratch.Write("app/a.txt", "a");
  }

  Manifest Parse(const std::string& privileges) const {
    return scratch.Parse("[setup]\napp_title = \"Hello\"\ndefault_app_dir = '{userpf}\\Hello'\nprivileges = \"" +
                         privileges + "\"\n[[files]]\nsource = \"app/*\"\ndest_dir = \"{app}\"\n");
  }

  BuildOptions Options(const std::string& outDir) const {
    BuildOptions options = scratch.Options(outDir);
    options.SetupProgram = ShippedSetup;
    options.Uninstaller = ShippedUninstaller;
    return options;
  }

  CompilerScratch scratch;
};

TEST_F(PerUserPackaging, EveryOutputFormShipsProgramsThatAskForNoElevation) {
  const Manifest manifest = Parse("user");
  // With neither SingleFileName nor ExeName set, the build writes setup.exe beside SETUP.0.
  BuildOptions slices = Options("slices");
  BuildSetup(manifest, slices);
  BuildOptions single = Options("single");
  single.SingleFileName = "SETUP.DAT";
  const BuildResult singleResult = BuildSetup(manifest, single);
  BuildOptions exe = Options("exe");
  exe.ExeName = "hello-setup.exe";
  const BuildResult exeResult = BuildSetup(manifest, exe);

  const struct {
    const char* form;
    std::string program;
  } shipped[] = {
      {"beside SETUP.0", CompilerScratch::Read(slices.OutputDir / "setup.exe")},
      {"beside the single file", CompilerScratch::Read(single.OutputDir / "setup.exe")},
      {"the one-file program", CompilerScratch::Read(exe.OutputDir / "hello-setup.exe")},
      {"the uninstaller of the single file", PackedUninstaller(single.OutputDir / "SETUP.DAT", singleResult)},
      {"the uninstaller of the one-file program", PackedUninstaller(exe.OutputDir / "hello-setup.exe", exeResult)},
  };
  for (const auto& s : shipped) {
    EXPECT_EQ(ProgramExecutionLevel(s.program), InvokerLevel) << s.form;
    EXPECT_TRUE(ChecksumIsSound(s.program)) << s.form;
  }
  // Only the manifest's level and the checksum differ from the shipped program.
  const std::string original = CompilerScratch::Read(ShippedSetup);
  const std::string changed = shipped[0].program;
  // Fatal, because the loop below indexes both strings up to the length of the original.
  ASSERT_EQ(changed.size(), original.size());
  size_t differing = 0;
  for (size_t i = 0; i < original.size(); ++i) differing += original[i] != changed[i];
  EXPECT_LE(differing, std::string(AdministratorLevel).size() + 4);
  const auto back = ReadSetupUnfiltered(LocateSetup(single.OutputDir / "SETUP.DAT", singleResult.DataOffset,
                                                    singleResult.FilesOffset));
  // The choice is also recorded in the setup data, as a header flag and in the JSON listing, and
  // not only in the programs.
  EXPECT_TRUE(back.Data.Header.Flags2 & hf2InstallsPerUser);
  EXPECT_NE(ListJson(back.Data).find(",\"privileges\":\"user\","), std::string::npos) << ListJson(back.Data);
}

TEST_F(PerUserPackaging, ASetupForAdministratorsShipsTheProgramsAsBuilt) {
  BuildOptions single = Options("single");
  single.SingleFileName = "SETUP.DAT";
  const BuildResult result = BuildSetup(Parse("admin"), single);
  // Equal bytes mean that not even the checksum was rewritten. Comparing inside EXPECT_TRUE keeps
  // a failure from printing two whole programs.
  EXPECT_TRUE(CompilerScratch::Read(single.OutputDir / "setup.exe") == CompilerScratch::Read(ShippedSetup));
  EXPECT_TRUE(PackedUninstaller(single.OutputDir / "SETUP.DAT", result) == CompilerScratch::Read(ShippedUninstaller));
}

// Signed by osslsigncode after the level was changed: the signature holds, and the level is the
// one the signature covers.
TEST_F(PerUserPackaging, TheSignedOneFileProgramCarriesTheLevelUnderItsSignature) {
  const fs::path log = scratch.Root() / "tool.log";
  const std::string key = (scratch.Root() / "key.pem").string(), cert = (scratch.Root() / "cert.pem").string();
  // The certificate is self-signed, so the same file serves to sign and, further down, as the
  // CAfile to verify against. With -nodes the key has no passphrase and signing cannot stop at a
  // prompt.
  ASSERT_EQ(0, std::system(("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=Ombrel -keyout " + key +
                            " -out " + cert + " >" + log.string() + " 2>&1").c_str()))
      << CompilerScratch::Read(log);
  BuildOptions exe = Options("signed");
  exe.ExeName = "hello-setup.exe";
  exe.Signing.Sign = true;
  exe.Signing.Certificate = cert;
  exe.Signing.Key = key;
  BuildSetup(Parse("user"), exe);
  const fs::path program = exe.OutputDir / "hello-setup.exe";
  EXPECT_EQ(ProgramExecutionLevel(CompilerScratch::Read(program)), InvokerLevel);
  // Verification fails if the program changed after signing. Together with the level read above,
  // it shows that the rewrite came first.
  EXPECT_EQ(0, std::system(("osslsigncode verify -CAfile " + cert + " -in " + program.string() + " >" + log.string() +
                            " 2>&1").c_str()))
      << CompilerScratch::Read(log);
}

TEST_F(PerUserPackaging, ProgramsWhoseLevelCannotChangeAreRefusedBeforeAnythingIsWritten) {
  const Manifest manifest = Parse("user");
  // The test's stand-in uninstaller carries no manifest; a signed setup.exe cannot change.
  BuildOptions noManifest = Options("no-manifest");
  noManifest.Uninstaller = scratch.StandInUninstaller();
  EXPECT_EQ(BuildErrorOf(manifest, noManifest),
            noManifest.Uninstaller.string() + ": not a Windows program; privileges = \"user\" needs programs that start "
                                              "without administrator rights");
  // Options only names the folder and does not create it, so its absence shows that the build
  // stopped before making any output.
  EXPECT_FALSE(fs::exists(noManifest.OutputDir));

  std::string image = CompilerScratch::Read(ShippedSetup);
  const auto headers = PeHeaders::Read(ReaderOf(image), image.size());
  ASSERT_TRUE(headers);
  // A certificate table at the end of the file, as signing leaves it.
  PutU32(image, static_cast<uint32_t>(headers->DirectoryEntryOffset(PeSecurityDirectory)), static_cast<uint32_t>(image.size()));
  // The second half of the entry is the table's size, matching the 8 bytes appended next. The
  // offset was taken from image.size() before the append, so it points at exactly those bytes; for
  // this directory PE stores a file offset, not a memory address.
  PutU32(image, static_cast<uint32_t>(headers->DirectoryEntryOffset(PeSecurityDirectory) + 4), 8);
  image.append(8, '\0');
  BuildOptions signedSetup = Options("signed-setup");
  // Written outside app/, so the manifest's source pattern does not pack it as a file to install.
  signedSetup.SetupProgram = scratch.Write("signed/setup.exe", image);
  EXPECT_EQ(BuildErrorOf(manifest, signedSetup),
            signedSetup.SetupProgram.string() + ": the program is signed, and changing the rights it asks for would "
                                                "break the signature; privileges = \"user\" needs programs that start "
                                                "without administrator rights");
  EXPECT_FALSE(fs::exists(signedSetup.OutputDir));
  // Admin-level setups take both as they are.
  EXPECT_EQ(BuildErrorOf(Parse("admin"), signedSetup), "no error");
}

}  // namespace
