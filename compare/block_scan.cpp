// The block scan: where two blocks of bytes next differ and next agree, a stretch, sixteen bytes
// (where the compiler may use SSE2, as on every x86-64) or a word at a time, bytes only at the
// edges.
#include "compare/block_scan.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace {

constexpr uint32_t Stretch = 4096; // equal bytes are skipped this many at a time by memcmp

using Word = uint64_t;

Word wordAt(const uint8_t* at) {
    Word word;
    std::memcpy(&word, at, sizeof word); // one unaligned load
    return word;
}

// Place, in memory order, of the first non-zero byte of a non-zero word.
uint32_t firstSetByte(Word word) {
    if constexpr (std::endian::native == std::endian::little)
        return uint32_t(std::countr_zero(word)) / 8;
    else
        return uint32_t(std::countl_zero(word)) / 8;
}

} // namespace

// The first place from `at` where the two blocks differ, or `count` when they agree to the end.
uint32_t firstDifference(const uint8_t* a, const uint8_t* b, uint32_t at, uint32_t count) {
    while (count - at >= Stretch && std::memcmp(a + at, b + at, Stretch) == 0) at += Stretch;
    for (; count - at >= sizeof(Word); at += sizeof(Word)) {
        Word differing = wordAt(a + at) ^ wordAt(b + at);
        if (differing) return at + firstSetByte(differing);
    }
    while (at < count && a[at] == b[at]) ++at;
    return at;
}

#if defined(__SSE2__) || defined(_M_X64)
// The first place from `at` where the two blocks agree, or `count` when they differ to the end.
// Sixty-four bytes a test while none of them agrees anywhere, sixteen to find the place.
uint32_t firstAgreement(const uint8_t* a, const uint8_t* b, uint32_t at, uint32_t count) {
    auto equalIn = [&](uint32_t from) {
        return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + from)),
                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + from)));
    };
    for (; count - at >= 64; at += 64) {
        __m128i equal = _mm_or_si128(_mm_or_si128(equalIn(at), equalIn(at + 16)),
                                     _mm_or_si128(equalIn(at + 32), equalIn(at + 48)));
        if (_mm_movemask_epi8(equal)) break;
    }
    for (; count - at >= 16; at += 16) {
        uint32_t equal = uint32_t(_mm_movemask_epi8(equalIn(at))); // bit n: byte n is equal
        if (equal) return at + uint32_t(std::countr_zero(equal));
    }
    while (at < count && a[at] != b[at]) ++at;
    return at;
}
#else
namespace {

constexpr Word LowSevens = 0x7F7F7F7F7F7F7F7F;

// 0x80 in every byte of `word` that is zero and 0 elsewhere; exact, with no false flags, so the
// first flag found is the first zero byte whatever the byte order.
Word zeroBytes(Word word) {
    return ~(((word & LowSevens) + LowSevens) | word | LowSevens);
}

} // namespace

// The first place from `at` where the two blocks agree, or `count` when they differ to the end.
uint32_t firstAgreement(const uint8_t* a, const uint8_t* b, uint32_t at, uint32_t count) {
    // Four words at a time while none of them agrees anywhere: one test for 32 bytes of files
    // that differ everywhere.
    constexpr uint32_t Span = 4 * sizeof(Word);
    for (; count - at >= Span; at += Span) {
        Word agreeing = 0;
        for (uint32_t word = 0; word < Span; word += sizeof(Word))
            agreeing |= zeroBytes(wordAt(a + at + word) ^ wordAt(b + at + word));
        if (agreeing) break;
    }
    for (; count - at >= sizeof(Word); at += sizeof(Word)) {
        Word agreeing = zeroBytes(wordAt(a + at) ^ wordAt(b + at));
        if (agreeing) return at + firstSetByte(agreeing);
    }
    while (at < count && a[at] != b[at]) ++at;
    return at;
}
#endif
