// The process's own command line (Windows).
#pragma once

#include <string>

// The process's command line without the program name.
std::string CommandLineTail();
// Number of parameters in CommandLineTail.
int CountParams();
// Index 0: full path of the program's own file; n >= 1: the n-th parameter; otherwise empty.
std::string ParamByIndex(int index);
