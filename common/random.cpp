#include "common/random.h"

#include <memory>
#include <random>

namespace {

std::mt19937& Generator() {
  // On the heap: as a static object, its 2.5 KB of state would be stored in the program file.
  static const std::unique_ptr<std::mt19937> generator = std::make_unique<std::mt19937>();
  return *generator;
}

}  // namespace

void SeedRandom(uint32_t seed) { Generator().seed(seed); }

uint32_t RandomBelow(uint32_t range) {
  return std::uniform_int_distribution<uint32_t>(0, range - 1)(Generator());
}
