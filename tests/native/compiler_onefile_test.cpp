// The one-file program (--exe) that ombrel makes of setup.exe: the setup carried after the program
// and found again, the version resource and header it gets, the setup.exe it refuses, and its
// signature through osslsigncode with a throw-away certificate made by openssl, which a changed
// byte in any part of the program breaks. A small 64-bit program with a version resource stands in
// for setup.exe.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "common/lebytes.h"
#include "compiler/onefile.h"
#include "compiler/pe_edit.h"
#include "compiler/setup_reader.h"
#include "compiler/verify.h"
#include "compiler/version_resource.h"
#include "compiler/writer/le_bytes.h"
#include "formats/onefile/onefile_reader.h"
#include "tests/native/compiler_test_support.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

const fs::path StandInSetup = fs::path(OB_SOURCE_DIR) / "compiler/testdata/hello64.exe";

// The version 1.2 that the tests expect is what remains of app_title_ver once app_title is taken
// off its front.
const std::string HelloManifest =
    "[setup]\napp_title = \"Hello\"\napp_title_ver = \"Hello 1.2\"\nwith_uninstall = false\n"
    "[[files]]\nsource = \"app/*\"\ndest_dir = \"{app}\"\n";

// Naming ExeName asks for the one-file program in place of the separate SETUP files. SetupProgram
// is given outright, so no search for setup.exe takes place; the test of that search clears it
// again.
BuildOptions ExeOptions(const CompilerScratch& scratch) {
  BuildOptions options = scratch.Options();
  options.ExeName = "hello-setup.exe";
  options.SetupProgram = StandInSetup;
  return options;
}

// Reads the checksum field as the file holds it, without computing anything. program must have
// readable PE headers, as they are used straight away.
uint32_t StoredChecksum(const std::string& program) {
  const auto headers = PeHeaders::Read(ReaderOf(program), program.size());
  return LoadU32(reinterpret_cast<const uint8_t*>(program.data()) + headers->OptionalOffset + PeChecksumField);
}

// Computes the checksum from the bytes, for comparison with StoredChecksum. PeChecksum is told
// where the field lies because the field's own value must not count towards the sum.
uint32_t ComputedChecksum(const std::string& program) {
  const auto headers = PeHeaders::Read(ReaderOf(program), program.size());
  PeChecksum checksum(headers->OptionalOffset + PeChecksumField);
  checksum.Add(program.data(), 1000);  // in chunks that split words
  // Two calls must give the same sum as a single one would. program has to be at least 1000 bytes
  // long, or the length here would wrap around.
  checksum.Add(program.data() + 1000, program.size() - 1000);
  return checksum.Value();
}

