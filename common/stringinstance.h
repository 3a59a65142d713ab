// Forced into every file of the shipped programs: std::string's members are compiled once, in
// stringinstance_win.cpp, instead of once more in every file that uses them, each with its own
// copies specialised for its callers. The run-time library does the same for the standards before
// C++20, whose members it compiles in itself; for C++20 it leaves them to each file.
#pragma once

#include <string>

extern template class std::basic_string<char>;
// The constructor from a C string is a member template, which the class's instantiation leaves
// out; named on its own, it too is compiled once.
extern template std::basic_string<char>::basic_string(const char*, const std::allocator<char>&);
