// Forced into every file of the shipped programs: std::string's members are compiled once, in
// stringinstance_win.cpp, instead of once more in every file that uses them, each with its own
// copies specialised for its callers. The run-time library does the same for the standards before
// C++20, whose members it compiles in itself; for C++20 it leaves them to each file.
#pragma once

#include <string>

extern template class std::basic_string<char>;
