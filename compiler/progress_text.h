// The build's progress as the command line shows it: on a terminal one line redrawn a few times a
// second, elsewhere (a log, a CI job) a new line now and then, so that a long build is seen to
// move without flooding the log.
#pragma once

#include <functional>
#include <string>

#include "compiler/build.h"

// "25% of 200.0 MB, 3/40 files, 5.0 MB/s, 30 s left": the time left once a second has passed.
std::string ProgressText(const BuildProgress& progress, double elapsedSeconds);

class ProgressPrinter {
public:
  static constexpr double TerminalInterval = 0.2, LogInterval = 10;

  ProgressPrinter(bool terminal, std::function<void(const std::string&)> write)
      : terminal_(terminal), write_(std::move(write)) {}
  // Shows the progress when the last showing is long enough ago.
  void Update(const BuildProgress& progress, double elapsedSeconds);
  // Ends a redrawn line, so that what follows starts on a line of its own.
  void Finish();

private:
  bool terminal_;
  std::function<void(const std::string&)> write_;
  double shownAt_ = 0;
  bool shown_ = false;
};
