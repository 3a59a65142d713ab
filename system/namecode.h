// Five-character codes for temporary names. Portable.
#pragma once

#include <cstdint>
#include <string>

#include "common/callback.h"

// Low 25 bits of n as five characters of "0123456789ABCDEFGHIJKLMNOPQRSTUV", most significant first.
std::string NameCode(uint32_t n);

// Number of distinct codes (2^25).
constexpr uint32_t NameCodeCount = 1u << 25;

// The search of MakeUniqueName with the existence test supplied: tries directory (with
// backslash) + "ob-" + NameCode(i) + extension for i = start + 1, start + 2, ... wrapping round,
// until taken() is false. Raises Exception when all codes but start are taken.
std::string FindFreeName(const std::string& directory, const std::string& extension, uint32_t start,
                         const Callback<bool(const std::string&)>& taken);
