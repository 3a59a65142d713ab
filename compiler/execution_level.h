// The rights a Windows program asks for when it starts: the level attribute of the
// requestedExecutionLevel element in its application manifest ("requireAdministrator",
// "asInvoker", ...). ombrel gives the programs of a setup for the user alone the level that asks
// for no elevation, in the image itself, before anything signs it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

inline constexpr char AdministratorLevel[] = "requireAdministrator";
inline constexpr char InvokerLevel[] = "asInvoker";

// The level that the manifest's text asks for; nothing when it names none.
std::optional<std::string> ExecutionLevelOf(std::string_view manifest);

// The manifest with level in place of the one it names, at the same length (the room left over
// is blanks between the attributes, which XML allows); nothing when it names no level or the new
// one is longer.
std::optional<std::string> WithExecutionLevel(std::string_view manifest, std::string_view level);

// The level that the program image's manifest resource asks for; nothing when it has none.
std::optional<std::string> ProgramExecutionLevel(std::string_view image);

// Gives the program image's manifest level in place. Raises BuildError (naming what is wrong,
// not the file) when the image is no program, carries no manifest naming a level, or is signed
// and would need a change, which breaks the signature.
void SetProgramExecutionLevel(std::string& image, std::string_view level);
