// Paths that the system hands out in wide characters, made fit for the code-page (A) functions
// through which the engine works. A name that the code page cannot hold is replaced by the
// system's short (8.3) name of the path, which consists of code-page characters only.
#pragma once

#include <string>

// The messages for a path that cannot be used: one that is too long for the system's file
// functions, and one that holds characters outside the code page and has no short name. path is
// shown as the code page can show it.
std::string PathTooLongText(const std::string& path);
std::string NoShortNameText(const std::string& path);

#if defined(_WIN32)
// The path in the code page: as it is when every character fits, else with the short name of
// its longest existing part (the rest must fit). Raises Exception (NoShortNameText) when there is
// no such name.
std::string CodePagePath(const std::wstring& path);
// The same without the error: false when there is no such name.
bool TryCodePagePath(const std::wstring& path, std::string& result);
// The text in the code page; false when a character does not survive the way there and back (a
// best-fit replacement such as "O" for "Ω" would name another file).
bool TryCodePageText(const std::wstring& text, std::string& result);
// A code-page path in wide characters, for the W functions.
std::wstring WidePath(const std::string& path);
// The wide path in the code page, each character that it cannot hold shown as "?".
std::string ShownPath(const std::wstring& path);
#endif
