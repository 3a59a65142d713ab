/*
 * Finds the known name closest to a mistyped one by comparing lower-case forms and keeping the
 * smallest edit distance within a limit that grows with the name's length. The result is a phrase
 * to append to a message, with the known name in its own spelling.
 */
#include "compiler/suggest.h"

#include <algorithm>
#include <cctype>

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// Levenshtein distance, with the swap of two neighbours counting as one edit.
size_t EditDistance(std::string_view a, std::string_view b) {
  // d[i][j] is the distance between the first i characters of a and the first j of b.
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i)
    for (size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

}  // namespace

std::string DidYouMean(std::string_view name, const std::vector<std::string>& known) {
  const std::string lower = Lower(name);
  const size_t limit = std::max<size_t>(1, name.size() / 3);
  const std::string* best = nullptr;
  // Starting one above the limit lets the strict comparison enforce it; on a tie the earlier
  // candidate stays.
  size_t bestDistance = limit + 1;
  for (const auto& candidate : known) {
    const size_t distance = Lower(candidate) == lower ? 0 : EditDistance(lower, Lower(candidate));
    if (distance < bestDistance) best = &candidate, bestDistance = distance;
  }
  return best ? "; did you mean " + *best + "?" : "";
}
