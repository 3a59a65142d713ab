// What the command line prints: the progress, throttled, with percent and time left; and JSON
// text that stays valid whatever bytes a message or a path holds.
#include <gtest/gtest.h>

#include <algorithm>

#include "compiler/json_report.h"
#include "compiler/progress_text.h"

namespace {

std::vector<std::string> Shown(bool terminal, double step, double until) {
  std::vector<std::string> writes;
  ProgressPrinter printer(terminal, [&](const std::string& text) { writes.push_back(text); });
  BuildProgress progress;
  progress.BytesTotal = 100'000'000;
  for (double t = step; t <= until; t += step) {
    progress.BytesRead = static_cast<uint64_t>(t * 1e6);
    printer.Update(progress, t);
  }
  printer.Finish();
  return writes;
}

}  // namespace

TEST(Progress, RedrawsAFewTimesASecondOnATerminalAndWritesALineNowAndThenElsewhere) {
  // A build reporting every millisecond for three seconds.
  const auto terminal = Shown(true, 0.001, 3.0);
  EXPECT_GE(terminal.size(), 10u);
  EXPECT_LE(terminal.size(), 17u);  // 15 redraws and the closing line break
  EXPECT_EQ(terminal.front().front(), '\r');
  EXPECT_EQ(terminal.back(), "\n");

  const auto log = Shown(false, 0.001, 35.0);
  ASSERT_EQ(log.size(), 3u);  // at 10, 20 and 30 s
  for (const auto& line : log) {
    EXPECT_EQ(line.find('\r'), std::string::npos);
    EXPECT_EQ(line.back(), '\n');
  }
  EXPECT_TRUE(Shown(true, 0.01, 0.1).empty()) << "a build that ends at once shows no progress";
}

TEST(Progress, SaysThePercentageAndTheTimeLeft) {
  BuildProgress progress;
  progress.BytesTotal = 200'000'000;
  progress.BytesRead = 50'000'000;
  progress.FilesWritten = 3;
  progress.FileCount = 40;
  const std::string text = ProgressText(progress, 10);
  EXPECT_NE(text.find("25%"), std::string::npos) << text;
  EXPECT_NE(text.find("3/40 files"), std::string::npos) << text;
  EXPECT_NE(text.find("30 s left"), std::string::npos) << text;
  EXPECT_NE(ProgressText(progress, 600).find("30 min left"), std::string::npos);
  EXPECT_EQ(ProgressText(progress, 0.5).find("left"), std::string::npos) << "too early to tell";
}

TEST(Json, QuotesAnyBytesAsValidJson) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain", "\"plain\""},
      {"a \"b\" c:\\d", "\"a \\\"b\\\" c:\\\\d\""},
      {"line\nnext\t\x01", "\"line\\u000anext\\u0009\\u0001\""},
      {"M\xC3\xBCller \xE2\x82\xAC", "\"M\xC3\xBCller \xE2\x82\xAC\""},  // UTF-8 stays
      {"M\xFCller", "\"M\\ufffdller\""},                                  // a code page byte does not
      {"cut \xE2\x82", "\"cut \\ufffd\\ufffd\""},
  };
  for (const auto& c : cases) EXPECT_EQ(JsonQuoted(c.in), c.out) << c.in;
}
