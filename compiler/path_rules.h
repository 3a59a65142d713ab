// Rules for the paths of a setup's entries as the engine will expand and use them on Windows:
// which constants exist, which names Windows can hold, which paths are fixed or relative.
// Each returns the problem as a short text, or nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Every "{name}" that the engine would leave as literal text because it is no constant (a
// class id such as {8BC3F05E-D86B-11D0-A075-00C04FB68820} is meant literally and not reported),
// each with a hint: "{APP}: no such constant; did you mean {app}?".
std::vector<std::string> UnknownConstants(std::string_view text);

// A path that starts at a known place: a constant naming a folder, a drive ("C:\") or a
// network share ("\\server"). Anything else is taken relative to whatever folder is current.
bool IsRootedPath(std::string_view path);

// A path that starts at a drive or share, fixed on the author's machine instead of a constant.
bool IsFixedPath(std::string_view path);

// The path with a constant in place of a well-known folder of this machine it starts with:
// "C:\Programme\Acme" -> "{pf}\Acme", "C:\Windows\System32\x.dll" -> "{sys}\x.dll".
std::optional<std::string> ConstantPathFor(std::string_view fixedPath);

// Why Windows cannot create this path: a name with a character such as ':' or '?', a device
// name such as CON, a name ending in a dot or space, or a path longer than MAX_PATH.
std::optional<std::string> WindowsNameProblem(std::string_view path);

// A name of the path that is empty (two backslashes together, one at the end) or "." or "..":
// the installer would write somewhere else than the path seems to say, or nowhere.
std::optional<std::string> SegmentProblem(std::string_view path);

// Why a path holds a control character, when it does: most likely a TOML escape ("\b" in
// "{app}\bin" written in double quotes), so the answer points to single-quoted strings.
std::optional<std::string> ControlCharacterProblem(std::string_view path);

// Whether a delete path names a whole shared folder ({win}, {sys}, {pf}, a drive, ...), all of
// its files, or every file of a kind in it ("{win}\*.ini"), which no setup owns.
bool NamesSharedFolder(std::string_view deletePath);

// For a setup that runs with the user's own rights: the folder a path starts in ({pf}, {cf},
// {win}, {sys}, {fonts}, or a fixed path naming one of the first four) when only an administrator
// may write there, or an all-users shell folder, which such a setup takes as the user's own.
struct AdminFolder {
  std::string Constant;  // "{pf}"
  std::string Instead;   // what to write in its place ("{userpf}"); empty: nothing serves
  bool UsersOwn = false; // an all-users shell folder: the setup gets the user's own folder there
};
std::optional<AdminFolder> AdminOnlyFolder(std::string_view path);

// The text in lower case as Windows compares names (code page 1252 letters included).
std::string FoldCase(std::string_view text);
