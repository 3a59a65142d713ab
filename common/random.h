// The program's pseudo-random generator, seeded once at startup. Portable.
#pragma once

#include <cstdint>

// Seeds the generator; startup passes a value from the clock.
void SeedRandom(uint32_t seed);
// A pseudo-random number in 0 .. range - 1 (range > 0).
uint32_t RandomBelow(uint32_t range);
