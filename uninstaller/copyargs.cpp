/*
 * Writes and reads the switches that the original hands to its copy. CopyCommandLineTail and
 * ParseCopyArguments are two ends of one format and share the switch names, so a change to one
 * needs the other.
 */
#include "uninstaller/copyargs.h"

#include "common/cmdline.h"
#include "controls/dirlistlogic.h"

namespace {

constexpr char OriginalSwitch[] = "/ORIGINAL=";
constexpr char ProcessIdSwitch[] = "/PID=";
constexpr char ResultSwitch[] = "/RESULT=";

// The value after a switch given in any letter case; nothing when param is another switch.
std::optional<std::string> SwitchValue(const std::string& param, const std::string& name) {
  // Only param is converted, so name must be in upper case: "/pid=12" matches "/PID=" and gives
  // "12". A param shorter than the name simply fails to match.
  if (UpperText(param.substr(0, name.size())) != name) return std::nullopt;
  return param.substr(name.size());
}

std::optional<uint64_t> ParseDecimal(const std::string& text, uint64_t max) {
  // Nineteen digits stay below 2^64, so the loop cannot overflow before the comparison with max.
  if (text.empty() || text.size() > 19) return std::nullopt;
  uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (value > max) return std::nullopt;
  return value;
}

}  // namespace

std::string CopyCommandLineTail(const CopyArguments& arguments) {
  return std::string(OriginalSwitch) + "\"" + arguments.Original + "\" " + ProcessIdSwitch +
         std::to_string(arguments.ProcessId) + " " + ResultSwitch + std::to_string(arguments.ResultPipe);
}

bool IsCopySwitch(const std::string& param) {
  return SwitchValue(param, OriginalSwitch) || SwitchValue(param, ProcessIdSwitch) || SwitchValue(param, ResultSwitch);
}

std::optional<CopyArguments> ParseCopyArguments(const std::string& tail) {
  std::optional<std::string> original;
  std::optional<uint64_t> processId, resultPipe;
  size_t pos = 0;
  // Of a repeated switch the last one counts, even if its number is invalid and so discards a good
  // earlier one.
  for (std::string param = NextParam(tail, pos); !param.empty(); param = NextParam(tail, pos)) {
    if (const auto value = SwitchValue(param, OriginalSwitch))
      original = *value;
    else if (const auto id = SwitchValue(param, ProcessIdSwitch))
      processId = ParseDecimal(*id, UINT32_MAX);
    else if (const auto pipe = SwitchValue(param, ResultSwitch))
      resultPipe = ParseDecimal(*pipe, UINT64_MAX / 10);
  }
  if (!original || original->empty() || !processId || !resultPipe) return std::nullopt;
  return CopyArguments{*original, static_cast<uint32_t>(*processId), *resultPipe};
}
