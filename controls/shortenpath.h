// The path shortening of TNewPathLabel, with the text measurement injected.
// Portable: no Windows header.
#pragma once

#include <string>

#include "common/callback.h"

// path, shortened with "...\" step by step until textWidth of it is at most maxWidth or nothing is
// left to drop: C:\aaa\bbb\ccc\file.exe, C:\...\bbb\ccc\file.exe, C:\...\ccc\file.exe,
// C:\...\file.exe, ...\file.exe, file.exe. The last form is returned even when it is too wide.
std::string ShortenPath(const std::string& path, const Callback<int(const std::string&)>& textWidth,
                        int maxWidth);
