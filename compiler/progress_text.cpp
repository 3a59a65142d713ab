/*
 * Formats the state of a build as one line of text and limits how often it is shown. Elapsed times
 * come from the caller; no clock is read here.
 */
#include "compiler/progress_text.h"

#include <cstdio>

namespace {

std::string Printed(const char* format, double a, double b = 0) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, a, b);
  return buffer;
}

// 89 seconds print as "89 s", 120 as "2 min" and 5400 as "1.5 h".
std::string TimeText(double seconds) {
  if (seconds < 90) return Printed("%.0f s", seconds);
  if (seconds < 5400) return Printed("%.0f min", seconds / 60);
  return Printed("%.1f h", seconds / 3600);
}

}  // namespace

std::string ProgressText(const BuildProgress& p, double elapsed) {
  const double read = static_cast<double>(p.BytesRead), total = static_cast<double>(p.BytesTotal);
  // A build with nothing to read counts as complete, which also avoids dividing by zero.
  const double share = total > 0 ? read / total : 1;
  std::string text = Printed("%.0f%% of %.1f MB, ", share * 100, total / 1e6) + std::to_string(p.FilesWritten) + "/" +
                     std::to_string(p.FileCount) + " files";
  if (elapsed > 0) text += Printed(", %.1f MB/s", read / 1e6 / elapsed);
  // Assumes the average speed so far: 50 of 200 MB after 10 s leaves 10 * 150 / 50 = 30 s.
  if (elapsed >= 1 && read > 0 && read < total) text += ", " + TimeText(elapsed * (total - read) / read) + " left";
  return text;
}

void ProgressPrinter::Update(const BuildProgress& progress, double elapsed) {
  const double interval = terminal_ ? TerminalInterval : LogInterval;
  // shownAt_ starts at 0, so a build shorter than one interval shows nothing.
  if (elapsed - shownAt_ < interval) return;
  shownAt_ = elapsed;
  shown_ = true;
  // Trailing blanks clear what a longer previous line left on the terminal.
  write_(terminal_ ? "\r" + ProgressText(progress, elapsed) + "      " : ProgressText(progress, elapsed) + "\n");
}

void ProgressPrinter::Finish() {
  if (terminal_ && shown_) write_("\n");
  // A second call then writes no further line break.
  shown_ = false;
}
