// The threshold arithmetic of the folder search: whole-percentage bounds worked out without
// forming a product that could overflow.
#include "twins/threshold.h"

#include <algorithm>

namespace {

constexpr uint32_t StartSlack = 4096; // settling bytes beyond what the allowance can use

} // namespace

uint64_t thresholdPart(uint32_t threshold, uint64_t size) {
    return size / 100 * threshold + (size % 100 * threshold + 99) / 100;
}

uint64_t largestPartner(uint32_t threshold, uint64_t size) {
    uint64_t most = size / threshold;
    uint64_t rest = size % threshold * 100 / threshold; // below 100
    return most > (UINT64_MAX - rest) / 100 ? UINT64_MAX : most * 100 + rest;
}

bool allowance(uint32_t threshold, uint64_t smaller, uint64_t larger, uint64_t* allowed) {
    uint64_t least = thresholdPart(threshold, larger);
    if (smaller < least) return false;
    *allowed = smaller - least;
    return true;
}

uint64_t allowance(uint32_t threshold, uint64_t size) {
    return size - thresholdPart(threshold, size); // the part is never above the size
}

uint64_t settlingBytes(uint32_t threshold, uint64_t size) {
    uint64_t allowed = allowance(threshold, size);
    return std::min(size, allowed + allowed / 8 + StartSlack);
}

SizeRange partnerSizes(const TwinFolder& twins, uint64_t size) {
    if (twins.equalSizesOnly) return {size, size};
    return {thresholdPart(twins.threshold, size), largestPartner(twins.threshold, size)};
}

bool sizesAllowPartner(const TwinFolder& twins, const uint32_t* bySize, uint32_t count,
                       uint32_t sorted) {
    auto sizeAt = [&](uint32_t at) { return twins.files[bySize[at]].size; };
    SizeRange range = partnerSizes(twins, sizeAt(sorted));
    return (sorted > 0 && sizeAt(sorted - 1) >= range.least) ||
           (sorted + 1 < count && sizeAt(sorted + 1) <= range.most);
}