TEST(OneFileProgram, CarriesTheSetupBehindTheProgramItself) {
  CompilerScratch scratch;
  scratch.Write("app/a.txt", "a");
  // Noise hardly compresses, so the program carries a real amount of file data.
  scratch.Write("app/b.bin", NoiseBytes(70000, 1));
  const BuildOptions options = ExeOptions(scratch);
  const BuildResult result = BuildSetup(scratch.Parse(HelloManifest), options);
  const fs::path program = options.OutputDir / "hello-setup.exe";
  ASSERT_EQ(result.Outputs, std::vector<fs::path>{program});
  EXPECT_EQ(result.SetupProgram, StandInSetup);
  EXPECT_FALSE(fs::exists(options.OutputDir / "SETUP.0"));

  // Found again where setup.exe looks, and sound as the installer reads it.
  const std::string bytes = CompilerScratch::Read(program);
  // The certificate table of a signed PE file has to start on an 8-byte boundary, so a program
  // padded to that can be signed by appending.
  EXPECT_EQ(bytes.size() % 8, 0u);
  const LocatorSearch search = FindLocatorInFile(program.string());
  ASSERT_EQ(search.State, LocatorState::Found);
  // Both offsets count from the start of the whole program, not from the start of the carried
  // setup.
  EXPECT_EQ(search.Locator.DataOffset, result.DataOffset);
  EXPECT_EQ(search.Locator.FilesOffset, result.FilesOffset);
  EXPECT_EQ(bytes.substr(result.DataOffset, 8), std::string("o111-32\x1A", 8));
  const VerifyReport report = VerifySetup(LocateSetup(program, 0, std::nullopt));
  EXPECT_EQ(report.Faults, std::vector<VerifyFault>{});
  EXPECT_EQ(report.FilesChecked, 2u);

  // The program: its sections unchanged but for the version resource's data entry, which points
  // into one more section; a checksum that fits the whole file.
  const std::string original = CompilerScratch::Read(StandInSetup);
  const auto before = PeHeaders::Read(ReaderOf(original), original.size());
  const auto after = PeHeaders::Read(ReaderOf(bytes), bytes.size());
  // Both results are dereferenced from here on, so the test must stop if either is missing.
  ASSERT_TRUE(before && after);
  ASSERT_EQ(after->Sections.size(), before->Sections.size() + 1);
  const PeSection& added = after->Sections.back();
  // The sum is taken in 64 bits so that it cannot wrap. The setup data has to lie behind the last
  // section, where it is not part of the mapped image.
  EXPECT_LE(uint64_t{added.RawOffset} + added.RawSize, result.DataOffset);
  const auto version = FindVersionResource(ReaderOf(bytes), bytes.size(), *after);
  ASSERT_TRUE(version);
  EXPECT_EQ(version->Rva, added.VirtualAddress);
  std::string entryPutBack = bytes;
  // These eight bytes are the address and size in the resource's data entry, the one place in the
  // old sections that may change. Taking the original's bytes from the same offset works because
  // the sections keep their place in the file. After that, the old sections must match exactly.
  entryPutBack.replace(version->EntryOffset, 8, original.substr(version->EntryOffset, 8));
  for (size_t i = 0; i < before->Sections.size(); ++i) {
    const PeSection& s = before->Sections[i];
    // EXPECT_TRUE on a comparison keeps a failure short; EXPECT_EQ would print whole sections.
    EXPECT_TRUE(entryPutBack.substr(s.RawOffset, s.RawSize) == original.substr(s.RawOffset, s.RawSize)) << "section " << i;
  }
  // The new section takes one page of 0x1000 bytes in memory, so the image ends that far behind
  // its address. A version resource larger than a page would need another number here.
  EXPECT_EQ(after->SizeOfImage, added.VirtualAddress + 0x1000);
  const auto numbers = ReadPeVersionOfFile(program.string());
  ASSERT_TRUE(numbers);
  EXPECT_EQ(numbers->VersionMS, 0x00010002u);  // 1.2 from "Hello 1.2"
  EXPECT_EQ(numbers->VersionLS, 0u);
  EXPECT_EQ(StoredChecksum(bytes), ComputedChecksum(bytes));
  EXPECT_NE(StoredChecksum(bytes), StoredChecksum(original));
}

TEST(OneFileProgram, ChecksumAsTheLinkerComputesIt) {
  const std::string original = CompilerScratch::Read(StandInSetup);
  EXPECT_EQ(ComputedChecksum(original), 0x00010E6Du);
  EXPECT_EQ(StoredChecksum(original), 0x00010E6Du);
}

