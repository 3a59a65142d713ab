/*
 * Checks the helpers that inspect and select source files: reading the version of a Windows
 * program, matching and expanding source patterns, and converting between UTF-8 and code page
 * 1252. Version tests go through a read callback, so a program can be cut or altered in memory.
 * Matching is tested on plain strings first, then expansion on real folder trees that each test
 * builds for itself. Patterns are written with '/', while the relative paths that come back use
 * '\\'.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "compiler/cp1252.h"
#include "compiler/pe_version.h"
#include "compiler/source_glob.h"
#include "tests/native/compiler_test_support.h"

namespace {

// Built from the source folder's path, so the tests do not depend on the directory they are
// started in.
const std::string ExampleProgram = std::string(OB_SOURCE_DIR) + "/examples/demo/app/hello.exe";
const std::string Example64 = std::string(OB_SOURCE_DIR) + "/compiler/testdata/hello64.exe";

std::optional<FileVersion> VersionOfBytes(const std::string& bytes) {
  return ReadPeVersion(
      [&](uint64_t offset, void* buffer, uint32_t size) {
        // Comparing in two steps avoids wrapping. With 10 bytes, offset 8 and size 4 fail as 4 >
        // 2; offset 12 must be caught first, since 10 - 12 would wrap to a huge unsigned number
        // and let the copy run past the end.
        if (offset > bytes.size() || size > bytes.size() - offset) return false;
        std::memcpy(buffer, bytes.data() + offset, size);
        return true;
      },
      bytes.size());
}

TEST(PeVersion, ReadsTheFixedFileVersionOf32And64BitPrograms) {
  for (const auto& path : {ExampleProgram, Example64}) {
    const auto version = ReadPeVersionOfFile(path);
    ASSERT_TRUE(version) << path;
    // Each half packs two 16-bit numbers, the higher one first: 0x00010002 is 1.2 and 0x0000000F
    // is 0.15.
    EXPECT_EQ(version->VersionMS, 0x00010002u) << path;  // 1.2.0.15, as in hello.rc
    EXPECT_EQ(version->VersionLS, 0x0000000Fu) << path;
  }
}

TEST(PeVersion, NothingForOtherFilesAndDamagedPrograms) {
  EXPECT_FALSE(VersionOfBytes("plain text, no program"));
  EXPECT_FALSE(VersionOfBytes(""));
  const std::string program = CompilerScratch::Read(ExampleProgram);
  // The fixed version block starts with 0xFEEF04BD, stored low byte first. Its offset divides the
  // cuts below into those that cannot hold a version and those that may.
  const size_t signature = program.find(std::string("\xBD\x04\xEF\xFE", 4));
  ASSERT_NE(signature, std::string::npos);
  // Cut anywhere, the program yields the right version or none, and the reader stays inside.
  for (size_t size = 0; size < program.size(); size += 7) {
    const auto version = VersionOfBytes(program.substr(0, size));
    // A cut at or before this offset holds no byte of the signature, so no version may be
    // reported. Beyond it both answers are allowed, but a reported version must be the right one.
    if (size <= signature) {
      EXPECT_FALSE(version) << size;
    } else if (version) {
      EXPECT_EQ(version->VersionLS, 15u) << size;
    }
  }
  // The version block's signature is checked.
  std::string damaged = program;
  // The rest of the program stays whole, so the signature alone decides the result.
  damaged[signature] = 0;
  EXPECT_FALSE(VersionOfBytes(damaged));
}

TEST(SourcePatterns, WildcardsMatchLikeAShell) {
  struct Case {
    const char *pattern, *name;
    bool match;
  } cases[] = {
      {"*.dll", "a.dll", true},   {"*.dll", "a.dlls", false}, {"a?c", "abc", true},   {"a?c", "ac", false},
      {"*", "", true},            {"*x*y", "axbxy", true},    {"*x*y", "axbx", false}, {"abc", "ABC", false},
      // Classes: a set, a range, a negation, ']' first as a member, and '[' without ']' as itself.
      {"v[12].dll", "v2.dll", true},   {"v[12].dll", "v3.dll", false}, {"[a-c]*", "beta", true},
      {"[a-c]*", "delta", false},      {"[!a-c]*", "delta", true},     {"[!a-c]*", "alpha", false},
      {"[]x]", "]", true},             {"a[1", "a[1", true},           {"a[1", "a1", false},
      {"*[0-9]", "log7", true},        {"*[0-9]", "log", false},       {"[[]1]", "[1]", true},
  };
  // In "*x*y" against "axbxy" the stars must leave the final y to the pattern's last character.
  // "[[]1]" is a class holding just '[' followed by the plain text "1]", hence the match with
  // "[1]".
  for (const auto& c : cases) EXPECT_EQ(MatchWildcard(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(SourcePatterns, ExcludesMatchANameAnywhereOrAPathFromTheTop) {
  struct Case {
    const char *pattern, *relative;
    bool match;
  } cases[] = {
      {"*.pdb", "a.pdb", true},          {"*.pdb", "sub\\deep\\a.pdb", true}, {"*.pdb", "a.pdb.txt", false},
      {"docs/**", "docs\\a.txt", true}, {"docs/**", "docs\\x\\y.txt", true}, {"docs/**", "a\\docs\\b.txt", false},
      {"**/test/*", "a\\test\\b", true}, {"**/test/*", "test\\b", true},  {"**/test/*", "test\\b\\c", false},
      {"sub/*.txt", "sub\\a.txt", true}, {"sub/*.txt", "a.txt", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchExclude(c.pattern, c.relative), c.match) << c.pattern << " " << c.relative;
}

// Dot names only for a component that starts with '.'; "**" enters neither dot folders nor links
// to folders (which can loop), but takes links to files; a broken link is an error, not a gap.
TEST(SourcePatterns, DotNamesLinksAndTheBuildsWorkingFolders) {
  CompilerScratch scratch;
  for (const char* name : {"p/a.txt", "p/.env", "p/.cfg/c.txt", "p/sub/.hidden", "p/.ombrel-build-77/spool-0",
                           "target/t.txt"})
    scratch.Write(name, "1");
  const auto root = scratch.Root();
  // Points back at its own ancestor: a "**" that followed it would descend without end.
  std::filesystem::create_directory_symlink(root / "p", root / "p/sub/loop");
  std::filesystem::create_directory_symlink(root / "target", root / "p/linked");
  std::filesystem::create_symlink(root / "target/t.txt", root / "p/file-link.txt");
  const auto relatives = [&](const char* pattern) {
    std::vector<std::string> out;
    for (const auto& match : ExpandSourcePattern(root, pattern)) out.push_back(match.Relative);
    return out;
  };
  // sub contributes nothing, as it holds just a dot file and the loop.
  EXPECT_EQ(relatives("p/**"), (std::vector<std::string>{"a.txt", "file-link.txt"}));
  // The folder .cfg fits ".*" too, but matches are files, and "**" does not enter it to look for
  // more.
  EXPECT_EQ(relatives("p/**/.*"), (std::vector<std::string>{".env", "sub\\.hidden"}));
  // A dot folder spelled out in the pattern is entered. It belongs to the fixed part, so the
  // result is relative to .cfg.
  EXPECT_EQ(relatives("p/.cfg/*"), (std::vector<std::string>{"c.txt"}));
  EXPECT_EQ(relatives("p/*/t.txt"), (std::vector<std::string>{"linked\\t.txt"}));  // a wildcard follows a link
  EXPECT_TRUE(relatives("p/.o*/*").empty());  // never a build's working folder

  std::filesystem::create_symlink(root / "gone.txt", root / "p/broken.txt");
  EXPECT_THROW(ExpandSourcePattern(root, "p/*.txt"), SourcePatternError);
  EXPECT_THROW(ExpandSourcePattern(root, "p/**"), SourcePatternError);
}

