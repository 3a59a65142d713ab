#include "common/random.h"

namespace {

// A 64-bit linear congruential generator (Knuth's MMIX constants), whose upper 32 bits are drawn:
// all that unique names ask of it, in a few instructions and 8 bytes of state.
uint64_t state = 0;

uint32_t Next() {
  state = state * 6364136223846793005u + 1442695040888963407u;
  return static_cast<uint32_t>(state >> 32);
}

}  // namespace

void SeedRandom(uint32_t seed) {
  state = seed;
  Next();
}

uint32_t RandomBelow(uint32_t range) {
  // Draws again above the largest multiple of range, so that every number is equally likely.
  const uint32_t limit = UINT32_MAX - UINT32_MAX % range;
  uint32_t value;
  do value = Next();
  while (value >= limit);
  return value % range;
}