TEST(OneFileProgram, VersionFromTheManifest) {
  const struct {
    // Pasted directly below app_title, so a case first adds keys to [setup] and may then open
    // [output] itself.
    const char* setup;  // lines of [setup] and [output]
    // What ApplicationVersion returns, empty when there is no version. An output.version wins over
    // the title, and "Hallo Welt 1.0" gives nothing because it does not begin with the app_title
    // "Hello".
    const char* text;
    // The four numbers fill 16 bits each, from the top of VersionMS down, and missing ones are 0:
    // 2.0.1 gives 0x00020000 and 0x00010000. A text such as "Beta 2" is kept as text but has no
    // numbers.
    std::optional<FileVersion> numbers;
  } cases[] = {
      {"app_title_ver = \"Hello 1.2\"\n[output]\nversion = \"3.4.5.6\"", "3.4.5.6", FileVersion{0x00030004, 0x00050006}},
      {"app_title_ver = \"Hello 1.2\"", "1.2", FileVersion{0x00010002, 0}},
      {"app_title_ver = \"Hello 2.0.1\"", "2.0.1", FileVersion{0x00020000, 0x00010000}},
      {"app_title_ver = \"Hello Beta 2\"", "Beta 2", std::nullopt},
      {"app_title_ver = \"Hallo Welt 1.0\"", "", std::nullopt},
      {"", "", std::nullopt},
  };
  CompilerScratch scratch;
  scratch.Write("app/a.txt", "a");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setup);
    const Manifest manifest = scratch.Parse(std::string("[setup]\napp_title = \"Hello\"\n") + c.setup + "\n");
    EXPECT_EQ(ApplicationVersion(manifest), c.text);
    const auto numbers = VersionNumbers(ApplicationVersion(manifest));
    // Stopping on a mismatch also guards c.numbers, which is dereferenced below once numbers is
    // known to be set.
    ASSERT_EQ(numbers.has_value(), c.numbers.has_value());
    if (numbers) {
      EXPECT_EQ(numbers->VersionMS, c.numbers->VersionMS);
      EXPECT_EQ(numbers->VersionLS, c.numbers->VersionLS);
    }
    std::vector<std::string> keys;
    for (const auto& [key, value] : OneFileVersionTexts(manifest, "x.exe")) keys.push_back(key);
    // Without a version text the two version entries fall away, leaving 3 of 5. The text decides,
    // not the numbers: "Beta 2" still gives 5.
    EXPECT_EQ(keys.size(), *c.text ? 5u : 3u);
  }
  const Manifest hello = scratch.Parse(HelloManifest);
  const std::vector<std::pair<std::string, std::string>> texts = {{"FileDescription", "Hello 1.2 Setup"},
                                                                  {"FileVersion", "1.2"},
                                                                  {"ProductName", "Hello"},
                                                                  {"ProductVersion", "1.2"},
                                                                  {"OriginalFilename", "x.exe"}};
  // The comparison covers the order of the entries as well as their texts.
  EXPECT_EQ(OneFileVersionTexts(hello, "x.exe"), texts);
  try {
    // A version in [output] must have four numbers, although 1.2 is good enough when it comes from
    // the title.
    scratch.Parse("[setup]\napp_title = \"Hello\"\n[output]\nversion = \"1.2\"\n");
    ADD_FAILURE() << "a version of two numbers was taken";
  } catch (const ManifestError& error) {
    EXPECT_NE(std::string(error.what()).find("output.version: \"1.2\" is not a file version of four numbers"),
              std::string::npos)
        << error.what();
  }
}

// Written out from the structure of a version resource: each node is its length, its value's
// length, its type and its key in UTF-16, then its value and its children on 32-bit boundaries.
TEST(OneFileProgram, VersionResourceLaidOutNodeByNode) {
  std::string expected;
  // Appends 16 bits with the low byte first, as the resource stores them.
  const auto word = [&](uint16_t w) {
    expected += static_cast<char>(w & 0xFF);
    expected += static_cast<char>(w >> 8);
  };
  const auto key = [&](const char* text) {
    for (; *text; ++text) word(static_cast<uint8_t>(*text));
    word(0);
  };
  // 0x104 is the length of the whole resource, as the root node contains the others. 52 is the
  // length of its value, the 13 numbers of 4 bytes that follow.
  word(0x104), word(52), word(0), key("VS_VERSION_INFO"), word(0);  // 6 + 32 bytes, padded to 40
  for (uint32_t v : {0xFEEF04BDu, 0x00010000u, 0x00010002u, 0x00030004u, 0x00010002u, 0x00030004u, 0x3Fu, 0u, 4u, 1u,
                     0u, 0u, 0u})
    word(static_cast<uint16_t>(v)), word(static_cast<uint16_t>(v >> 16));
  // 40 bytes of head and 52 of value put this node at 92. Its length 0x62 is 98, so it ends at
  // 190, as do the two nodes nested in it: 128 + 62 and 152 + 38.
  word(0x62), word(0), word(1), key("StringFileInfo");           // at 92
  word(0x3E), word(0), word(1), key("040704E4");                 // at 128
  // A text value's length counts 16-bit units with the closing zero, so "Hä" has 3. The node is 30
  // bytes of head, 2 of padding and 6 of value, together 0x26.
  word(0x26), word(3), word(1), key("ProductName"), word(0);     // at 152
  word('H'), word(0xE4), word(0);                                // "Hä"
  // Alignment between siblings, which none of the lengths before it includes.
  word(0);                                                       // 190, padded to 192
  // From 192 this node's 0x44, or 68, bytes reach 260, which is the 0x104 given at the start.
  word(0x44), word(0), word(1), key("VarFileInfo"), word(0);
  // Type 0 marks a binary value, whose length is given in bytes: 4 for the two words of the pair
  // below.
  word(0x24), word(4), word(0), key("Translation"), word(0);
  // The same language and code page as in the key 040704E4 above, where 1252 is written as
  // hexadecimal 04E4. The two must agree.
  word(0x0407), word(1252);
  // Checks the expectation against its own stated length first, so a slip in the words above is
  // not taken for a fault of VersionResource.
  ASSERT_EQ(expected.size(), 0x104u);
  EXPECT_EQ(VersionResource(FileVersion{0x00010002, 0x00030004}, {{"ProductName", "H\xE4"}}), expected);
}

