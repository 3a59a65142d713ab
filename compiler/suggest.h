// "Did you mean" for a mistyped name: the closest of the known names, when it is close enough.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// "; did you mean NAME?" for the known name nearest to name (edit distance at most a third of its
// length, at least 1; letter case alone counts as near), or "" when none is near.
std::string DidYouMean(std::string_view name, const std::vector<std::string>& known);
