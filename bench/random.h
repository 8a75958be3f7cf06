// The benchmarks' folder makers draw from one fixed, portable generator, so that the same seed
// makes the same bytes everywhere.
#pragma once

#include <cstdint>

// splitmix64: fixed, portable, and fast. Seed it by setting `randomState`.
inline uint64_t randomState;
inline uint64_t nextRandom() {
    uint64_t z = (randomState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
