// Differing bytes counted sixteen at a time where the processor has SSE2 (every x86-64 and the
// Windows targets), a byte at a time elsewhere.
#include "compare/differing_bytes.h"

#include <algorithm>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace {

// Equal bytes are tallied in 8-bit lanes, so a stretch holds at most 255 steps of 16 bytes; the
// bound is looked at once per stretch.
constexpr uint32_t Stretch = 255 * 16;

#if defined(__SSE2__) || defined(_M_X64)
// Equal bytes among the first `length` (at most Stretch): each lane counts its equal bytes (a
// compare gives -1 where equal, and subtracting -1 adds one), then the lanes are summed.
uint32_t equalBytes(const uint8_t* a, const uint8_t* b, uint32_t length) {
    __m128i tally = _mm_setzero_si128();
    uint32_t at = 0;
    for (; length - at >= 16; at += 16) {
        __m128i bytesA = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + at));
        __m128i bytesB = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at));
        tally = _mm_sub_epi8(tally, _mm_cmpeq_epi8(bytesA, bytesB));
    }
    __m128i sums = _mm_sad_epu8(tally, _mm_setzero_si128()); // two 16-bit sums, one per half
    uint32_t equal = uint32_t(_mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    for (; at < length; ++at) equal += a[at] == b[at];
    return equal;
}
#else
uint32_t equalBytes(const uint8_t* a, const uint8_t* b, uint32_t length) {
    uint32_t equal = 0;
    for (uint32_t at = 0; at < length; ++at) equal += a[at] == b[at];
    return equal;
}
#endif

} // namespace

// Fewer bytes than the bound still allows cannot pass it, so each stretch is only as long as it
// takes to pass the bound were every byte to differ (but never so short that the look costs more
// than the count): a pair that differs throughout stops after about `bound` bytes, not a whole
// stretch.
constexpr uint32_t ShortestStretch = 256;

uint32_t countDiffering(const uint8_t* a, const uint8_t* b, uint32_t length, uint64_t bound) {
    uint32_t differing = 0;
    for (uint32_t at = 0; at < length && differing <= bound;) {
        uint64_t left = bound - differing; // bytes that may still differ within the bound
        uint32_t step =
            left >= Stretch ? Stretch : std::max(ShortestStretch, uint32_t(left + 16) & ~15u);
        step = std::min(step, length - at);
        differing += step - equalBytes(a + at, b + at, step);
        at += step;
    }
    return differing;
}
