// Near copies judged against a shared pivot: a file read in full against a pivot file of its size
// keeps where it differs from it (a bit per byte) and both files' bytes there, so that a pair of
// files that both kept their differences against one pivot is judged from them, exactly, without
// a read. Where A and B both equal the pivot they are equal; where only one differs from it they
// differ; where both do, their own bytes tell. A file read beside a file already recorded is
// recorded against that file's pivot, whose bytes are the recorded file's but where it differs.
// A pivot file has differences of its own, which every record against it holds: once a few
// records are made, the bytes most of them and the pivot agree on (their consensus) take the
// pivot's place, every record is remade against them, and the pivot has one of its own.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>

#include "base/percent.h"
#include "twins/threshold.h"
#include "twins/twins.h"

namespace {

constexpr uint32_t RankWords = 8; // bitmap words per entry of the rank
// Records against a pivot file that make its consensus: with the pivot, five files, of which
// three that agree on a byte outvote the rest.
constexpr uint32_t ConsensusOf = 4;

// A file's differences against its pivot, of `size` bytes like it.
struct PivotDiff {
    uint32_t pivot;       // the pivot's place
    uint32_t file;        // the file's
    bool fileIsFirst;     // it is the first of the pair whose comparison makes the record
    uint64_t size;        // of both
    uint64_t count;       // bytes that differ
    uint64_t* bits;       // a bit per byte, set where it differs
    uint32_t* rank;       // per RankWords words, the differing bytes before them
    uint8_t* bytes;       // the file's bytes where it differs, in order of position
    uint8_t* pivotHas;    // the pivot's bytes there
    uint64_t capacity;    // room in `bytes` and `pivotHas`: past it the record is given up
    const PivotDiff* via; // while it is made beside a recorded file, that file's record
};

// Set bits of a word, without the processor's instruction, which the programs may not assume.
uint32_t bitsIn(uint64_t word) {
    word -= (word >> 1) & 0x5555555555555555ull;
    word = (word & 0x3333333333333333ull) + ((word >> 2) & 0x3333333333333333ull);
    word = (word + (word >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return uint32_t((word * 0x0101010101010101ull) >> 56);
}

// Marks a place whose record is being made, so that no other worker makes one at once.
PivotDiff* const Recording = reinterpret_cast<PivotDiff*>(uintptr_t(1));

uint64_t wordsFor(uint64_t size) {
    return (size + 63) / 64;
}

uint64_t recordBytes(uint64_t size, uint64_t capacity) {
    uint64_t words = wordsFor(size);
    return words * 8 + (words / RankWords + 1) * 4 + 2 * capacity + sizeof(PivotDiff);
}

void release(PivotDiff* diff) {
    releaseBytes(diff->bits);
    releaseBytes(diff->rank);
    releaseBytes(diff->bytes);
    releaseBytes(diff->pivotHas);
    releaseBytes(diff);
}

std::atomic_ref<void*> slotOf(const TwinFolder& twins, uint32_t place) {
    return std::atomic_ref<void*>(twins.pivots.diffs[place]);
}

// The finished record of the file at `place`, or null.
const PivotDiff* recordOf(const TwinFolder& twins, uint32_t place) {
    void* diff = slotOf(twins, place).load(std::memory_order_acquire);
    return diff == Recording ? nullptr : static_cast<const PivotDiff*>(diff);
}

// Where the record keeps its bytes of `at`, a position where the file differs from its pivot.
uint64_t placeOf(const PivotDiff& diff, uint64_t at) {
    uint64_t word = at / 64, counted = diff.rank[word / RankWords];
    for (uint64_t before = word / RankWords * RankWords; before < word; ++before)
        counted += bitsIn(diff.bits[before]);
    return counted + bitsIn(diff.bits[word] & ((uint64_t(1) << (at % 64)) - 1));
}

// The bytes where two records of one pivot both differ from it and from each other. Such bytes
// are few beside the bytes either differs in, so each is counted alone.
uint64_t bothDiffering(const PivotDiff& a, const PivotDiff& b, uint64_t* both) {
    uint64_t words = wordsFor(a.size), apart = 0;
    *both = 0;
    for (uint64_t word = 0; word < words; ++word)
        for (uint64_t common = a.bits[word] & b.bits[word]; common; common &= common - 1) {
            uint64_t at = word * 64 + uint64_t(std::countr_zero(common));
            ++*both;
            apart += a.bytes[placeOf(a, at)] != b.bytes[placeOf(b, at)];
        }
    return apart;
}

// The pivot's bytes of the chunk from `offset`, where `bytes` holds the recorded file's: put back
// where that file differs from it.
void restorePivot(const PivotDiff& via, uint64_t offset, uint8_t* bytes, uint32_t count) {
    uint64_t end = offset + count;
    for (uint64_t word = offset / 64; word * 64 < end; ++word) {
        uint64_t bits = via.bits[word];
        if (bits == 0) continue;
        uint64_t place = placeOf(via, word * 64);
        for (; bits; bits &= bits - 1, ++place) {
            uint64_t at = word * 64 + uint64_t(std::countr_zero(bits));
            if (at >= offset && at < end) bytes[at - offset] = via.pivotHas[place];
        }
    }
}

} // namespace

bool obtainPivotDiffs(TwinFolder& twins, uint64_t room) {
    PivotRecords& pivots = twins.pivots;
    pivots.room = room;
    pivots.diffs = reinterpret_cast<void**>(obtainBytes(uint64_t(twins.count) * 8));
    pivots.heads = reinterpret_cast<uint32_t*>(obtainBytes(uint64_t(twins.count) * 4));
    pivots.made = reinterpret_cast<uint32_t*>(obtainBytes(uint64_t(twins.count) * 4));
    pivots.retired = reinterpret_cast<void**>(obtainBytes(uint64_t(twins.count) * 8));
    if (!pivots.diffs || !pivots.heads || !pivots.made || !pivots.retired)
        return releasePivotDiffs(twins), false;
    for (uint32_t sorted = 0, head = 0; sorted < twins.sortedCount; ++sorted) {
        uint32_t place = twins.bySize[sorted];
        if (twins.files[place].size != twins.files[twins.bySize[head]].size) head = sorted;
        pivots.heads[place] = head;
    }
    return true;
}

void releasePivotDiffs(TwinFolder& twins) {
    for (uint32_t place = 0; twins.pivots.diffs && place < twins.count; ++place)
        if (PivotDiff* diff = static_cast<PivotDiff*>(twins.pivots.diffs[place]))
            if (diff != Recording) release(diff);
    for (uint32_t place = 0; twins.pivots.retired && place < twins.count; ++place)
        if (twins.pivots.retired[place])
            release(static_cast<PivotDiff*>(twins.pivots.retired[place]));
    releaseBytes(twins.pivots.diffs);
    releaseBytes(twins.pivots.heads);
    releaseBytes(twins.pivots.made);
    releaseBytes(twins.pivots.retired);
    twins.pivots = {};
}

namespace {

// Whether the file at `place`, which has no record, may be a pivot: only the first of its size
// in listing order, so that near copies of one size are recorded against one pivot rather than
// against whichever file a worker happened to read first.
bool mayBePivot(const TwinFolder& twins, uint32_t place) {
    return twins.bySize[twins.pivots.heads[place]] == place;
}

// A record of `size` bytes against `pivot` for `file`, empty, taking its memory from the room;
// null without it.
PivotDiff* emptyRecord(TwinFolder& twins, uint32_t pivot, uint32_t file, uint64_t size) {
    uint64_t capacity = allowance(twins.threshold, size) + 1, bytes = recordBytes(size, capacity);
    std::atomic_ref<uint64_t> room(twins.pivots.room);
    if (room.fetch_sub(bytes) < bytes) return room.fetch_add(bytes), nullptr;
    PivotDiff* diff = reinterpret_cast<PivotDiff*>(obtainBytes(sizeof(PivotDiff)));
    if (diff) {
        *diff = {pivot,   file,    false,   size,     0,      nullptr,
                 nullptr, nullptr, nullptr, capacity, nullptr};
        diff->bits = reinterpret_cast<uint64_t*>(obtainBytes(wordsFor(size) * 8));
        diff->rank = reinterpret_cast<uint32_t*>(obtainBytes((wordsFor(size) / RankWords + 1) * 4));
        diff->bytes = obtainBytes(capacity);
        diff->pivotHas = obtainBytes(capacity);
    }
    if (diff && diff->bits && diff->rank && diff->bytes && diff->pivotHas) return diff;
    if (diff) release(diff);
    room.fetch_add(bytes);
    return nullptr;
}

// Adds position `at` where the file holds `file` and the pivot `pivot`; false once it is full.
bool addDiffering(PivotDiff& diff, uint64_t at, uint8_t file, uint8_t pivot) {
    if (diff.count == diff.capacity) return false;
    diff.bits[at / 64] |= uint64_t(1) << (at % 64);
    diff.pivotHas[diff.count] = pivot;
    diff.bytes[diff.count++] = file;
    return true;
}

// The record of the file at `file` against the file at `pivot`, or against its pivot when it has
// a record of its own; null when none is to be made.
PivotDiff* startRecord(TwinFolder& twins, uint32_t pivot, uint32_t file, bool fileIsFirst) {
    void* held = slotOf(twins, pivot).load(std::memory_order_acquire);
    if (held == Recording || (!held && !mayBePivot(twins, pivot))) return nullptr;
    const PivotDiff* via = static_cast<const PivotDiff*>(held);
    if (via && via->pivot == file) return nullptr; // the pivot itself
    uint64_t size = twins.files[file].size;
    void* none = nullptr;
    if (size != twins.files[pivot].size || size >= InPairsFrom ||
        !slotOf(twins, file).compare_exchange_strong(none, Recording))
        return nullptr;
    PivotDiff* diff = emptyRecord(twins, via ? via->pivot : pivot, file, size);
    if (!diff) return slotOf(twins, file).store(nullptr), nullptr;
    diff->fileIsFirst = fileIsFirst;
    diff->via = via;
    return diff;
}

} // namespace

void* startPivotRecord(TwinFolder& twins, uint32_t first, uint32_t second) {
    if (!twins.pivots.diffs) return nullptr;
    PivotDiff* diff =
        seenChanging(twins, second) ? nullptr : startRecord(twins, first, second, false);
    if (!diff && !seenChanging(twins, first)) diff = startRecord(twins, second, first, true);
    return diff;
}

bool recordPivotChunk(void* record, uint64_t offset, uint8_t* first, uint8_t* second,
                      uint32_t count) {
    PivotDiff& diff = *static_cast<PivotDiff*>(record);
    uint8_t* pivot = diff.fileIsFirst ? second : first;
    const uint8_t* file = diff.fileIsFirst ? first : second;
    if (diff.via) restorePivot(*diff.via, offset, pivot, count);
    for (uint32_t at = 0; at < count;) {
        if (at + 8 <= count) { // equal words, the common case, pass at once
            uint64_t a, b;
            std::memcpy(&a, pivot + at, 8);
            std::memcpy(&b, file + at, 8);
            if (a == b) {
                at += 8;
                continue;
            }
        }
        if (pivot[at] != file[at] && !addDiffering(diff, offset + at, file[at], pivot[at]))
            return false;
        ++at;
    }
    return true;
}

namespace {

void finishRank(PivotDiff& diff) {
    uint64_t counted = 0, words = wordsFor(diff.size);
    for (uint64_t word = 0; word < words; ++word) {
        if (word % RankWords == 0) diff.rank[word / RankWords] = uint32_t(counted);
        counted += bitsIn(diff.bits[word]);
    }
}

// The pivot file's record against the consensus of `records` (ConsensusOf records against it):
// where three of the five files agree on a byte other than the pivot's; null when it cannot be
// had or the pivot differs from it in more bytes than a twin may.
PivotDiff* consensusRecord(TwinFolder& twins, uint32_t pivot, const PivotDiff* const* records) {
    uint64_t size = twins.files[pivot].size;
    PivotDiff* own = emptyRecord(twins, twins.count + pivot, pivot, size);
    if (!own) return nullptr;
    uint64_t places[ConsensusOf] = {};
    for (uint64_t word = 0; word < wordsFor(size); ++word) {
        uint64_t a = records[0]->bits[word], b = records[1]->bits[word];
        uint64_t c = records[2]->bits[word], d = records[3]->bits[word];
        uint64_t most = (a & b & c) | (a & b & d) | (a & c & d) | (b & c & d);
        for (uint64_t bit = 0; bit < 64; ++bit) {
            uint64_t flag = uint64_t(1) << bit;
            uint8_t held[ConsensusOf];
            uint32_t holding = 0;
            uint8_t pivotByte = 0;
            for (uint32_t at = 0; at < ConsensusOf; ++at)
                if (records[at]->bits[word] & flag) {
                    pivotByte = records[at]->pivotHas[places[at]];
                    held[holding++] = records[at]->bytes[places[at]++];
                }
            if (!(most & flag)) continue;
            for (uint32_t one = 0; one < holding; ++one) {
                uint32_t agreeing = 0;
                for (uint32_t other = 0; other < holding; ++other)
                    agreeing += held[other] == held[one];
                if (agreeing < 3) continue;
                if (!addDiffering(*own, word * 64 + bit, pivotByte, held[one])) {
                    release(own);
                    return nullptr;
                }
                break;
            }
        }
    }
    finishRank(*own);
    return own;
}

// `record` (against the pivot file) remade against the consensus the pivot's record `own` holds;
// null when it cannot be had or the file differs from the consensus in more bytes than a twin may.
PivotDiff* againstConsensus(TwinFolder& twins, const PivotDiff& record, const PivotDiff& own) {
    PivotDiff* remade = emptyRecord(twins, own.pivot, record.file, record.size);
    if (!remade) return nullptr;
    uint64_t inRecord = 0, inOwn = 0;
    for (uint64_t word = 0; word < wordsFor(record.size); ++word) {
        uint64_t mine = record.bits[word], theirs = own.bits[word];
        for (uint64_t either = mine | theirs; either; either &= either - 1) {
            uint64_t flag = either & (~either + 1),
                     at = word * 64 + uint64_t(std::countr_zero(flag));
            bool kept = true;
            if ((mine & flag) && (theirs & flag)) { // both differ from the pivot file
                uint8_t file = record.bytes[inRecord++], consensus = own.pivotHas[inOwn++];
                if (file != consensus) kept = addDiffering(*remade, at, file, consensus);
            } else if (mine & flag) { // the consensus is the pivot file's byte there
                kept = addDiffering(*remade, at, record.bytes[inRecord], record.pivotHas[inRecord]);
                ++inRecord;
            } else { // the file is the pivot file there, which the consensus is not
                kept = addDiffering(*remade, at, own.bytes[inOwn], own.pivotHas[inOwn]);
                ++inOwn;
            }
            if (!kept) return release(remade), nullptr;
        }
    }
    finishRank(*remade);
    return remade;
}

// Replaces the record at `place` (against the pivot file) by one against the consensus, keeping
// the old one to the end: other workers may be reading it.
void remake(TwinFolder& twins, uint32_t place, const PivotDiff& own) {
    void* held = slotOf(twins, place).load(); // in one order with endPivotRecord's (see there)
    if (held == Recording || !held) return;
    const PivotDiff& record = *static_cast<const PivotDiff*>(held);
    if (record.pivot != own.file) return;
    PivotDiff* remade = againstConsensus(twins, record, own);
    if (!remade || !slotOf(twins, place).compare_exchange_strong(held, remade)) {
        if (remade) release(remade);
        return;
    }
    twins.pivots.retired[place] = held;
}

// Once ConsensusOf records are made against the pivot file, the consensus takes its place: the
// pivot's own record against it first, which every record made from then on goes through, then
// every record of its size remade against it.
void takeConsensus(TwinFolder& twins, uint32_t pivot) {
    const PivotDiff* records[ConsensusOf];
    uint32_t found = 0, head = twins.pivots.heads[pivot];
    uint64_t size = twins.files[pivot].size;
    for (uint32_t sorted = head; found < ConsensusOf && sorted < twins.sortedCount &&
                                 twins.files[twins.bySize[sorted]].size == size;
         ++sorted)
        if (const PivotDiff* record = recordOf(twins, twins.bySize[sorted]))
            if (record->pivot == pivot) records[found++] = record;
    if (found < ConsensusOf) return;
    PivotDiff* own = consensusRecord(twins, pivot, records);
    void* none = nullptr;
    if (!own || !slotOf(twins, pivot).compare_exchange_strong(none, own)) {
        if (own) release(own);
        return;
    }
    for (uint32_t sorted = head;
         sorted < twins.sortedCount && twins.files[twins.bySize[sorted]].size == size; ++sorted)
        if (twins.bySize[sorted] != pivot) remake(twins, twins.bySize[sorted], *own);
}

} // namespace

void endPivotRecord(TwinFolder& twins, void* record, bool whole) {
    PivotDiff* diff = static_cast<PivotDiff*>(record);
    if (!whole) {
        std::atomic_ref<uint64_t>(twins.pivots.room)
            .fetch_add(recordBytes(diff->size, diff->capacity));
        slotOf(twins, diff->file).store(nullptr, std::memory_order_release);
        release(diff);
        return;
    }
    finishRank(*diff);
    diff->via = nullptr; // the file it was made beside may be judged and its record kept alone
    // In one order with takeConsensus's: a record published as the consensus is taken is seen
    // by its loop, or sees the consensus itself.
    slotOf(twins, diff->file).store(diff);
    if (diff->pivot >= twins.count) return; // against a consensus already
    // A record made against the pivot file while its consensus was taken is remade at once.
    void* own = slotOf(twins, diff->pivot).load();
    if (own && own != Recording)
        remake(twins, diff->file, *static_cast<const PivotDiff*>(own));
    else if (std::atomic_ref<uint32_t>(twins.pivots.made[diff->pivot]).fetch_add(1) + 1 ==
             ConsensusOf)
        takeConsensus(twins, diff->pivot);
}

bool judgeByPivot(const TwinFolder& twins, uint32_t first, uint32_t second, uint32_t* percent) {
    if (!twins.pivots.diffs) return false;
    const PivotDiff *a = recordOf(twins, first), *b = recordOf(twins, second);
    uint64_t differing = 0;
    if (b && b->pivot == first) {
        differing = b->count;
    } else if (a && a->pivot == second) {
        differing = a->count;
    } else if (a && b && a->pivot == b->pivot) {
        uint64_t both = 0, apart = bothDiffering(*a, *b, &both);
        differing = a->count + b->count - 2 * both + apart;
    } else {
        return false;
    }
    uint64_t size = twins.files[first].size;
    *percent = wholePercent(size - differing, size);
    return true;
}
