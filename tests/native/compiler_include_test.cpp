// ${name} values from [defines] and the command line, and manifests that include others.
#include <gtest/gtest.h>

#include <string>

#include "compiler/manifest.h"
#include "tests/native/compiler_test_support.h"

namespace {

// Gives back the text of the ManifestError that parsing throws, with the scratch folder as the
// base for relative paths. If the manifest is accepted, the failure is recorded without ending the
// test and an empty text returned, so the caller's search for its message fails too and its
// remaining cases still run.
std::string ProblemsText(const CompilerScratch& scratch, const std::string& toml, const ManifestDefines& defines = {}) {
  try {
    ParseManifest(toml, "setup.toml", scratch.Root(), defines);
  } catch (const ManifestError& error) {
    return error.what();
  }
  ADD_FAILURE() << "accepted:\n" << toml;
  return "";
}

TEST(ManifestDefines, CommandLineValuesOverDefaults) {
  CompilerScratch scratch;
  scratch.Write("a.txt", "a");
  // Single quotes make TOML literal strings, so their backslashes need no TOML escape. Braces
  // without a dollar sign, such as {pf} and {app}, are no references to [defines] and stay in the
  // value.
  const std::string toml = "[defines]\nversion = \"1.0\"\nedition = \"Home\"\n"
                           "[setup]\napp_title = \"App\"\napp_title_ver = \"App ${edition} ${version}\"\n"
                           "default_app_dir = '{pf}\\App'\n"
                           "footer_text = \"costs $${price}\"\n"
                           "[[files]]\nsource = \"a.txt\"\ndest_path = '{app}\\${edition}.txt'\n"
                           "[output]\nversion = \"${version}.0.0\"\n";
  const Manifest plain = ParseManifest(toml, "setup.toml", scratch.Root());
  EXPECT_EQ(plain.Header.AppTitleVer.Text(), "App Home 1.0");
  // A doubled dollar sign writes a literal one: "$${price}" becomes "${price}", and price needs no
  // definition.
  EXPECT_EQ(plain.Header.FooterText.Text(), "costs ${price}");
  EXPECT_EQ(plain.Files.at(0).Record.DestPath.Text(), "{app}\\Home.txt");
  // The reference is replaced inside a longer string: "${version}.0.0" with 1.0 gives 1.0.0.0.
  EXPECT_EQ(plain.Version, "1.0.0.0");

  // The command line replaces version alone; edition keeps its default Home.
  const Manifest stamped = ParseManifest(toml, "setup.toml", scratch.Root(), {{"version", "2.1"}});
  EXPECT_EQ(stamped.Header.AppTitleVer.Text(), "App Home 2.1");
  EXPECT_EQ(stamped.Version, "2.1.0.0");
  EXPECT_TRUE(stamped.Warnings.empty());

  // A value given but never used is most likely a mistyped name.
  const Manifest unused = ParseManifest(toml, "setup.toml", scratch.Root(), {{"verison", "2.1"}});
  // Asserted, because the next line indexes the list.
  ASSERT_EQ(unused.Warnings.size(), 1u);
  // The value came from no file, so the warning starts with the option as given instead of a line
  // and column.
  EXPECT_EQ(unused.Warnings[0], "-D verison=2.1: warning: the manifest never uses ${verison}; did you mean version?");
}

TEST(ManifestDefines, Mistakes) {
  CompilerScratch scratch;
  // Stops in the middle of the fourth line so that a case can supply the value. "app_title = " is
  // 12 characters long, which puts that value at 4:13 in the messages.
  const std::string head = "[defines]\nversion = \"1.0\"\n[setup]\napp_title = ";
  struct Case {
    std::string toml, message;
  } cases[] = {
      {head + "\"App ${verison}\"\n", "setup.toml:4:13: ${verison} is not defined in [defines] nor by -D verison=...; "
                                       "did you mean version?"},
      {head + "\"App ${version\"\n", "setup.toml:4:13: \"${\" without \"}\""},
      {"[defines]\nversion = 2\n[setup]\napp_title = \"A\"\n", "setup.toml:2:11: defines.version: expected a string"},
      // A value inserted is what the key then holds, and checked as such.
      {head + "\"A\"\nfooter_text = \"${version}\"\nuses_app_dir = \"${version}\"\n",
       "setup.toml:6:16: setup.uses_app_dir: expected true or false"},
  };
  for (const auto& c : cases) {
    const std::string text = ProblemsText(scratch, c.toml);
    // Looks for a part of the text, because one manifest can report several mistakes in the same
    // error.
    EXPECT_NE(text.find(c.message), std::string::npos) << "expected: " << c.message << "\ngot: " << text;
  }
}

TEST(ManifestInclude, MergesTablesAndListsWithPathsFromTheIncludedFile) {
  CompilerScratch scratch;
  // Gives company in its own [defines] and names its files relative to common/. The [[files]]
  // header is on the seventh line, which Place shows below.
  scratch.Write("common/base.toml",
                "[defines]\ncompany = \"Acme\"\n"
                "[setup]\napp_title = \"Base\"\ndefault_group = \"${company}\"\nlicense_file = \"license.txt\"\n"
                "[[files]]\nsource = \"shared.dll\"\ndest_path = '{app}\\shared.dll'\n");
  scratch.Write("common/license.txt", "common license\n");
  scratch.Write("common/shared.dll", "shared");
  scratch.Write("app.exe", "app");
  const Manifest m = ParseManifest("include = \"common/base.toml\"\n"
                                   "[setup]\napp_title = \"Product\"\n"
                                   "[[files]]\nsource = \"app.exe\"\ndest_path = '{app}\\app.exe'\n",
                                   "setup.toml", scratch.Root());
  EXPECT_EQ(m.Header.AppTitle.Text(), "Product");  // the including file wins
  EXPECT_EQ(m.Header.DefaultGroup.Text(), "Acme");
  // license.txt exists in common/ but not in the root, so this text proves which folder the name
  // was resolved from. The line end LF was turned into CR LF.
  EXPECT_EQ(m.LicenseText, "common license\r\n");
  // Lists are joined where single keys are replaced: the included file's entry comes first, then
  // the including file's own.
  ASSERT_EQ(m.Files.size(), 2u);
  EXPECT_EQ(m.Files[0].Source, scratch.Root() / "common" / "shared.dll");
  EXPECT_EQ(m.Files[1].Source, scratch.Root() / "app.exe");
  EXPECT_EQ(m.Files[0].Place, "common/base.toml:7:1");
}

TEST(ManifestInclude, Mistakes) {
  CompilerScratch scratch;
  // The two files include each other, one with a plain string and the other with a list, so both
  // forms of include are exercised. The cycle is reported at the include that closes it, in
  // loop2.toml.
  scratch.Write("loop.toml", "include = \"loop2.toml\"\n");
  scratch.Write("loop2.toml", "include = [\"loop.toml\"]\n");
  // Two mistakes in one included file. Two cases below parse the same manifest and look for one
  // message each, so parsing has to go on after the first mistake.
  scratch.Write("bad.toml", "[setup]\nfooter_text = 5\ncolour = 1\n");
  // Appended after the include line, since in TOML a top-level key must stand before the first
  // table header.
  const std::string setup = "[setup]\napp_title = \"A\"\n";
  struct Case {
    std::string toml, message;
  } cases[] = {
      {"include = \"none.toml\"\n" + setup, "setup.toml:1:11: include: cannot read "},
      {"include = 3\n" + setup, "setup.toml:1:11: include: expected the name of a manifest file"},
      {"include = \"loop.toml\"\n" + setup,
       "loop2.toml:1:12: include: a cycle of includes: loop.toml includes loop2.toml includes loop.toml"},
      {"include = \"bad.toml\"\n" + setup, "bad.toml:2:15: setup.footer_text: expected a string"},
      {"include = \"bad.toml\"\n" + setup, "bad.toml:3:1: setup.colour: unknown key"},
  };
  for (const auto& c : cases) {
    const std::string text = ProblemsText(scratch, c.toml);
    EXPECT_NE(text.find(c.message), std::string::npos) << "expected: " << c.message << "\ngot: " << text;
  }
}

}  // namespace