TEST(OneFileProgram, ASetupExeThatCannotServeIsRefusedBeforeAnythingIsWritten) {
  CompilerScratch scratch;
  scratch.Write("app/a.txt", "a");
  const Manifest manifest = scratch.Parse(HelloManifest);
  // A one-file program made first, and a signed copy of the stand-in.
  BuildOptions first = ExeOptions(scratch);
  // Kept apart from the default output folder, which must not exist when the refusals are checked.
  first.OutputDir = scratch.Root() / "first";
  BuildSetup(manifest, first);
  std::string signedProgram = CompilerScratch::Read(StandInSetup);
  const auto headers = PeHeaders::Read(ReaderOf(signedProgram), signedProgram.size());
  // The security directory entry holds a file offset and a size, here the present end of the file
  // and 16 bytes. This has to run before the block is appended, while size() is still that offset.
  PutU32(signedProgram, headers->DirectoryEntryOffset(PeSecurityDirectory), static_cast<uint32_t>(signedProgram.size()));
  PutU32(signedProgram, headers->DirectoryEntryOffset(PeSecurityDirectory) + 4, 16);
  // A certificate block of 16 bytes: its own length, a revision, a type and eight filler bytes. It
  // makes the program count as signed without being a real signature. The length is passed because
  // the block contains zeros.
  signedProgram += std::string("\x10\0\0\0\0\x02\x02\0signatur", 16);

  const struct {
    fs::path setup;
    std::string error;
  } cases[] = {
      {scratch.Write("text.exe", "no program"), scratch.Root().string() + "/text.exe is not a Windows program"},
      {first.OutputDir / "hello-setup.exe", (first.OutputDir / "hello-setup.exe").string() +
                                                " already carries a setup; give the plain setup.exe"},
      {scratch.Write("signed.exe", signedProgram),
       scratch.Root().string() + "/signed.exe is signed; give the unsigned setup.exe and sign the one-file program "
                                 "with --sign"},
      {scratch.Root() / "missing.exe", "--setup-exe: " + scratch.Root().string() + "/missing.exe is not a file"},
  };
  for (const auto& c : cases) {
    BuildOptions options = ExeOptions(scratch);
    options.SetupProgram = c.setup;
    EXPECT_EQ(BuildErrorOf(manifest, options), c.error);
    // The folder must not even have been created, which shows that setup.exe is examined before
    // any output is begun.
    EXPECT_FALSE(fs::exists(options.OutputDir)) << c.setup;
  }
}

// Without --setup-exe, the setup.exe beside ombrel, of its installed layout, of its own build tree,
// then of the 32-bit one.
TEST(OneFileProgram, SetupExeFoundInOmbrelsBuildTree) {
  CompilerScratch scratch;
  scratch.Write("app/a.txt", "a");
  const Manifest manifest = scratch.Parse(HelloManifest);
  BuildOptions options = ExeOptions(scratch);
  options.SetupProgram.clear();
  // No file is written at this path: the search goes by the folder the program is said to be in.
  options.ProgramPath = scratch.Root() / "build/win64/compiler/ombrel.exe";
  const std::string root = scratch.Root().string();
  // The message lists the four places in the order they are tried, and the places start from
  // ProgramPath's folder.
  EXPECT_EQ(BuildErrorOf(manifest, options), "--exe needs setup.exe, but none was found; looked for\n  " + root +
                                            "/build/win64/compiler/setup.exe\n  " + root +
                                            "/build/win64/share/ombrel/setup.exe\n  " + root +
                                            "/build/win64/startup/setup.exe\n  " + root +
                                            "/build/win32/startup/setup.exe\nname one with --setup-exe FILE");
  // The third place on that list; the same options that failed above now succeed.
  const fs::path inTree = scratch.Write("build/win64/startup/setup.exe", CompilerScratch::Read(StandInSetup));
  EXPECT_EQ(BuildSetup(manifest, options).SetupProgram, inTree);
}

