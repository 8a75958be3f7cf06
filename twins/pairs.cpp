// The stages that judge one pair of the folder search, in order of cost: what the groups already
// know, the first bytes held in memory, and last a comparison of both files that stops as soon
// as the threshold is out of reach. Each stage is exact: it settles a pair only when the full
// comparison would give the same percentage, or one that falls short as well.
#include <algorithm>
#include <atomic>
#include <utility>

#include "compare/differing_bytes.h"
#include "compare/engine.h"
#include "base/percent.h"
#include "twins/threshold.h"

namespace {

// The pair's percentage when its first `smaller` bytes differ in `differing` places: the size
// difference counts as differing too, so it is (smaller − differing) × 100 ÷ larger.
uint32_t percentFrom(uint64_t smaller, uint64_t larger, uint64_t differing) {
    return wholePercent(smaller - differing, larger);
}

// A group's row answers for every member of the group, so byte-identical files are read once
// against each other file.
uint8_t* knownCell(TwinFolder& twins, uint32_t row, uint32_t other) {
    if (row == NoGroupRow) return nullptr;
    return twins.groupRows + uint64_t(row) * twins.count + twins.files[other].group;
}

// Workers judging at once may read and write one cell; each writes the same exact value.
uint32_t knownPercent(TwinFolder& twins, const TwinFile& a, const TwinFile& b, uint32_t placeA,
                      uint32_t placeB) {
    for (uint8_t* cell :
         {knownCell(twins, a.groupRow, placeB), knownCell(twins, b.groupRow, placeA)}) {
        uint8_t known = cell ? std::atomic_ref<uint8_t>(*cell).load(std::memory_order_relaxed) : 0;
        if (known) return known - 1u;
    }
    return UINT32_MAX;
}

void remember(TwinFolder& twins, const TwinFile& a, const TwinFile& b, uint32_t placeA,
              uint32_t placeB, uint32_t percent) {
    for (uint8_t* cell :
         {knownCell(twins, a.groupRow, placeB), knownCell(twins, b.groupRow, placeA)})
        if (cell)
            std::atomic_ref<uint8_t>(*cell).store(uint8_t(percent + 1), std::memory_order_relaxed);
}

// The bytes held in memory are the first reads of the pair's comparison, so the places where
// they differ are a lower bound on the pair's differing bytes: above the allowance at the end of
// one of those reads, the pair falls short where its comparison would have stopped, having read
// no byte the comparison would not. When they hold all of the smaller file, the count is the
// pair's own.
bool judgeByStarts(const TwinFolder& twins, const TwinFile& a, const TwinFile& b,
                   PairVerdict* verdict) {
    uint64_t smaller = std::min(a.size, b.size), larger = std::max(a.size, b.size);
    uint64_t allowed = 0;
    if (!allowance(twins.threshold, smaller, larger, &allowed))
        return *verdict = {FallsShort, true}, true;
    uint64_t held = readsWithin(twins.threshold, std::min(a.startLength, b.startLength), smaller);
    if (held == 0) return false;
    uint32_t bound = uint32_t(std::min<uint64_t>(allowed, UINT32_MAX)); // held bytes fit 32 bits
    uint32_t differing = countDiffering(a.start, b.start, uint32_t(held), bound);
    if (differing > allowed) return *verdict = {FallsShort, true}, true;
    if (held != smaller) return false;
    *verdict = {percentFrom(smaller, larger, differing), true};
    return true;
}

// A file that opened and read when the folder was read may fail later (removed, locked by
// another program, out of descriptors), or be written to meanwhile. It gets its row, and the pair
// no percentage: a silent 0 would read like a pair that is simply no twin. Workers may mark one
// file at once; the rows are written after every worker is done. Both files of the pair are
// tried at each step, so that each that fails there has its row.
PairVerdict failed(TwinFolder& twins, uint32_t first, bool firstFailed, uint32_t second,
                   bool secondFailed, Uncompared why) {
    for (auto [place, failing] : {std::pair{first, firstFailed}, {second, secondFailed}})
        if (failing) markUncompared(twins, place, why);
    return {0, true, true};
}

// The differing bytes found so far, and how many of them form the run that reaches the last
// byte compared: the comparison counts a run only once an equal byte has closed it.
struct Tally {
    uint64_t differing;
    uint64_t openRun;
};

uint64_t closedDiffering(const Tally& tally) {
    return tally.differing - tally.openRun;
}

void tallyChunk(Tally& tally, const uint8_t* a, const uint8_t* b, uint32_t count) {
    tally.differing += countDiffering(a, b, count, UINT32_MAX);
    uint32_t open = 0; // the run at the chunk's end, counted back from it
    while (open < count && a[count - 1 - open] != b[count - 1 - open]) ++open;
    tally.openRun = open == count ? tally.openRun + count : open;
}

// A pair's comparison under way: what it has found, and its verdict once it ends.
struct Comparing {
    TwinFolder* twins;
    uint64_t smaller, larger, allowed;
    Tally tally;
    uint64_t done;   // bytes of each file compared
    uint64_t skip;   // chunks of the reads in pairs compared already
    uint64_t runEnd; // in the reads in pairs, where the open run ends
    PairVerdict verdict;
};

// Whether the comparison goes on after the read that ended at `done`. The pair falls short once
// the runs closed so far exceed the allowance (or, with no stop pending, all differing bytes
// found), since they only grow. A stop ends it at the end of the block in hand with no verdict:
// the bytes not read could differ anywhere, so a pair identical so far is no copy.
bool goesOn(Comparing& comparing) {
    const Tally& tally = comparing.tally;
    bool stopping = stopAsked(*comparing.twins);
    if (closedDiffering(tally) > comparing.allowed ||
        (!stopping && tally.differing > comparing.allowed))
        return comparing.verdict = {FallsShort, true}, false;
    if (stopping && comparing.done < comparing.smaller && comparing.done % BlockSize == 0)
        return comparing.verdict = {FallsShort, false}, false;
    return true;
}

// Counts the stretches of the next chunk, or of its next part: a stretch that begins where the
// open run ends grows it, and a chunk whose last byte agrees closes it.
bool takeChunk(void* context, const ChunkPart& part) {
    Comparing& comparing = *static_cast<Comparing*>(context);
    if (comparing.skip) {
        comparing.skip -= part.ends;
        return true;
    }
    Tally& tally = comparing.tally;
    for (uint32_t place = 0; place < part.stretchCount; ++place) {
        const Stretch& stretch = part.stretches[place];
        uint64_t start = part.offset + stretch.at;
        tally.openRun =
            (tally.openRun && comparing.runEnd == start ? tally.openRun : 0) + stretch.length;
        tally.differing += stretch.length;
        comparing.runEnd = start + stretch.length;
    }
    if (!part.ends) return true;
    comparing.done += part.count;
    if (comparing.runEnd != comparing.done) tally.openRun = 0;
    return goesOn(comparing);
}

// The rest of the pair from comparing.done (a block edge), a block to a chunk. Whole blocks are
// what the comparison reads past its first block edge, so it ends where the comparison on one
// thread would.
PairedEnd compareRestInPairs(Comparing& comparing, const OpenPair& files) {
    comparing.skip = comparing.done / BlockSize;
    comparing.runEnd = comparing.done; // an open run reaches it
    return readLargePair(*comparing.twins, files.a, files.b, comparing.smaller, takeChunk,
                         &comparing);
}

// Both open files read from the start in the reads of nextRead: a file whose size cannot be told
// or whose read fails or comes back short is marked as not compared; so is one whose size is no
// longer the one its first open gave (a size the comparison refuses never got this far). In
// Quick Dir, two sizes that differ give 0. A large pair is read on several threads from its
// first block edge on; a read that fails there is tried again on one, to tell which file fails.
PairVerdict compareOpenPair(TwinFolder& twins, uint32_t first, uint32_t second, PairReader& reader,
                            const OpenPair& files, void** record) {
    uint64_t sizeA = 0, sizeB = 0;
    bool sizedA = fileLayer.fileSize(files.a, &sizeA), sizedB = fileLayer.fileSize(files.b, &sizeB);
    if (!sizedA || !sizedB) return failed(twins, first, !sizedA, second, !sizedB, NotRead);
    bool movedA = sizeA != twins.files[first].size, movedB = sizeB != twins.files[second].size;
    if (movedA || movedB) return failed(twins, first, movedA, second, movedB, ChangedWhileCompared);
    if (twins.equalSizesOnly && sizeA != sizeB) return {0, true};
    uint64_t smaller = std::min(sizeA, sizeB), larger = std::max(sizeA, sizeB);
    uint64_t allowed = 0;
    if (!allowance(twins.threshold, smaller, larger, &allowed)) return {FallsShort, true};
    Comparing comparing = {&twins, smaller, larger, allowed, {}, 0, 0, 0, {}};
    uint64_t chunk = settlingBytes(twins.threshold, smaller);
    for (bool inPairs = twins.workers > 1; comparing.done < smaller;) {
        uint64_t& done = comparing.done;
        if (inPairs && done % BlockSize == 0 && (done > 0 || chunk >= BlockSize) &&
            smaller - done >= InPairsFrom) {
            PairedEnd end = compareRestInPairs(comparing, files);
            if (end == TakerDone) return comparing.verdict;
            if (end == AllTaken) break;
            inPairs = false; // read on from the failed block on this thread
            chunk = BlockSize;
            if (!fileLayer.seekTo(files.a, done) || !fileLayer.seekTo(files.b, done))
                return failed(twins, first, true, second, true, NotRead);
            continue;
        }
        uint32_t count = nextRead(done, &chunk, smaller);
        EachFile read = readBoth(files, reader, count);
        if (!read.a || !read.b) return failed(twins, first, !read.a, second, !read.b, NotRead);
        tallyChunk(comparing.tally, reader.bufferA, reader.bufferB, count);
        if (*record && !recordPivotChunk(*record, done, reader.bufferA, reader.bufferB, count)) {
            endPivotRecord(twins, *record, false);
            *record = nullptr;
        }
        done += count;
        if (!goesOn(comparing)) return comparing.verdict;
    }
    return {percentFrom(smaller, larger, comparing.tally.differing), true, false, true};
}

// compareOpenPair, and then the sizes and write times once more: a file written while the pair
// was read (or since its first open) has its row, and the pair no verdict. Two looks at each
// file per pair read, beside the two opens and the reads themselves.
PairVerdict compareInFull(TwinFolder& twins, uint32_t first, uint32_t second, PairReader& reader) {
    OpenPair files(twins, reader, true);
    if (!files.a || !files.b) return failed(twins, first, !files.a, second, !files.b, NotOpened);
    void* record = reader.pivoting ? startPivotRecord(twins, first, second) : nullptr;
    PairVerdict verdict = compareOpenPair(twins, first, second, reader, files, &record);
    EachFile changed = {};
    if (!verdict.failed) changed = changedWhileRead(twins, first, second, files);
    bool held = !verdict.failed && !changed.a && !changed.b;
    if (record) endPivotRecord(twins, record, held && verdict.read);
    if (verdict.failed) return verdict;
    if (!held) return failed(twins, first, changed.a, second, changed.b, ChangedWhileCompared);
    return verdict;
}

} // namespace

uint64_t readsWithin(uint32_t threshold, uint64_t held, uint64_t smaller) {
    if (held >= smaller) return smaller;
    uint64_t done = 0, chunk = settlingBytes(threshold, smaller);
    for (uint64_t next; (next = done + nextRead(done, &chunk, smaller)) <= held;) done = next;
    return done;
}

PairVerdict judgePair(TwinFolder& twins, uint32_t first, uint32_t second, PairReader& reader) {
    const TwinFile& a = twins.files[first];
    const TwinFile& b = twins.files[second];
    if (a.unusable || b.unusable) return {0, true};
    if (twins.equalSizesOnly && a.size != b.size) return {0, true};
    if (a.group == b.group) return {100, true};
    uint32_t known = knownPercent(twins, a, b, first, second);
    if (known != UINT32_MAX) return {known, true};
    PairVerdict verdict;
    if (judgeByPivot(twins, first, second, &verdict.percent))
        verdict.whole = true;
    else if (!judgeByStarts(twins, a, b, &verdict))
        verdict = compareInFull(twins, first, second, reader);
    if (verdict.whole && !verdict.failed) remember(twins, a, b, first, second, verdict.percent);
    return verdict;
}