TEST(SourcePatterns, ExpandSortedBelowTheFixedPartSkippingHiddenNames) {
  CompilerScratch scratch;
  for (const char* name : {"p/b.txt", "p/a.txt", "p/.hidden.txt", "p/x/c.txt", "p/x/y/d.txt", "p/.git/e.txt", "p/z.bin"})
    scratch.Write(name, "1");
  const auto relatives = [&](const char* pattern) {
    std::vector<std::string> out;
    for (const auto& match : ExpandSourcePattern(scratch.Root(), pattern)) {
      EXPECT_TRUE(std::filesystem::is_regular_file(match.Path));
      out.push_back(match.Relative);
    }
    return out;
  };
  EXPECT_EQ(relatives("p/*.txt"), (std::vector<std::string>{"a.txt", "b.txt"}));
  // "**" covers the top folder as well as deeper ones, whereas the single '*' in the next pattern
  // stands for exactly one level.
  EXPECT_EQ(relatives("p/**/*.txt"), (std::vector<std::string>{"a.txt", "b.txt", "x\\c.txt", "x\\y\\d.txt"}));
  EXPECT_EQ(relatives("p/*/c.txt"), (std::vector<std::string>{"x\\c.txt"}));
  EXPECT_EQ(relatives("p/**"), (std::vector<std::string>{"a.txt", "b.txt", "x\\c.txt", "x\\y\\d.txt", "z.bin"}));
  // A fixed part that does not exist gives an empty result, not an exception.
  EXPECT_TRUE(relatives("q/*").empty());
}

TEST(Cp1252, ConvertsEveryDefinedByteBothWays) {
  for (int byte = 0; byte < 256; ++byte) {
    if (byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D) continue;  // undefined
    const std::string one(1, static_cast<char>(byte));
    // A failed conversion gives an empty optional, which never equals a string, so all 251 defined
    // bytes, zero included, must survive both directions.
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(one)), one) << byte;
  }
  EXPECT_EQ(Cp1252ToUtf8("\x80\xE4"), "\xE2\x82\xAC\xC3\xA4");  // euro sign, a umlaut
  EXPECT_FALSE(Utf8ToCp1252("\xE6\xBC\xA2"));                    // a CJK character
  EXPECT_FALSE(Utf8ToCp1252("\xC3"));                            // cut short
  EXPECT_FALSE(Utf8ToCp1252("\xC0\x80"));                        // overlong
  EXPECT_FALSE(Utf8ToCp1252("\xC2\x81"));                        // U+0081 has no byte in 1252
}

}  // namespace
