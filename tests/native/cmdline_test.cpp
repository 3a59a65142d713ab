#include "common/cmdline.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<std::string> AllParams(const std::string& tail) {
  std::vector<std::string> params;
  size_t pos = 0;
  for (std::string p = NextParam(tail, pos); !p.empty(); p = NextParam(tail, pos)) params.push_back(p);
  return params;
}

TEST(CommandLine, TailSkipsTheProgramName) {
  struct Case {
    const char* commandLine;
    const char* tail;
  };
  for (const Case& c : {
           Case{"setup.exe /SL x", "/SL x"},
           Case{"\"C:\\My Setup\\setup.exe\"   /DIR=x", "/DIR=x"},
           Case{"C:\\My\" \"Setup\\setup.exe /a", "/a"},  // quotes may sit inside the name
           Case{"setup.exe\t/a /b", "/b"},                  // a tab does not end the name
           Case{"setup.exe", ""},
           Case{"setup.exe   ", ""},
           Case{"\"unterminated name /a", ""},
       })
    EXPECT_EQ(CommandLineTailOf(c.commandLine), c.tail) << c.commandLine;
}

TEST(CommandLine, ParamsSplitAndJoinQuotedRuns) {
  struct Case {
    const char* tail;
    std::vector<std::string> params;
  };
  const Case cases[] = {
      {"/SL \"x y\" \"/DIR=C:\\Program Files\\App\"", {"/SL", "x y", "/DIR=C:\\Program Files\\App"}},
      {"/DIR=\"C:\\Program Files\\App\"", {"/DIR=C:\\Program Files\\App"}},
      {"a\"b c\"d", {"ab cd"}},
      {"/a \"\" /b", {"/a", "/b"}},          // an empty quoted pair does not end the list
      {"\"\"\"\" /a", {"/a"}},               // consecutive empty pairs
      {"\t/a\r\n/b\x01/c", {"/a", "/b", "/c"}},  // every code 1..32 separates
      {"a\"\"b", {"ab"}},                    // an empty pair inside a parameter joins
      {"\"open quote to the end", {"open quote to the end"}},
      {"", {}},
      {"   ", {}},
      {"\xE4\xF6\xFC \xDF", {"\xE4\xF6\xFC", "\xDF"}},  // code page bytes above 127 are ordinary
  };
  for (const Case& c : cases) EXPECT_EQ(AllParams(c.tail), c.params) << c.tail;
}

// SplitParams walks the text once; it must give exactly what taking one parameter after another
// with NextParam gives, on hand-picked tricky tails and on seeded random ones made of the
// characters that matter (quotes, separators, a 0 byte, code page bytes).
TEST(CommandLine, SplitGivesWhatNextParamGives) {
  std::vector<std::string> tails = {
      "\"\" \"\"\"\"", "\"", "\"\"\"", "a\"\"\"b c", "\"a\"\"b\" c", " \x01\x1F\x20x\x7F\xFF",
      std::string("a\0b c", 5), std::string(MaxParamLength * 2 + 3, 'z') + " y",
      "\"" + std::string(MaxParamLength + 5, 'q') + "\" r",
  };
  const char alphabet[] = {'a', '"', ' ', '\t', '\0', '\x01', '\xE9', '/', '=', '\\'};
  uint32_t seed = 12345;
  for (int i = 0; i < 2000; ++i) {
    std::string tail;
    for (int n = static_cast<int>(seed % 40); n > 0; --n) {
      seed = seed * 1103515245u + 12345u;
      tail += alphabet[(seed >> 16) % sizeof alphabet];
    }
    seed = seed * 1103515245u + 12345u;
    tails.push_back(tail);
  }
  for (const std::string& tail : tails) {
    const std::vector<std::string> split = SplitParams(tail);
    ASSERT_EQ(split, AllParams(tail)) << tail;
    EXPECT_EQ(CountParamsIn(tail), static_cast<int>(split.size()));
    for (size_t k = 0; k < split.size(); ++k) EXPECT_EQ(ParamOf(tail, static_cast<int>(k + 1)), split[k]);
  }
}

TEST(CommandLine, TenThousandParametersAreAllFound) {
  std::string tail;
  for (int i = 1; i <= 10000; ++i) tail += (i % 2 ? "/NORESTART " : "\"/DIR=C:\\x " + std::to_string(i) + "\" ");
  const std::vector<std::string> params = SplitParams(tail);
  ASSERT_EQ(params.size(), 10000u);
  EXPECT_EQ(params[0], "/NORESTART");
  EXPECT_EQ(params[9999], "/DIR=C:\\x 10000");
}

TEST(CommandLine, CountAndIndex) {
  const std::string tail = "/SL \"x y\" \"/DIR=C:\\Program Files\\App\"";
  EXPECT_EQ(CountParamsIn(tail), 3);
  EXPECT_EQ(ParamOf(tail, 1), "/SL");
  EXPECT_EQ(ParamOf(tail, 3), "/DIR=C:\\Program Files\\App");
  EXPECT_EQ(ParamOf(tail, 4), "");
  EXPECT_EQ(ParamOf(tail, 0), "");
  EXPECT_EQ(ParamOf(tail, -1), "");
}

TEST(CommandLine, UnquotedParameterIsSplitAtTheLimit) {
  const std::string tail = std::string(MaxParamLength, 'a') + "bc d";
  EXPECT_EQ(AllParams(tail), (std::vector<std::string>{std::string(MaxParamLength, 'a'), "bc", "d"}));
}

TEST(CommandLine, QuotedRunBeyondTheLimitIsCut) {
  // The excess of a quoted run is dropped; what follows the closing quote starts a new parameter.
  const std::string tail = "x\"" + std::string(MaxParamLength + 100, 'q') + "\"tail next";
  EXPECT_EQ(AllParams(tail),
            (std::vector<std::string>{"x" + std::string(MaxParamLength - 1, 'q'), "tail", "next"}));
}

TEST(CommandLine, QuotedRunExactlyAtTheLimitIsKept) {
  const std::string param(MaxParamLength, 'q');
  EXPECT_EQ(AllParams("\"" + param + "\" /b"), (std::vector<std::string>{param, "/b"}));
}

TEST(CommandLine, ZeroByteEndsTheText) {
  const std::string tail("/a \"b\0c\" /d", 11);
  EXPECT_EQ(AllParams(tail), (std::vector<std::string>{"/a", "b"}));
}

}  // namespace
