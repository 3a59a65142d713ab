// The run's log, asked for with "/LOG=": one line per event with the local time, written to the
// file at once, so that a run that ends abruptly still leaves everything up to its end. Texts are
// written as they are, in the user's ANSI code page. Windows.
#pragma once

#include <string>
#include <string_view>

// Creates (or empties) the log file; raises EInOutError naming it when it cannot.
void OpenRunLog(const std::string& file);
bool RunLogOpen();
// One event; line breaks in text continue on indented lines. Nothing when no log is open; a
// failure to write is not reported (the log must not end the run).
void RunLog(std::string_view text);
void CloseRunLog();
