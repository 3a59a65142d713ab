// The system's MulDiv, portable: a x b / c with a 64-bit intermediate product. Named MulDivRound
// so that it does not clash with the Windows function where both are visible.
#pragma once

#include <cstdint>

// a x b / c rounded to the nearest integer, halves away from zero (146.5 gives 147, -1.5 gives
// -2). Returns -1 when c is 0 or when the result lies outside -2147483647..2147483647 (as the
// system's function does; -2147483648 counts as overflow there too).
int32_t MulDivRound(int32_t a, int32_t b, int32_t c);
