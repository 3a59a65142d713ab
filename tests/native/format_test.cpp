// Format against the C library's printf: the same text for every conversion, flag, width,
// precision and size of the subset, at the edges of each type.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/errors.h"

// Some rows hold flags that printf ignores in that combination, on purpose.
#pragma GCC diagnostic ignored "-Wformat"

namespace {

template <typename... Args>
std::string Printf(const char* format, Args... args) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, args...);
  return buffer;
}

#define EXPECT_LIKE_PRINTF(...) EXPECT_EQ(Format(__VA_ARGS__), Printf(__VA_ARGS__)) << #__VA_ARGS__

TEST(Format, SignedIntegers) {
  EXPECT_LIKE_PRINTF("%d", 0);
  EXPECT_LIKE_PRINTF("%d|%i", INT_MIN, INT_MAX);
  EXPECT_LIKE_PRINTF("[%5d][%-5d][%05d][%+d][% d][%+05d]", -42, -42, -42, 42, 42, 42);
  EXPECT_LIKE_PRINTF("[%.3d][%.0d][%.0d][%5.3d][%-05d][%05.2d]", 7, 0, 9, -7, 3, 4);
  EXPECT_LIKE_PRINTF("%d.%.*d %d.%.*d", 4, 1, 0, 3, 2, 51);  // the Windows version texts
  EXPECT_LIKE_PRINTF("[%*d][%*d][%.*d]", 6, 1, -6, 1, -1, 5);  // negative width: left; precision: none
  EXPECT_LIKE_PRINTF("%ld %lld %lld", LONG_MIN, LLONG_MIN, LLONG_MAX);
  EXPECT_LIKE_PRINTF("%hd %hhd", 70000, 200);
}

TEST(Format, UnsignedIntegers) {
  EXPECT_LIKE_PRINTF("%u %lu %llu %zu", UINT_MAX, ULONG_MAX, ULLONG_MAX, SIZE_MAX);
  EXPECT_LIKE_PRINTF("%x %X %08X %#x %#X %#x", 255u, 0xBEEFu, 0xABCu, 255u, 255u, 0u);
  EXPECT_LIKE_PRINTF("%o %#o %#o %llx", 8u, 8u, 0u, 0x123456789ABCDEFull);
  EXPECT_LIKE_PRINTF("unins%.3d %hu %hhu", 7, 70000u, 300u);
}

TEST(Format, TextsAndCharacters) {
  EXPECT_LIKE_PRINTF("%s|%10s|%-10s|%.3s|%-6.2s|", "Setup", "Setup", "Setup", "Setup", "Setup");
  EXPECT_LIKE_PRINTF("%s", "");
  EXPECT_LIKE_PRINTF("%c%3c%-3c|", 'A', 'B', 'C');
  EXPECT_LIKE_PRINTF("Größe: 100%% von %s", "Ä\xF6\xFC");
  EXPECT_LIKE_PRINTF("Fehler beim Öffnen von Registrierungsschlüssel:\r\n%s\\%s", "HKLM", "Software");
}

TEST(Format, LeavesWhatIsNoConversionAsWritten) {
  for (const char* text : {"a %q b", "cut %", "cut %-5"}) EXPECT_EQ(Format(text), text);
}

}  // namespace