// Runs a program of the system with its output in log; its exit status, -1 when it did not end.
int RunTool(std::vector<std::string> command, const fs::path& log) {
  std::vector<char*> argv;
  // command is a copy, so its strings can be handed over as writable pointers. They must stay
  // unchanged until the spawn is done.
  for (auto& arg : command) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Must come after the open above, as it sends stderr to wherever stdout points by then. Both
  // streams share one file position and do not overwrite each other.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t child = 0;
  // posix_spawnp looks the tool up on the PATH. The folder is not changed, so the callers pass
  // full paths.
  const int failure = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  // A tool that could not be started also gives -1, as does one ended by a signal below.
  if (failure != 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Gives each signing test its own folder, payload, key and certificate. An assertion that fails in
// SetUp keeps the test body from running, so the tests can rely on key.pem and cert.pem.
class OneFileSigning : public testing::Test {
protected:
  void SetUp() override {
    scratch_.Write("app/a.txt", "a");
    scratch_.Write("app/b.bin", NoiseBytes(50000, 3));
    // -x509 makes the certificate self-signed, which is why it can also serve as the trusted root
    // in Verifies. -nodes leaves the key unencrypted, so nothing asks for a password.
    ASSERT_EQ(0, RunTool({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                      "/CN=Ombrel test signer", "-keyout", Path("key.pem"), "-out", Path("cert.pem")},
                     Log()))
        << CompilerScratch::Read(Log());
  }

  std::string Path(const std::string& name) const { return (scratch_.Root() / name).string(); }
  // RunTool truncates this file at every run, so it has to be read right after the tool whose
  // output is wanted.
  fs::path Log() const { return scratch_.Root() / "tool.log"; }

  // A complete, valid signing identity from certificate and key. The tests start from it and take
  // away or replace parts.
  BuildOptions SigningOptionsFor(const std::string& outDir) const {
    BuildOptions options = scratch_.Options(outDir);
    options.ExeName = "hello-setup.exe";
    options.SetupProgram = StandInSetup;
    options.Signing.Sign = true;
    options.Signing.Certificate = Path("cert.pem");
    options.Signing.Key = Path("key.pem");
    return options;
  }

  // osslsigncode's judgement of the program's signature, trusting the test's certificate.
  bool Verifies(const fs::path& program) const {
    return RunTool({"osslsigncode", "verify", "-CAfile", Path("cert.pem"), "-in", program.string()}, Log()) == 0;
  }

  CompilerScratch scratch_;
};

TEST_F(OneFileSigning, TheSignatureCoversEveryPartOfTheProgram) {
  const BuildOptions options = SigningOptionsFor("out");
  const BuildResult result = BuildSetup(scratch_.Parse(HelloManifest), options);
  const fs::path program = options.OutputDir / "hello-setup.exe";
  // This has to hold before the changed copies are tried. Verifies is also false when the tool
  // cannot run, so the refusals below mean something only after one acceptance.
  ASSERT_TRUE(Verifies(program)) << CompilerScratch::Read(Log());
  // No unsigned program or other intermediate file may remain beside the result.
  EXPECT_EQ(std::vector<fs::path>{program}, std::vector<fs::path>(fs::directory_iterator(options.OutputDir), {}));

  // Setup still finds its setup before the signature.
  const LocatorSearch search = FindLocatorInFile(program.string());
  ASSERT_EQ(search.State, LocatorState::Found);
  EXPECT_EQ(search.Locator.FilesOffset, result.FilesOffset);
  EXPECT_EQ(VerifySetup(LocateSetup(program, 0, std::nullopt)).Faults, std::vector<VerifyFault>{});

  const std::string bytes = CompilerScratch::Read(program);
  const struct {
    const char* part;
    uint64_t offset;
  } places[] = {
      {"the program's code", 0x400 + 16},
      {"the setup data", result.DataOffset + 30},
      {"the file data", result.FilesOffset + 100},
      {"the locator", search.Locator.FilesEnd + 12},
  };
  for (const auto& place : places) {
    std::string changed = bytes;
    // Flipping one bit always changes the byte, whatever its value. Each copy starts again from
    // the signed bytes, so a refusal is due to this one place.
    changed[place.offset] ^= 0x01;
    const fs::path copy = scratch_.Write("changed.exe", changed);
    EXPECT_FALSE(Verifies(copy)) << place.part;
  }
}

TEST_F(OneFileSigning, APasswordProtectedKeyTakesItsPasswordFromTheEnvironmentOrAFile) {
  scratch_.Write("password", "Geheim 42");
  ASSERT_EQ(0, RunTool({"openssl", "pkcs12", "-export", "-inkey", Path("key.pem"), "-in", Path("cert.pem"), "-passout",
                    "file:" + Path("password"), "-out", Path("signer.p12")},
                   Log()))
      << CompilerScratch::Read(Log());
  BuildOptions options = SigningOptionsFor("env");
  // A PKCS#12 file already holds certificate and key, and giving both forms is refused, so the
  // separate files are cleared.
  options.Signing.Certificate.clear();
  options.Signing.Key.clear();
  options.Signing.Pkcs12 = Path("signer.p12");
  // The option holds the variable's name, not the password.
  options.Signing.PasswordVariable = "OB_TEST_SIGNING_PASSWORD";
  {
    // The variable exists just for this block, so the build must run inside it.
    ScopedEnv password("OB_TEST_SIGNING_PASSWORD", "Geheim 42");
    BuildSetup(scratch_.Parse(HelloManifest), options);
  }
  EXPECT_TRUE(Verifies(options.OutputDir / "hello-setup.exe")) << CompilerScratch::Read(Log());

  // A wrong password in a file: osslsigncode's refusal is reported and nothing is left behind.
  scratch_.Write("wrong-password", "falsch");
  // Starting afresh also drops PasswordVariable, which may not be combined with PasswordFile.
  options = SigningOptionsFor("refused");
  options.Signing.Certificate.clear();
  options.Signing.Key.clear();
  options.Signing.Pkcs12 = Path("signer.p12");
  options.Signing.PasswordFile = Path("wrong-password");
  try {
    BuildSetup(scratch_.Parse(HelloManifest), options);
    ADD_FAILURE() << "signed with a wrong password";
  } catch (const BuildError& error) {
    // The first line is fixed; what follows is not compared.
    EXPECT_TRUE(std::string(error.what()).starts_with("osslsigncode could not sign the program:\n")) << error.what();
  }
  // The output folder itself must still exist, as directory_iterator throws on a missing one; it
  // just has to be empty.
  EXPECT_EQ(std::vector<fs::path>{}, std::vector<fs::path>(fs::directory_iterator(options.OutputDir), {}));
}

TEST_F(OneFileSigning, IncompleteIdentitiesAreRefused) {
  const struct {
    // Spoils one aspect of a valid identity. The lambdas capture nothing, which lets them convert
    // to plain function pointers, so the scratch folder is passed in as root.
    void (*change)(SigningOptions&, const fs::path& root);
    // The beginning of the expected message. No identity and two identities share one text, since
    // exactly one form must be given.
    const char* error;
  } cases[] = {
      {[](SigningOptions& s, const fs::path&) { s.Key.clear(); }, "--sign-cert and --sign-key go together"},
      {[](SigningOptions& s, const fs::path&) { s.Certificate.clear(), s.Key.clear(); },
       "--sign needs either --sign-cert FILE with --sign-key FILE, or --sign-pkcs12 FILE"},
      {[](SigningOptions& s, const fs::path& root) { s.Pkcs12 = root / "cert.pem"; },
       "--sign needs either --sign-cert FILE with --sign-key FILE, or --sign-pkcs12 FILE"},
      {[](SigningOptions& s, const fs::path& root) { s.Key = root / "none.pem"; }, "--sign-key: "},
      {[](SigningOptions& s, const fs::path& root) { s.PasswordFile = root / "cert.pem", s.PasswordVariable = "P"; },
       "give the password either in a file or in an environment variable, not both"},
  };
  for (const auto& c : cases) {
    BuildOptions options = SigningOptionsFor("out");
    c.change(options.Signing, scratch_.Root());
    try {
      // Called directly, without a build, so these refusals depend on the options and the files
      // they name.
      CheckSigningOptions(options.Signing);
      ADD_FAILURE() << "taken: " << c.error;
    } catch (const BuildError& error) {
      EXPECT_TRUE(std::string(error.what()).starts_with(c.error)) << error.what();
    }
  }
}

}  // namespace
