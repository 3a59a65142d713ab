/* The natural logarithm from frexp (exact) and a fixed series of additions, multiplications and
   divisions: with SSE2 arithmetic and no fused multiply-add every host rounds each step alike. */
#include "portable_log.h"

double ob_portable_log(double x) {
  if (x != x || x < 0) return NAN;
  if (x == 0) return -HUGE_VAL;
  if (x > 1.7976931348623157e308) return x; /* infinity */
  int exponent;
  double m = frexp(x, &exponent); /* x = m * 2^exponent, 0.5 <= m < 1 */
  if (m < 0.70710678118654752440) {
    m *= 2;
    --exponent;
  }
  /* log(m) = 2 atanh(s) = 2 (s + s^3/3 + s^5/5 + ...), |s| <= 0.1716: 12 terms reach the last bit. */
  const double s = (m - 1) / (m + 1), s2 = s * s;
  double series = 0;
  for (int k = 23; k >= 3; k -= 2) series = (series + 1.0 / k) * s2;
  return exponent * 0.69314718055994530942 + 2 * s * (1 + series);
}
