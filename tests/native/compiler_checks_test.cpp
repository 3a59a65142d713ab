// The manifest's checks beyond single values: destinations, constants, cross-references, version
// ranges; warnings and how an entry silences them; all problems of a manifest in one report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/manifest.h"
#include "compiler/path_rules.h"
#include "tests/native/compiler_test_support.h"

namespace {

const std::string Head = "[setup]\napp_title = \"App\"\n";
// The same with the folder that keeps the no_default_app_dir warning away.
const std::string FullHead = Head + "default_app_dir = '{pf}\\App'\n";

std::string FileEntry(const std::string& source, const std::string& dest, const std::string& extra = "") {
  return "[[files]]\nsource = \"" + source + "\"\ndest_path = '" + dest + "'\n" + extra;
}

// The problems of a manifest that must fail, or a failure of the test when it is accepted.
std::vector<std::string> ProblemsOf(const CompilerScratch& scratch, const std::string& toml) {
  // Only a ManifestError counts as a refusal. Another exception passes through and fails the test
  // under its own name instead of being mistaken for a report.
  try {
    scratch.Parse(toml);
  } catch (const ManifestError& error) {
    return error.Problems();
  }
  // ADD_FAILURE does not stop the test, so a loop over cases goes on to the next one; the empty
  // list returned then fails the caller's own checks as well.
  ADD_FAILURE() << "accepted:\n" << toml;
  return {};
}

// A substring is enough, so an expected text may leave out the place or the end of a message. It
// says nothing about duplicates or further lines; tests that care about those compare the size of
// the list too.
bool AnyHas(const std::vector<std::string>& lines, const std::string& text) {
  for (const auto& line : lines)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// Used only for failure messages, so that a failed expectation shows everything that was reported.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

// The framework builds a fresh fixture for each TEST_F, so files that one test adds to the scratch
// folder by itself are not in the fixture of another.
class ManifestChecks : public testing::Test {
protected:
  ManifestChecks() {
    scratch.Write("a.txt", "a");
    scratch.Write("lib/x.dll", "MZ not really");
    scratch.Write("lib/X.DLL.txt", "x");
    scratch.Write("lib/sub/x.dll", "x");
    scratch.Write("odd/back\\slash.txt", "a name that this system allows");
  }
  // Members are constructed before the constructor's body runs, so the folder is ready when the
  // first Write is called, although this declaration stands below it.
  CompilerScratch scratch;
};

// Mistakes that can only be wrong: each is an error at the place of the key that holds it.
TEST_F(ManifestChecks, CertainMistakesAreErrorsAtTheirKey) {
  const std::string twoDest = FileEntry("a.txt", "{app}\\app.exe") + FileEntry("a.txt", "{app}\\APP.EXE");
  struct Case {
    std::string body, message;
  } cases[] = {
      {FileEntry("a.txt", "app.exe"), "setup.toml:5:13: files[1].dest_path: \"app.exe\" is relative"},
      {FileEntry("a.txt", "{groupname}\\x"), "files[1].dest_path: \"{groupname}\\x\" is relative"},
      {"[[dirs]]\ndir_path = 'data'\n", "dirs[1].dir_path: \"data\" is relative"},
      {"[[install_delete]]\ndelete_path = '*.tmp'\n", "install_delete[1].delete_path: \"*.tmp\" is relative"},
      {"default_app_dir = 'App'\n", "setup.toml:3:19: setup.default_app_dir: \"App\" is relative"},
      {FileEntry("a.txt", "{notaconstant}\\x"), "files[1].dest_path: {notaconstant}: no such constant"},
      {FileEntry("a.txt", "{APP}\\x"), "{APP}: no such constant; did you mean {app}?"},
      {FileEntry("a.txt", "{app}\\{ap}\\x"), "{ap}: no such constant; did you mean {app}?"},
      {"[[registry]]\nroot_key = \"HKCU\"\nsub_key = 'Software\\{pff}'\n", "registry[1].sub_key: {pff}: no such constant"},
      {"[[run]]\nprogram = '{sys}\\x.exe'\narguments = '/d {srcdir}'\n", "run[1].arguments: {srcdir}: no such constant"},
      {"[[ini]]\nini_file = '{win}\\a.ini'\nsection = 'S'\nkey_name = 'K'\nvalue_text = '{userdesk}'\n",
       "ini[1].value_text: {userdesk}: no such constant; did you mean {userdesktop}?"},
      {FileEntry("a.txt", "{app}\\a:b.txt"), "\"a:b.txt\" holds ':'"},
      {FileEntry("a.txt", "{app}\\what?.txt"), "\"what?.txt\" holds '?'"},
      {FileEntry("a.txt", "{app}\\CON"), "\"CON\" is a device name"},
      {FileEntry("a.txt", "{app}\\lpt1.log"), "\"lpt1.log\" is a device name"},
      {FileEntry("a.txt", "{app}\\trail."), "\"trail.\" ends in a dot or a space"},
      {FileEntry("a.txt", "{app}\\dir \\x"), "\"dir \" ends in a dot or a space"},
      {"[[files]]\nsource = \"odd/*.txt\"\ndest_dir = '{app}'\n",
       "setup.toml:4:10: files[1].source: the name \"back\\slash.txt\" holds a backslash"},
      {FileEntry("a.txt", "{app}\\" + std::string(300, 'n')), "is 301 characters long even before its constants are expanded"},
      {FileEntry("a.txt", "{app}\\" + std::string(130, 'n') + "\\" + std::string(130, 'n')), "is 262 characters long"},
      {"[[icons]]\nicon_path = '{group}\\A|B'\ntarget_path = '{sys}\\n.exe'\n", "icons[1].icon_path: \"{group}\\A|B\""},
      {twoDest, "setup.toml:8:13: files[2].dest_path: installs \"{app}\\APP.EXE\", which files[1] (setup.toml:3:1) "
                "installs too"},
      {FileEntry("a.txt", "{app}\\lib\\x.dll") + "[[files]]\nsource = \"lib/**/*.dll\"\ndest_dir = '{app}\\lib'\n",
       "files[2].dest_dir: installs \"{app}\\lib\\x.dll\" (the source "},
      {FileEntry("a.txt", "{sys}\\a.dll", "register_server = true\n"), "files[1].register_server: "},
      {"below_win_version = { win = \"4.0\", nt = \"0\" }\n",
       "setup.below_win_version: on Windows the minimum 4.0 is not below the limit 4.0, so the setup never runs there"},
      {"min_win_version = { win = \"0\", nt = \"0\" }\n", "setup.min_win_version: \"0\" for both platforms"},
      {FileEntry("a.txt", "{app}\\a", "min_win_version = { win = \"0\", nt = \"5.0\" }\n"
                                      "below_win_version = { win = \"0\", nt = \"4.0\" }\n"),
       "files[1].below_win_version: on Windows NT the minimum 5.0 is not below the limit 4.0, so the entry never applies"},
      {"[[uninstall_delete]]\ndelete_path = '{win}'\ndelete_kind = \"delete_files_and_dirs\"\n",
       "uninstall_delete[1].delete_path: \"{win}\" would delete the files and folders of a folder that other programs share"},
      {"[[install_delete]]\ndelete_path = '{sys}\\*.*'\n", "\"{sys}\\*.*\" would delete the files of a folder"},
      {"[[uninstall_delete]]\ndelete_path = 'C:\\'\ndelete_kind = \"delete_files_and_dirs\"\n", "\"C:\\\" would delete"},
      // Names that are empty, "." or "..": the path would not mean what it says.
      {FileEntry("a.txt", "{app}\\..\\..\\Windows\\a.dll"),
       "setup.toml:5:13: files[1].dest_path: \"{app}\\..\\..\\Windows\\a.dll\" holds the name \"..\", which climbs out"},
      {"[[files]]\nsource = \"a.txt\"\ndest_dir = '{app}\\.'\n", "files[1].dest_dir: \"{app}\\.\\a.txt\" holds the name \".\""},
      {FileEntry("a.txt", "{app}\\bin\\"), "files[1].dest_path: \"{app}\\bin\\\" holds an empty name (a backslash at the end)"},
      {"[[dirs]]\ndir_path = '{app}\\\\x'\n", "dirs[1].dir_path: \"{app}\\\\x\" holds an empty name (two backslashes together)"},
      {"[[icons]]\nicon_path = '{group}\\'\ntarget_path = '{sys}\\n.exe'\n", "icons[1].icon_path: \"{group}\\\" holds an empty name"},
      {"[[ini]]\nini_file = '{win}\\..\\x.ini'\nsection = 'S'\n", "setup.toml:4:12: ini[1].ini_file: \"{win}\\..\\x.ini\" holds the name \"..\""},
      {"[[registry]]\nroot_key = \"HKCU\"\nsub_key = 'Software\\Acme\\'\n", "setup.toml:5:11: registry[1].sub_key: \"Software\\Acme\\\" holds an empty name"},
      {"[[uninstall_delete]]\ndelete_path = '{app}\\..'\n", "uninstall_delete[1].delete_path: \"{app}\\..\" holds the name \"..\""},
      {"default_app_dir = '{pf}\\.\\App'\n", "setup.toml:3:19: setup.default_app_dir: \"{pf}\\.\\App\" holds the name \".\""},
      {"[[uninstall_delete]]\ndelete_path = '{win}\\*.ini'\n", "\"{win}\\*.ini\" would delete the files of a folder"},
      // A Windows path in double quotes, where TOML reads "\b" and "\n" as escapes.
      {"[[files]]\nsource = \"a.txt\"\ndest_path = \"{app}\\bin\"\n",
       "files[1].dest_path: \"{app}\x08in\": holds a control character where a double-quoted string read \"\\b\" as an "
       "escape; write Windows paths in single quotes"},
      {"[[registry]]\nroot_key = \"HKCU\"\nsub_key = \"Software\\new\"\n", "registry[1].sub_key: holds a control character where a double-quoted string read \"\\n\""},
  };
  // Each body is parsed on its own, so one case cannot hide another. The expected message only has
  // to be among the problems, since a body may rightly cause more than one.
  for (const auto& c : cases) {
    const auto problems = ProblemsOf(scratch, Head + c.body);
    EXPECT_TRUE(AnyHas(problems, c.message)) << "expected: " << c.message << "\ngot:\n" << Lines(problems);
  }
}

// A pattern's files share their entry: what is wrong with its folder is said once, a file's own
// name for that file.
TEST_F(ManifestChecks, APatternsFolderIsReportedOnce) {
  scratch.Write("many/a:1.txt", "1");
  scratch.Write("many/b.txt", "2");
  scratch.Write("many/c.txt", "3");
  // Three files match the pattern. The unknown {ap} belongs to the folder they share and is due
  // once, not three times; the colon belongs to a:1.txt alone. That makes two problems.
  const auto problems = ProblemsOf(scratch, Head + "[[files]]\nsource = \"many/*\"\ndest_dir = 'C:\\{ap}'\n");
  // The count is the heart of this test, because AnyHas would also be content with the folder's
  // problem repeated for each file.
  ASSERT_EQ(problems.size(), 2u) << Lines(problems);
  EXPECT_TRUE(AnyHas(problems, "files[1].dest_dir: {ap}: no such constant")) << Lines(problems);
  EXPECT_TRUE(AnyHas(problems, "\"C:\\{ap}\\a:1.txt\": the name \"a:1.txt\" holds ':'")) << Lines(problems);
}

// What looks like a mistake above but is meant: none of these is refused or warned about.
TEST_F(ManifestChecks, SoundEntriesPass) {
  // Several entries sit right beside a refused or warned case: unins000.exe is a valid icon target
  // though no [[files]] entry installs it, braces around a class id in a registry key are no
  // constant, {app} may be deleted with its contents, and {win} may be removed if it is empty. A
  // check made stricter shows up here first.
  const Manifest m = scratch.Parse(Head + "default_app_dir = '{pf}\\App'\n" +
      // The same name for disjoint Windows versions: one file for each platform.
      FileEntry("a.txt", "{sys}\\x.dll", "min_win_version = { win = \"4.0\", nt = \"0\" }\n") +
      FileEntry("a.txt", "{sys}\\X.DLL", "min_win_version = { win = \"0\", nt = \"4.0\" }\n") +
      FileEntry("a.txt", "{app}\\{{braces}}.txt") + FileEntry("lib/x.dll", "{app}\\x.dll", "register_server = false\n") +
      "[[registry]]\nroot_key = \"HKCR\"\nsub_key = 'CLSID\\{8BC3F05E-D86B-11D0-A075-00C04FB68820}'\nvalue_kind = \"string\"\n"
      "value_data = '{%SystemRoot}\\x;{app}'\n"
      "[[icons]]\nicon_path = '{group}\\X'\ntarget_path = '{app}\\x.dll'\n"
      "[[icons]]\nicon_path = '{group}\\Uninstall'\ntarget_path = '{app}\\unins000.exe'\n"
      "[[run]]\nprogram = '{win}\\notepad.exe'\n"
      "[[uninstall_delete]]\ndelete_path = '{app}'\ndelete_kind = \"delete_files_and_dirs\"\n"
      "[[uninstall_delete]]\ndelete_path = '{win}'\ndelete_kind = \"delete_dir_if_empty\"\n");
  EXPECT_EQ(m.Files.size(), 4u);
  // An error would already have thrown in Parse, so this line is what proves that the entries
  // cause no warnings either.
  EXPECT_TRUE(m.Warnings.empty()) << Lines(m.Warnings);

  // A source's name with braces is text: the installer must not expand "{sys}" in "{sys}.txt".
  scratch.Write("braces/{sys}.txt", "b");
  const Manifest braces = scratch.Parse(Head + "[[files]]\nsource = \"braces/*\"\ndest_dir = '{app}'\n");
  ASSERT_EQ(braces.Files.size(), 1u);
  // Only the opening brace is doubled, as "{{" stands for a plain brace and the closing one needs
  // no escape: {sys}.txt becomes {{sys}.txt. In a dest_path written by hand the author has to
  // double it, as the {{braces}} entry does.
  EXPECT_EQ(braces.Files[0].Record.DestPath.Text(), "{app}\\{{sys}.txt");
}

// A warning does not stop the parse: the manifest comes back with the text in Warnings. Each case
// is parsed twice, once to see the warning and once with its name in the allow list to see it
// gone.
TEST_F(ManifestChecks, LikelyMistakesWarnUnlessAllowed) {
  // The body may start with keys of its own for [setup], such as with_uninstall, because that
  // table is still open where the body is appended. They must come before the first [[...]]
  // header, or they would belong to that entry.
  struct Case {
    std::string body, name, warning;
  } cases[] = {
      {FileEntry("a.txt", "C:\\Windows\\System32\\a.dll"), "fixed_path",
       "setup.toml:5:13: warning: files[1].dest_path: \"C:\\Windows\\System32\\a.dll\" names a folder of this machine"},
      {"[[run]]\nprogram = '\\\\server\\share\\x.exe'\n", "fixed_path",
       "warning: run[1].program: \"\\\\server\\share\\x.exe\" names a folder"},
      {"[[icons]]\nicon_path = '{group}\\A'\ntarget_path = '{app}\\app.exe'\n", "not_installed",
       "setup.toml:5:15: warning: icons[1].target_path: \"{app}\\app.exe\" is installed by no [[files]] entry "
       "[allow = [\"not_installed\"]"},
      {"[[uninstall_run]]\nprogram = '{app}\\cleanup.exe'\n", "not_installed",
       "warning: uninstall_run[1].program: \"{app}\\cleanup.exe\""},
      {FileEntry("a.txt", "{app}\\a.txt", "is_readme = true\n") + FileEntry("a.txt", "{app}\\b.txt", "is_readme = true\n"),
       "several_readmes", "warning: files[2].is_readme: \"{app}\\b.txt\" is a second readme"},
      {"with_uninstall = false\n[[uninstall_run]]\nprogram = '{sys}\\x.exe'\n", "no_uninstall",
       "setup.toml:4:1: warning: uninstall_run[1]: with_uninstall = false, so nothing is ever uninstalled"},
      {"with_uninstall = false\n[[ini]]\nsection = 'S'\nremove_section_on_uninstall = true\n", "no_uninstall",
       "warning: ini[1]: with_uninstall = false, so nothing is ever uninstalled: its ..._on_uninstall flag"},
      {"", "no_default_app_dir", "setup.toml:1:1: warning: setup.default_app_dir: is missing"},
  };
  for (const auto& c : cases) {
    // Head rather than FullHead, since the case with the empty body is about the missing
    // default_app_dir. The other cases get that warning too, which does no harm because only the
    // expected one is looked for.
    const Manifest loud = scratch.Parse(Head + c.body);
    EXPECT_TRUE(AnyHas(loud.Warnings, c.warning)) << "expected: " << c.warning << "\ngot:\n" << Lines(loud.Warnings);
    // [setup]'s allow list silences the warning in the whole manifest.
    const Manifest quiet = scratch.Parse(FullHead + "allow = [\"" + c.name + "\"]\n" + c.body);
    // Nothing at all may be left, so the quiet manifest starts from FullHead; with Head the
    // warning about the missing folder would remain in the cases that allow another name.
    EXPECT_TRUE(quiet.Warnings.empty()) << c.body << Lines(quiet.Warnings);
  }
  // An entry's own list silences it for that entry only.
  const Manifest entryQuiet = scratch.Parse(FullHead + FileEntry("a.txt", "C:\\x.dll", "allow = [\"fixed_path\"]\n") +
                                            FileEntry("a.txt", "D:\\y.dll"));
  // Both destinations name a drive, but only the first entry allows it, so exactly one warning
  // must remain. ASSERT stops here on another count, because the next line reads element 0.
  ASSERT_EQ(entryQuiet.Warnings.size(), 1u) << Lines(entryQuiet.Warnings);
  EXPECT_NE(entryQuiet.Warnings[0].find("files[2]"), std::string::npos) << entryQuiet.Warnings[0];

  // A drive where a constant belongs: the constant for a well-known folder, {pf} for the application's.
  const struct {
    // The advice picks the closest constant and ignores case: C:\WINDOWS\System32\a.dll becomes
    // {sys}\a.dll, not a path below {win}. D:\Apps matches no well-known folder, so there the text
    // only names {pf} as an example.
    std::string key, path, advice;
  } fixed[] = {
      {"default_app_dir", "C:\\Programme\\Acme", "write {pf}\\Acme, whose constant names"},
      {"default_app_dir", "D:\\Apps\\Acme", "a constant such as {pf} names"},
      {"dest_path", "C:\\WINDOWS\\System32\\a.dll", "write {sys}\\a.dll"},
  };
  for (const auto& c : fixed) {
    // A default_app_dir goes into [setup] after plain Head, because FullHead already has that key
    // and TOML forbids defining it twice. A dest_path needs an entry of its own.
    const std::string body = c.key == "default_app_dir" ? Head + c.key + " = '" + c.path + "'\n"
                                                        : FullHead + FileEntry("a.txt", c.path);
    const Manifest m = scratch.Parse(body);
    EXPECT_TRUE(AnyHas(m.Warnings, c.advice)) << c.advice << "\ngot:\n" << Lines(m.Warnings);
  }

  // A mistyped name in an allow list is an error, not a warning; otherwise the author would
  // believe something silenced that is not.
  const auto problems = ProblemsOf(scratch, Head + FileEntry("a.txt", "C:\\x.dll", "allow = [\"fixed_paths\"]\n"));
  EXPECT_TRUE(AnyHas(problems, "files[1].allow: \"fixed_paths\" is no warning's name; did you mean fixed_path?"))
      << Lines(problems);
}

// A setup with the user's own rights warns where it writes in the places of the whole machine,
// naming what to write instead; the same entries in a setup for administrators pass.
TEST_F(ManifestChecks, APerUserSetupWarnsWhereOnlyAnAdministratorMayWrite) {
  // The key must follow Head directly, while [setup] is still the open table. The administrator's
  // variant below starts from plain Head, so the setup needs an administrator when privileges is
  // not given.
  const std::string userHead = Head + "privileges = \"user\"\n";
  const struct {
    std::string setup, body, warning;
  } cases[] = {
      {"default_app_dir = '{pf}\\App'\n", "",
       "warning: setup.default_app_dir: \"{pf}\\App\" lies in {pf}, where only an administrator may write, but "
       "privileges = \"user\" runs the setup with the user's own rights; write {userpf} instead"},
      {"default_app_dir = 'C:\\Program Files\\App'\n", "", "\"C:\\Program Files\\App\" lies in {pf}"},
      {"", FileEntry("a.txt", "{sys}\\a.dll"), "files[1].dest_path: \"{sys}\\a.dll\" lies in {sys}, where only an "
                                               "administrator may write"},
      {"", FileEntry("a.txt", "{win}\\a.ini"), "write {app} instead"},
      {"", "[[dirs]]\ndir_path = '{cf}\\Acme'\n", "dirs[1].dir_path: \"{cf}\\Acme\" lies in {cf}"},
      {"", FileEntry("a.txt", "{fonts}\\a.ttf", "font_title = \"A\"\n"), "\"{fonts}\\a.ttf\" lies in {fonts}"},
      {"", FileEntry("a.txt", "{app}\\a.ttf", "font_title = \"A\"\n"),
       "files[1].font_title: registers the font under HKEY_LOCAL_MACHINE, which only an administrator may write"},
      {"", FileEntry("a.txt", "{app}\\a.dll", "count_shared = true\n"), "files[1].count_shared: counts the file's users"},
      {"", "[[icons]]\nicon_path = '{commondesktop}\\A'\ntarget_path = '{app}\\a.txt'\n" + FileEntry("a.txt", "{app}\\a.txt"),
       "icons[1].icon_path: \"{commondesktop}\\A\": privileges = \"user\" installs for the running user alone, so "
       "{commondesktop} names the user's own folder; write {userdesktop}"},
      {"", "[[ini]]\nini_file = '{win}\\acme.ini'\nsection = 'S'\n", "ini[1].ini_file: \"{win}\\acme.ini\" lies in {win}"},
      {"", "[[install_delete]]\ndelete_path = '{pf}\\Old\\x.txt'\n", "install_delete[1].delete_path"},
      {"", "[[registry]]\nroot_key = \"HKLM\"\nsub_key = 'Software\\Acme'\n",
       "registry[1].root_key: HKLM is written only by an administrator"},
      {"", "[[registry]]\nroot_key = \"HKCR\"\nsub_key = '.acme'\n", "write HKCU with sub_key 'Software\\Classes\\...'"},
  };
  for (const auto& c : cases) {
    // A case without [setup] lines of its own gets a folder that the user may write. Then {app} is
    // no administrator's place, and neither the folder nor its absence adds a warning to those of
    // the body.
    const std::string setup = c.setup.empty() ? "default_app_dir = '{userpf}\\App'\n" : c.setup;
    const Manifest loud = scratch.Parse(userHead + setup + c.body);
    EXPECT_TRUE(AnyHas(loud.Warnings, c.warning)) << "expected: " << c.warning << "\ngot:\n" << Lines(loud.Warnings);
    // The warning must also carry the name that silences it, so that the author can copy it into
    // an allow list.
    EXPECT_TRUE(AnyHas(loud.Warnings, "[allow = [\"admin_only\"]")) << Lines(loud.Warnings);
    // Two names are allowed because C:\Program Files\App earns two warnings: it is a fixed path,
    // and it lies where only an administrator may write.
    const Manifest quiet = scratch.Parse(userHead + setup + "allow = [\"admin_only\", \"fixed_path\"]\n" + c.body);
    EXPECT_TRUE(quiet.Warnings.empty()) << c.body << Lines(quiet.Warnings);
    const Manifest admin = scratch.Parse(Head + setup + "allow = [\"fixed_path\"]\n" + c.body);
    // The search for "admin" catches both the wording about an administrator and the admin_only
    // hint at the end of a warning. Other warnings are not this check's concern.
    EXPECT_FALSE(AnyHas(admin.Warnings, "admin")) << c.body << Lines(admin.Warnings);
  }

  // The user's own places pass; a setup without a folder is told of {userpf}.
  const Manifest sound = scratch.Parse(userHead + "default_app_dir = '{userpf}\\App'\n" +
                                       FileEntry("a.txt", "{app}\\a.txt") + FileEntry("a.txt", "{userdesktop}\\a.txt") +
                                       "[[icons]]\nicon_path = '{group}\\A'\ntarget_path = '{app}\\a.txt'\n"
                                       "[[registry]]\nroot_key = \"HKCU\"\nsub_key = 'Software\\Acme'\n");
  // {app} passes here because default_app_dir puts it below {userpf}. The icon's target is
  // installed by the first [[files]] entry, so no not_installed warning arises either.
  EXPECT_TRUE(sound.Warnings.empty()) << Lines(sound.Warnings);
  EXPECT_TRUE(AnyHas(scratch.Parse(userHead).Warnings, "give one such as '{userpf}\\App'"));
}

// One run shows every problem, each with its place; a mistyped key or section gets a suggestion.
TEST_F(ManifestChecks, AllProblemsOfAManifestAtOnce) {
  // The mistakes are of different kinds on purpose: wrong types, a bad color, mistyped keys and
  // sections, a missing file and a relative path. A parser that stopped at the first, or after one
  // kind of check, would miss the rest.
  const auto problems = ProblemsOf(scratch, "[setup]\napp_title = \"App\"\ndefault_app_dri = '{pf}\\A'\n"
                                            "footer_text = 5\nbackground_color = \"teal\"\n"
                                            "[[file]]\nsource = \"a.txt\"\n"
                                            "[[files]]\nsource = \"a.txt\"\ndest_path = 'x'\nconfirm_replac = true\n"
                                            "[[files]]\nsource = \"missing.txt\"\ndest_dir = '{app}'\n"
                                            "[[icons]]\nicon_path = '{group}\\A'\ntarget_path = '{sys}\\x.exe'\n"
                                            "icon_index = \"1\"\n"
                                            "[outputs]\n");
  // This list is not in the order of the file; only presence and number are checked here. The
  // order is the subject of the next test.
  const std::vector<std::string> expected = {
      "setup.toml:4:15: setup.footer_text: expected a string",
      "setup.toml:5:20: setup.background_color: \"teal\" is neither",
      "setup.toml:3:1: setup.default_app_dri: unknown key; did you mean default_app_dir?",
      "setup.toml:11:1: files[1].confirm_replac: unknown key; did you mean confirm_replace?",
      "setup.toml:13:10: files[2].source: the file",
      "setup.toml:18:14: icons[1].icon_index: expected an integer",
      "unknown section [[file]]; did you mean [[files]]?",
      "unknown section [outputs]; did you mean [output]?",
      "setup.toml:10:13: files[1].dest_path: \"x\" is relative",
  };
  for (const auto& text : expected) EXPECT_TRUE(AnyHas(problems, text)) << text << "\ngot:\n" << Lines(problems);
  // Together with the loop this shows that nothing else is reported: the [[file]] section gives
  // one problem, not another for the source key inside it, and the missing default_app_dir, being
  // a warning, is not in the list.
  EXPECT_EQ(problems.size(), expected.size()) << Lines(problems);
}

// A missing key does not hide the "did you mean" of its typo, one wrong key does not hide the
// others of its entry, a wrong source does not hide its destination, and a key in the wrong table
// is sent to its own; every problem once, in the order of the file.
TEST_F(ManifestChecks, EveryMistakeOnceInTheOrderOfTheFile) {
  const auto problems = ProblemsOf(scratch, "[setup]\napp_tittle = \"App\"\n"
                                            "[[registry]]\nroot_key = \"HKXX\"\nsub_key = 'S'\nvalu_name = 'V'\n"
                                            "value_kind = \"dword\"\nvalue_data = \"x\"\n"
                                            "[[files]]\nsource = \"missing.txt\"\ndest_path = 'rel.txt'\ndisk_size = 5\n"
                                            "[output]\napp_title = \"A\"\n");
  const std::vector<std::string> expected = {
      "setup.toml:1:1: setup: app_title is missing",
      "setup.toml:2:1: setup.app_tittle: unknown key; did you mean app_title?",
      "setup.toml:4:12: registry[1].root_key: expected one of HKCR, HKCU, HKLM",
      "setup.toml:6:1: registry[1].valu_name: unknown key; did you mean value_name?",
      "setup.toml:8:14: registry[1].value_data: expected a 32-bit number",
      "setup.toml:10:10: files[1].source: the file ",
      "setup.toml:11:13: files[1].dest_path: \"rel.txt\" is relative",
      "setup.toml:12:1: files[1].disk_size: unknown key here; it belongs in [output]",
      "setup.toml:14:1: output.app_title: unknown key here; it belongs in [setup]",
  };
  // The loop below indexes both lists together, so a different count has to end the test here.
  ASSERT_EQ(problems.size(), expected.size()) << Lines(problems);
  // A match at position 0 means that the message begins with the expected place, so this checks
  // order, line and column at once, where AnyHas would accept any order.
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(problems[i].find(expected[i]), 0u) << Lines(problems);
}

// A source stays in the folder of the manifest that names it, unless the author says otherwise;
// an empty one or the root of the file system is never taken.
TEST(ManifestSources, StayInTheManifestsFolderUnlessAllowed) {
  CompilerScratch scratch;
  scratch.Write("outside.txt", "o");
  scratch.Write("m/inside.txt", "i");
  // An absolute path, to show that a source is refused for where it leads and not only for a "..".
  // It is put into double-quoted TOML strings below, so it has to come with forward slashes.
  const std::string outside = (scratch.Root() / "outside.txt").string();
  const auto parse = [&](const std::string& entry, const ManifestDefines& defines = {}) {
    return ParseManifest("[setup]\napp_title = \"A\"\n[[files]]\ndest_dir = '{app}'\n" + entry, "setup.toml",
                         scratch.Root() / "m", defines);
  };
  const struct {
    std::string entry;
    ManifestDefines defines;
    std::string message;
  } refused[] = {
      {"source = \"\"\n", {}, "setup.toml:5:10: files[1].source: is empty"},
      {"source = \"${payload}\"\n", {{"payload", ""}}, "files[1].source: is empty"},
      {"source = \"${payload}/**\"\n", {{"payload", ""}}, "\"/**\" starts at the root of the file system"},
      {"source = \"/\"\nallow = [\"outside_source\"]\n", {}, "\"/\" starts at the root of the file system"},
      {"source = \"../../../../../../../../*\"\nallow = [\"outside_source\"]\n", {}, "starts at the root"},
      {"source = \"../outside.txt\"\n", {}, "\"../outside.txt\" lies outside " + (scratch.Root() / "m").string()},
      {"source = \"" + outside + "\"\n", {}, "lies outside"},
      {"source = \"inside.txt/../../*.txt\"\n", {}, "lies outside"},
  };
  for (const auto& c : refused) {
    try {
      parse(c.entry, c.defines);
      ADD_FAILURE() << "accepted: " << c.entry;
    } catch (const ManifestError& error) {
      // The search is in what(), so the expected text may stand anywhere in the report.
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << c.message << "\ngot: " << error.what();
    }
  }
  // With the allowance the same source that was refused above is taken. at(0) throws if no file
  // was found, which fails the test instead of reading past the end.
  EXPECT_EQ(parse("source = \"../outside.txt\"\nallow = [\"outside_source\"]\n").Files.at(0).Source.filename(), "outside.txt");
  EXPECT_EQ(ParseManifest("[setup]\napp_title = \"A\"\nallow = [\"outside_source\"]\n[[files]]\ndest_dir = '{app}'\n"
                          "source = \"" + outside + "\"\n", "setup.toml", scratch.Root() / "m").Files.size(), 1u);
  // What counts is where the path ends: ../m/./inside.txt leads back to m/inside.txt, so it needs
  // no allowance.
  EXPECT_EQ(parse("source = \"../m/./inside.txt\"\n").Files.size(), 1u);  // out and back in
}

// A character outside code page 1252 is shown where it stands: in the manifest, or in a text file.
TEST_F(ManifestChecks, CharactersOutsideCodePage1252AreShownWhereTheyStand) {
  scratch.Write("license.txt", "Lizenz\nZeile mit \xE2\x86\x92 Pfeil\n");
  scratch.Write("info.txt", "caf\xE9 in Latin-1\n");
  // The length 6 is needed because the text holds zero bytes: a byte order mark of 2 bytes and two
  // characters of 2 bytes each. Without it the string would end at the first zero, after 3 bytes.
  scratch.Write("wide.txt", std::string("\xFF\xFEL\0i\0", 6));
  struct Case {
    std::string body, message;
  } cases[] = {
      {"footer_text = \"Gr\xC3\xBC\xC3\x9F\xC3\xA9 \xCE\xA9mega\"\n",
       "setup.toml:3:22: setup.footer_text: holds the character \"\xCE\xA9\" (U+03A9)"},
      {"footer_text = '''\nline\n  \xE6\xBC\xA2'''\n", "setup.toml:5:3: setup.footer_text: holds the character"},
      {"footer_text = \"\\u6f22\"\n", "setup.toml:3:15: setup.footer_text: holds the character \"\xE6\xBC\xA2\" (U+6F22)"},
      {"license_file = \"license.txt\"\n", "setup.license_file: license.txt:2:11: the character \"\xE2\x86\x92\" (U+2192)"},
      {"info_before_file = \"info.txt\"\n", "setup.info_before_file: info.txt:1:4: the byte 0xE9, which is not UTF-8"},
      {"info_after_file = \"wide.txt\"\n", "setup.info_after_file: wide.txt is UTF-16 text; save it as UTF-8"},
  };
  for (const auto& c : cases) {
    const auto problems = ProblemsOf(scratch, Head + c.body);
    EXPECT_TRUE(AnyHas(problems, c.message)) << "expected: " << c.message << "\ngot:\n" << Lines(problems);
  }
}

TEST_F(ManifestChecks, ManifestEncodings) {
  // A UTF-8 byte order mark is skipped; left in the text, it would stand before [setup] and spoil
  // the first header.
  const Manifest m = scratch.Parse("\xEF\xBB\xBF" + Head);
  EXPECT_EQ(m.Header.AppTitle.Text(), "App");
  std::string wide = "\xFF\xFE";
  // The braces matter: they make a string of two characters, the letter and a zero byte, while
  // parentheses would mean that many zero bytes. This gives valid UTF-16, low byte first, only
  // because Head is plain ASCII.
  for (const char c : Head) wide += std::string{c, '\0'};
  // The second text lacks the two bytes of the mark, so UTF-16 has to be recognized by its content
  // as well.
  for (const auto& text : {wide, wide.substr(2)}) {
    const auto problems = ProblemsOf(scratch, text);
    EXPECT_TRUE(AnyHas(problems, "setup.toml: UTF-16 text; save it as UTF-8")) << Lines(problems);
  }
}

TEST(PathRules, ConstantsAsTheEngineScansThem) {
  // Besides the named constants, {%PATH} for an environment variable, {\} and {} are accepted, and
  // "{{" is a plain brace, so the x after it is not looked up.
  EXPECT_TRUE(UnknownConstants("{app}\\{sys}{%PATH}{\\}{}{{x}").empty());
  EXPECT_TRUE(UnknownConstants("{commonstartup}\\{fonts}{sendto}{groupname}").empty());
  // A brace that is never closed starts no constant and is left as text.
  EXPECT_TRUE(UnknownConstants("lone { brace").empty());
  // {app} is known and the other two are not: names are compared with their case, so {Sys} is not
  // {sys}.
  EXPECT_EQ(UnknownConstants("{x}\\{app}\\{Sys}").size(), 2u);
  EXPECT_TRUE(IsRootedPath("{app}\\x"));
  // The variable's value is unknown when the setup is compiled, so a leading {%...} is taken as
  // rooted on trust.
  EXPECT_TRUE(IsRootedPath("{%WINDIR}\\x"));
  EXPECT_TRUE(IsRootedPath("\\\\srv\\x"));
  // "C:x" depends on the current folder of the drive and "\x" on the current drive, so neither
  // names one fixed place. {nope} is no constant, and "{{app}" is only text that looks like one.
  for (const char* relative : {"x", "C:x", "\\x", "{\\}x", "{nope}\\x", "{{app}\\x"}) EXPECT_FALSE(IsRootedPath(relative)) << relative;
  // Case folding follows code page 1252, not just ASCII: C4 becomes E4 and DE becomes FE, each 20
  // hex higher, but 8A becomes 9A, only 10 hex higher. D7 is the multiplication sign, which has no
  // lower case although it lies among the capitals, so it must stay as it is.
  EXPECT_EQ(FoldCase("\xC4Z\xDE\xD7\x8A"), "\xE4z\xFE\xD7\x9A");
}

}  // namespace
