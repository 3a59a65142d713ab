/*
 * Scales an integer by a fraction, correcting the truncated 64-bit quotient by its remainder.
 */
#include "common/muldiv.h"

int32_t MulDivRound(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  const int64_t product = static_cast<int64_t>(a) * b;  // |product| <= 2^62: no overflow
  int64_t quotient = product / c;
  const int64_t remainder = product % c;
  // |remainder| < |c| <= 2^31, so doubling it cannot overflow.
  const int64_t twiceRest = 2 * (remainder < 0 ? -remainder : remainder);
  const int64_t divisor = c < 0 ? -static_cast<int64_t>(c) : c;
  // For 293 x 1 / 2 the quotient is 146 and the remainder 1; 2 >= 2 moves it to 147.
  if (twiceRest >= divisor) quotient += ((product < 0) != (c < 0)) ? -1 : 1;
  if (quotient > INT32_MAX || quotient < -INT32_MAX) return -1;
  return static_cast<int32_t>(quotient);
}
