/*
 * Turns a size written in a manifest into bytes. The text is lowercased and stripped of spaces,
 * compared with the floppy labels, and only then split into number and unit.
 */
#include "compiler/disk_size.h"

#include <cctype>
#include <cmath>
#include <string>

#include "compiler/manifest_values.h"

namespace {

struct Floppy {
  std::string_view Label;
  uint64_t Bytes;  // free on the freshly formatted disk
};
constexpr Floppy Floppies[] = {
    {"360kb", 362'496}, {"720kb", 730'112}, {"1.2mb", 1'213'952}, {"1.44mb", 1'457'664}, {"2.88mb", 2'915'328},
};

struct Unit {
  std::string_view Name;
  uint64_t Bytes;
};
// "b" must stay last: "650mb" ends with it too, and would leave "650m" as its number.
constexpr Unit Units[] = {{"gb", 1ull << 30}, {"mb", 1ull << 20}, {"kb", 1ull << 10}, {"b", 1}};

}  // namespace

uint64_t ParseDiskSize(std::string_view text) {
  std::string lower;
  for (char c : text)
    if (c != ' ') lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The labels go first because they also read as number and unit: "1.44mb" would otherwise give
  // 1,509,949 instead of 1,457,664.
  for (const auto& floppy : Floppies)
    if (lower == floppy.Label) return floppy.Bytes;
  const auto problem = [&] {
    return ValueProblem("\"" + std::string(text) + "\" is no size; write bytes as a number, or a number with B, KB, "
                        "MB or GB such as \"650MB\", or a floppy such as \"1.44MB\"");
  };
  for (const auto& unit : Units) {
    if (!lower.ends_with(unit.Name)) continue;
    const std::string number = lower.substr(0, lower.size() - unit.Name.size());
    if (number.empty() || number.find_first_not_of("0123456789.") != std::string::npos || number.front() == '.' ||
        number.back() == '.' || number.find('.') != number.rfind('.'))
      throw problem();
    const double bytes = std::stod(number) * static_cast<double>(unit.Bytes);
    // The bound keeps the double within what uint64_t can hold, since converting a larger one is
    // undefined.
    if (bytes >= 9.0e18) throw problem();
    return static_cast<uint64_t>(std::floor(bytes));
  }
  throw problem();
}
