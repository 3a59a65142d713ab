// Command-line parsing over a given text. Portable: the Windows part (params.h) only fetches
// the process's command line and module name.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Longest parameter NextParam collects. Characters beyond it in a quoted run are dropped; in an
// unquoted run they start the next parameter.
constexpr size_t MaxParamLength = 4096;

// The command line without the program name and the blanks after it. The program name ends at
// a blank (only character 32) outside double quotes.
std::string CommandLineTailOf(const std::string& commandLine);

// Takes one parameter off text starting at pos and advances pos behind it. Characters 1..32
// separate parameters; double quotes group blanks into a parameter and are removed; an empty
// quoted pair between parameters is skipped. Returns an empty text when no parameter is left.
std::string NextParam(const std::string& text, size_t& pos);

// Every parameter of a tail, in order: NextParam until it yields an empty parameter, in one pass
// over the text (a command line may hold thousands of parameters).
std::vector<std::string> SplitParams(const std::string& tail);

// Number of parameters in a tail.
int CountParamsIn(const std::string& tail);
// The index-th parameter (1-based) of a tail; empty when there is none.
std::string ParamOf(const std::string& tail, int index);
