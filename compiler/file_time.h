// Time stamps for file entries: Windows file times (100-ns units since 1601-01-01) that express
// a moment as the wall-clock time of the compiling machine's local time zone, since the setup
// data stores local times.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

// Seconds since 1970-01-01 00:00 UTC with their 100-ns fraction.
struct UnixTime {
  int64_t Seconds = 0;
  uint32_t Ticks = 0;  // 0 to 9,999,999
};

// The moment as a wall-clock time given as a file time, shifted by the local time zone's offset
// at that moment (the TZ environment variable applies).
uint64_t LocalFileTime(UnixTime time);

// The wall clock itself as a file time, with no zone applied.
uint64_t WallClockFileTime(int year, int month, int day, int hour, int minute, int second, uint32_t nanosecond);

UnixTime ModificationTime(const std::filesystem::path& path);

// SOURCE_DATE_EPOCH when it is set: every file then gets that moment, taken as UTC wall-clock
// time, so that the build is the same on every machine. Raises std::runtime_error when it is set
// but is not a number of seconds or lies beyond the last file time Windows shows (year 30828).
std::optional<uint64_t> SourceDateEpochFileTime();
