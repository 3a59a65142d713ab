/*
 * Produces Windows file times, counts of 100-ns ticks since 1601, from several sources.
 * ModificationTime yields Unix seconds and ticks, which LocalFileTime shifts to local wall-clock
 * time; WallClockFileTime takes date and time as given, and SourceDateEpochFileTime reads an
 * environment variable. All but ModificationTime end in ToFileTime.
 */
#include "compiler/file_time.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

constexpr uint64_t TicksPerSecond = 10'000'000;
constexpr int64_t SecondsFrom1601To1970 = 11'644'473'600;

uint64_t ToFileTime(int64_t unixSeconds, uint32_t ticks) {
  // Unix time 0 becomes 116,444,736,000,000,000. Moments before 1601 would wrap around in the
  // unsigned result.
  return static_cast<uint64_t>(unixSeconds + SecondsFrom1601To1970) * TicksPerSecond + ticks;
}

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day at the end; January and February belong
  // to the year before.
  y -= m <= 2;
  // Rounds down for negative years too: -1 falls in era -1, not 0.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01, y is 1969, era 4, yoe 369, doy 306 and doe 135,080; 584,388 + 135,080 -
  // 719,468 is 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Offset of local wall-clock time from UTC, in seconds, at the given moment.
int64_t LocalOffset(int64_t unixSeconds) {
  const auto t = static_cast<std::time_t>(unixSeconds);
  std::tm local{};
#if defined(_WIN32)
  localtime_s(&local, &t);
#else
  localtime_r(&t, &local);
#endif
  // The local date and time are counted as if they were UTC, so the difference is the offset: two
  // hours east of UTC, moment 0 reads 02:00 and gives 7200.
  const int64_t wall = DaysFromCivil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                                     static_cast<unsigned>(local.tm_mday)) * 86400 +
                       local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  return wall - unixSeconds;
}

}  // namespace

uint64_t LocalFileTime(UnixTime time) {
  // The offset is that of the file's own moment, so a summer file keeps summer time even when
  // built in winter.
  return ToFileTime(time.Seconds + LocalOffset(time.Seconds), time.Ticks);
}

uint64_t WallClockFileTime(int year, int month, int day, int hour, int minute, int second, uint32_t nanosecond) {
  const int64_t seconds = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
                          hour * 3600 + minute * 60 + second;
  return ToFileTime(seconds, nanosecond / 100);
}

UnixTime ModificationTime(const std::filesystem::path& path) {
#if defined(_WIN32)
  // The C run-time's stat, under std::filesystem here, keeps whole seconds only; the file system
  // keeps 100-ns units, as the Linux build reads them.
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
    throw std::filesystem::filesystem_error("cannot read the file's time", path,
                                            std::error_code(static_cast<int>(GetLastError()), std::system_category()));
  const FILETIME& written = data.ftLastWriteTime;
  const auto fileTime = static_cast<int64_t>((static_cast<uint64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime);
  const int64_t ticks = fileTime - SecondsFrom1601To1970 * static_cast<int64_t>(TicksPerSecond);
#else
  // The file clock's epoch is up to the library, hence the conversion to system time, which counts
  // from 1970.
  const auto written = std::chrono::file_clock::to_sys(std::filesystem::last_write_time(path));
  const auto ticks = std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, TicksPerSecond>>>(
      written.time_since_epoch()).count();
#endif
  // Rounds down so that the ticks stay from 0 to 9,999,999: -1 tick becomes second -1 and
  // 9,999,999 ticks.
  const int64_t seconds = ticks >= 0 ? ticks / TicksPerSecond : -((-ticks + TicksPerSecond - 1) / TicksPerSecond);
  return {seconds, static_cast<uint32_t>(ticks - seconds * static_cast<int64_t>(TicksPerSecond))};
}

std::optional<uint64_t> SourceDateEpochFileTime() {
  const char* value = std::getenv("SOURCE_DATE_EPOCH");
  if (value == nullptr || *value == '\0') return std::nullopt;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would reject
  // a good value.
  errno = 0;
  const long long seconds = std::strtoll(value, &end, 10);
  if (*end != '\0' || seconds < 0 || errno == ERANGE)
    throw std::runtime_error("SOURCE_DATE_EPOCH is not a number of seconds: " + std::string(value));
  // The largest file time Windows converts to a date (year 30828), in seconds since 1970.
  constexpr long long latest = static_cast<long long>(INT64_MAX / TicksPerSecond) - SecondsFrom1601To1970;
  // The limit also keeps the multiplication in ToFileTime within 64 bits.
  if (seconds > latest)
    throw std::runtime_error("SOURCE_DATE_EPOCH " + std::string(value) + " lies beyond the last file time (" +
                             std::to_string(latest) + " seconds, in the year 30828)");
  return ToFileTime(seconds, 0);
}
