// The index of content-defined chunks of a moved-bytes search.
#include "twins/shared_chunks.h"

#include <algorithm>

#include "compare/alignment.h"
#include "files/files.h"

namespace {

constexpr uint32_t LeastAverageChunk = 1024; // the chunks' mean length in a folder that fits
constexpr uint32_t MostHolders = 256;        // a chunk more files hold than this pairs none of them
constexpr uint32_t EntryCost = sizeof(Chunk);    // bytes an indexed chunk costs
constexpr uint32_t PairCost = sizeof(PairBytes); // and a pair's count

// The chunks' mean length for a folder of `bytes`: the least, or twice as long as often as the
// chunks would not fit half of `memoryBound`.
uint32_t averageChunkFor(uint64_t bytes, uint64_t memoryBound) {
    uint32_t average = LeastAverageChunk;
    while (bytes / (average / 4) * EntryCost > memoryBound / 2 && average < (1u << 24))
        average *= 2;
    return average;
}

// Sums up the counts of each pair, in order of pair.
void sumPairs(SharedChunks& index) {
    std::sort(index.pairs, index.pairs + index.pairCount,
              [](const PairBytes& one, const PairBytes& other) { return one.pair < other.pair; });
    uint64_t kept = 0;
    for (uint64_t at = 0; at < index.pairCount; ++at)
        if (kept && index.pairs[kept - 1].pair == index.pairs[at].pair)
            index.pairs[kept - 1].bytes += index.pairs[at].bytes;
        else
            index.pairs[kept++] = index.pairs[at];
    index.pairCount = kept;
}

// Adds `bytes` to the pair of places `first` < `second`; when the room is full, the counts are
// summed up first, and a pair met once the summed table fills the room is left out.
void countPair(SharedChunks& index, uint32_t first, uint32_t second, uint64_t bytes) {
    if (index.pairCount == index.pairRoom) sumPairs(index);
    if (index.pairCount == index.pairRoom) {
        index.dropped = true;
        return;
    }
    index.pairs[index.pairCount++] = {uint64_t(first) << 32 | second, bytes};
}

} // namespace

bool startSharedChunks(SharedChunks& index, uint64_t bytes, uint32_t files, uint64_t memoryBound) {
    index.averageChunk = averageChunkFor(bytes, memoryBound);
    uint32_t bits = 0;
    while ((1u << bits) < index.averageChunk) ++bits;
    index.mask = ~(~uint64_t(0) >> bits);
    index.chunkRoom = bytes / (index.averageChunk / 4) + files + 1;
    index.chunks = reinterpret_cast<Chunk*>(obtainBytes(index.chunkRoom * sizeof(Chunk)));
    index.pairRoom = std::max<uint64_t>(memoryBound / 4 / PairCost, 1024);
    index.pairs = reinterpret_cast<PairBytes*>(obtainBytes(index.pairRoom * sizeof(PairBytes)));
    return index.chunks && index.pairs;
}

void releaseSharedChunks(SharedChunks& index) {
    releaseBytes(index.chunks);
    releaseBytes(index.pairs);
    index.chunks = nullptr;
    index.pairs = nullptr;
}

uint32_t chunkBound(uint32_t averageChunk) {
    return averageChunk * 8;
}

uint32_t cutChunks(SharedChunks& index, uint32_t place, const uint8_t* bytes, uint32_t from,
                   uint32_t count, uint64_t* gear, bool last) {
    const uint32_t least = index.averageChunk / 4, most = chunkBound(index.averageChunk);
    uint32_t start = 0;
    uint64_t hash = *gear;
    auto keep = [&](uint32_t length) {
        uint64_t slot = index.chunkCount++;
        if (slot < index.chunkRoom)
            index.chunks[slot] = {hashBytes(bytes + start, length), place, length};
        else
            index.dropped = true;
    };
    for (uint32_t at = from; at < count; ++at) {
        hash = (hash << 1) + GearNumbers[bytes[at]];
        uint32_t length = at + 1 - start;
        if ((length >= least && (hash & index.mask) == 0) || length >= most) {
            keep(length);
            start = at + 1;
        }
    }
    *gear = hash;
    if (!last || start == count) return count - start;
    keep(count - start);
    return 0;
}

void countSharedChunks(SharedChunks& index) {
    const uint64_t total = std::min(index.chunkCount.load(), index.chunkRoom);
    const Chunk* chunks = index.chunks;
    std::sort(index.chunks, index.chunks + total, [](const Chunk& one, const Chunk& other) {
        return one.hash < other.hash || (one.hash == other.hash && one.place < other.place);
    });
    for (uint64_t first = 0, end; first < total; first = end) {
        uint32_t holders = 1;
        for (end = first + 1; end < total && chunks[end].hash == chunks[first].hash; ++end)
            holders += chunks[end].place != chunks[end - 1].place;
        if (holders < 2 || holders > MostHolders) continue;
        for (uint64_t one = first; one < end; ++one) {
            if (one > first && chunks[one].place == chunks[one - 1].place) continue;
            for (uint64_t other = one + 1; other < end; ++other)
                if (chunks[other].place != chunks[other - 1].place)
                    countPair(index, chunks[one].place, chunks[other].place, chunks[one].length);
        }
    }
    sumPairs(index);
}

uint64_t chunkAllowance(uint32_t averageChunk) {
    return 4 * uint64_t(chunkBound(averageChunk));
}
