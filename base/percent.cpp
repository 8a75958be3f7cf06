// Whole percentages by long division: 100 × part is built bit by bit from the top bit of 100,
// keeping only its quotient and its remainder by `whole`. The remainder stays below `whole`,
// and each step compares before it adds, so no intermediate value exceeds 64 bits.
#include "base/percent.h"

namespace {

constexpr uint32_t Hundred = 100;
constexpr int HundredBits = 7; // 100 is 1100100 in binary

// remainder + addend, reduced by `whole` once when the sum reaches it; both below or at
// `whole`, the remainder below it. Returns whether it reduced.
bool addReduced(uint64_t& remainder, uint64_t addend, uint64_t whole) {
    if (remainder >= whole - addend) { // remainder + addend >= whole, asked without overflow
        remainder -= whole - addend;
        return true;
    }
    remainder += addend;
    return false;
}

} // namespace

uint32_t wholePercent(uint64_t part, uint64_t whole) {
    uint32_t quotient = 0;
    uint64_t remainder = 0; // (the bits of 100 taken so far) × part, less quotient × whole
    for (int bit = HundredBits - 1; bit >= 0; --bit) {
        quotient = 2 * quotient + addReduced(remainder, remainder, whole);
        if ((Hundred >> bit) & 1) quotient += addReduced(remainder, part, whole);
    }
    return quotient;
}

uint32_t percentInCommon(uint64_t larger, uint64_t differing) {
    return wholePercent(larger - differing, larger);
}

bool readThreshold(const char* text, uint32_t* threshold) {
    uint32_t value = 0;
    for (const char* at = text; *at; ++at) {
        if (*at < '0' || *at > '9' || at - text >= 3) return false;
        value = value * 10 + uint32_t(*at - '0');
    }
    if (value < LeastThreshold || value > MostThreshold) return false; // "" reads as 0
    *threshold = value;
    return true;
}
