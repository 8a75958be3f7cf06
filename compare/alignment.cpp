// The shared content of two files. The smaller file's anchors (the places whose last
// SharedRunLength bytes hash to a value with its top bits clear, so that both files choose the
// same places in the content they share, wherever it lies) are indexed by a hash of those bytes.
// The larger file is then scanned for its own anchors; each is looked up, its candidates compared
// byte for byte and the one that matches widened byte by byte both ways into a run, and the scan
// goes on after the run. Last, the heaviest chain of runs in the order of both files is taken,
// a run that overlaps the one before it in the smaller file cut short by the overlap.
#include "compare/alignment.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/percent.h"
#include "files/files.h"

namespace {

// The gear hash below (shift one place, add the byte's number) forgets a byte once it has been
// shifted out of 32 bits: its value is a function of the last 32 bytes alone, so a scan may start
// it afresh anywhere and an anchor depends on nothing outside the run.
constexpr uint32_t Window = SharedRunLength;
static_assert(Window == 32, "the gear hash spans 32 bytes");
constexpr uint32_t PageSlots = 4;      // pages of each file held at once
constexpr uint32_t MostCandidates = 8; // places of the smaller file tried per anchor
constexpr uint32_t CompareStep = 256;  // bytes compared at once before a byte loop finds where
constexpr uint64_t NoPage = ~uint64_t(0);
// The bytes each run found costs, with its part of the chain's trees and the result.
constexpr uint64_t RunCost = 128;

// The gear hash's number for each byte value, 32 bits of GearNumbers.
constexpr std::array<uint32_t, 256> makeGear() {
    std::array<uint32_t, 256> gear = {};
    for (uint32_t value = 0; value < 256; ++value) gear[value] = uint32_t(GearNumbers[value] >> 16);
    return gear;
}
constexpr std::array<uint32_t, 256> Gear = makeGear();

// A file read through a few cached pages, so that the scans, the comparisons and the widening
// of runs take what they need wherever it lies while the memory stays a few pages.
struct Pages {
    const ByteSource* source;
    uint32_t pageSize;
    uint8_t* memory;             // PageSlots pages of pageSize bytes
    uint64_t start[PageSlots];   // the file offset each slot holds, or NoPage
    uint32_t length[PageSlots];  // bytes it holds: pageSize but at the end of the file
    uint32_t lastUse[PageSlots]; // the clock at its last use; the oldest is read over
    uint32_t clock;
    bool failed; // a read failed or came back short: nothing found since may be trusted
};

// The bytes of the page holding `position` (below the size): the page, the place of
// `position` in it and the page's length; false when its read failed.
bool locate(Pages& pages, uint64_t position, const uint8_t** page, uint32_t* at, uint32_t* length) {
    uint64_t first = position - position % pages.pageSize;
    uint32_t slot = 0;
    while (slot < PageSlots && pages.start[slot] != first) ++slot;
    if (slot == PageSlots) {
        slot = uint32_t(std::min_element(pages.lastUse, pages.lastUse + PageSlots) - pages.lastUse);
        uint32_t count = uint32_t(std::min<uint64_t>(pages.pageSize, pages.source->size - first));
        uint8_t* into = pages.memory + uint64_t(slot) * pages.pageSize;
        pages.start[slot] = NoPage;
        if (pages.source->readAt(pages.source->context, first, into, count) != int64_t(count)) {
            pages.failed = true;
            return false;
        }
        pages.start[slot] = first;
        pages.length[slot] = count;
    }
    pages.lastUse[slot] = ++pages.clock;
    *page = pages.memory + uint64_t(slot) * pages.pageSize;
    *at = uint32_t(position - first);
    *length = pages.length[slot];
    return true;
}

// How many of the `count` bytes at `a` and `b` are equal before the first that differs.
uint32_t sameAhead(const uint8_t* a, const uint8_t* b, uint32_t count) {
    uint32_t done = 0;
    while (done + CompareStep <= count && std::memcmp(a + done, b + done, CompareStep) == 0)
        done += CompareStep;
    while (done < count && a[done] == b[done]) ++done;
    return done;
}

// How many of the `count` bytes before `aEnd` and `bEnd` are equal, going back from the ends.
uint32_t sameBehind(const uint8_t* aEnd, const uint8_t* bEnd, uint32_t count) {
    uint32_t done = 0;
    while (done + CompareStep <= count &&
           std::memcmp(aEnd - done - CompareStep, bEnd - done - CompareStep, CompareStep) == 0)
        done += CompareStep;
    while (done < count && aEnd[-1 - int64_t(done)] == bEnd[-1 - int64_t(done)]) ++done;
    return done;
}

// The bytes equal from `x` in one file and `y` in the other, at most `limit`: ahead from them,
// or (`back`) going back over the bytes before them.
uint64_t matchBytes(Pages& one, uint64_t x, Pages& other, uint64_t y, uint64_t limit, bool back) {
    uint64_t done = 0;
    while (done < limit) {
        const uint8_t *pageX, *pageY;
        uint32_t atX, atY, lengthX, lengthY;
        if (!locate(one, back ? x - done - 1 : x + done, &pageX, &atX, &lengthX) ||
            !locate(other, back ? y - done - 1 : y + done, &pageY, &atY, &lengthY))
            break;
        // Back, a page holds the bytes up to and with the one located; ahead, from it on.
        uint32_t count = uint32_t(std::min<uint64_t>(
            {back ? atX + 1u : lengthX - atX, back ? atY + 1u : lengthY - atY, limit - done}));
        uint32_t same = back ? sameBehind(pageX + atX + 1, pageY + atY + 1, count)
                             : sameAhead(pageX + atX, pageY + atY, count);
        done += same;
        if (same < count) break;
    }
    return done;
}

uint64_t matchAhead(Pages& one, uint64_t x, Pages& other, uint64_t y, uint64_t limit) {
    return matchBytes(one, x, other, y, limit, false);
}

uint64_t matchBehind(Pages& one, uint64_t x, Pages& other, uint64_t y, uint64_t limit) {
    return matchBytes(one, x, other, y, limit, true);
}

// The hash an anchor is indexed by: of the Window bytes from `start`, whatever pages hold them.
bool windowKey(Pages& pages, uint64_t start, uint64_t* key) {
    uint8_t bytes[Window];
    for (uint32_t done = 0; done < Window;) {
        const uint8_t* page;
        uint32_t at, length;
        if (!locate(pages, start + done, &page, &at, &length)) return false;
        uint32_t count = std::min(Window - done, length - at);
        std::memcpy(bytes + done, page + at, count);
        done += count;
    }
    uint64_t hash = hashBytes(bytes, Window);
    *key = hash;
    return true;
}

struct Anchor {
    uint64_t key;
    uint64_t start; // of its Window bytes in the smaller file
};

// One alignment's state. X is the smaller file (indexed), Y the larger (scanned).
struct Aligning {
    Pages x, y;
    uint32_t topMask;  // an anchor's hash has these bits clear
    uint64_t leastGap; // the index takes an anchor only this far past the one it took before
    Anchor* anchors;
    uint64_t anchorCount;
    SharedRun* runs; // found, in the order of Y, none overlapping another in Y
    uint64_t runCount, runRoom;
    JobControl* control;  // the job that stops it, or null
    JobControl* progress; // the job whose bytes done it tells, or null
    bool stopped;
};

bool keepGoing(Aligning& aligning) {
    if (aligning.control && aligning.control->state != Running) aligning.stopped = true;
    return !aligning.stopped && !aligning.x.failed && !aligning.y.failed;
}

// Adds `bytes` (below 0: takes back) to the job's bytes done and its percentage.
void tellDone(JobControl* job, int64_t bytes) {
    if (!job) return;
    JobControl& control = *job;
    uint64_t done = control.bytesDone.fetch_add(uint64_t(bytes)) + uint64_t(bytes);
    control.progressPercent = wholePercent(std::min(done, control.bytesTotal.load()),
                                           std::max<uint64_t>(control.bytesTotal, 1));
}

void addDone(Aligning& aligning, uint64_t bytes) {
    tellDone(aligning.progress, int64_t(bytes));
}

// The anchor spacing that keeps the index of `smaller` bytes within half the memory bound: every
// indexed anchor lies at least half a spacing past the one before.
uint32_t spacingFor(uint64_t smaller, const AlignmentSettings& settings) {
    uint64_t gap = std::max<uint32_t>(settings.anchorGap, 1);
    while ((smaller / std::max<uint64_t>(gap / 2, 1) + 1) * sizeof(Anchor) >
               settings.memoryBound / 2 &&
           gap < (1u << 30))
        gap *= 2;
    return uint32_t(gap);
}

uint32_t maskFor(uint32_t gap) {
    uint32_t bits = 0;
    while ((1u << bits) < gap) ++bits;
    return bits == 0 ? 0 : ~(~0u >> bits);
}

// Indexes the anchors of X, then sorts them by key; false without the memory or on a failed read.
bool indexSmaller(Aligning& aligning) {
    const uint64_t size = aligning.x.source->size;
    uint64_t room = size / aligning.leastGap + 1;
    aligning.anchors = reinterpret_cast<Anchor*>(obtainBytes(room * sizeof(Anchor)));
    if (!aligning.anchors) return false;
    uint32_t hash = 0;
    uint64_t nextAllowed = 0;
    for (uint64_t position = 0; position < size && keepGoing(aligning);) {
        const uint8_t* page;
        uint32_t at, length;
        if (!locate(aligning.x, position, &page, &at, &length)) break;
        const uint64_t pageFrom = position;
        for (uint32_t place = at; place < length; ++place, ++position) {
            hash = (hash << 1) + Gear[page[place]];
            if (position + 1 < Window || (hash & aligning.topMask) != 0) continue;
            uint64_t start = position + 1 - Window;
            if (start < nextAllowed || aligning.anchorCount == room) continue;
            Anchor& anchor = aligning.anchors[aligning.anchorCount];
            if (!windowKey(aligning.x, start, &anchor.key)) return false;
            anchor.start = start;
            ++aligning.anchorCount;
            nextAllowed = start + aligning.leastGap;
            // The key's read may have taken the page's slot; take it again.
            if (!locate(aligning.x, position, &page, &at, &length)) return false;
        }
        addDone(aligning, position - pageFrom);
    }
    std::sort(aligning.anchors, aligning.anchors + aligning.anchorCount,
              [](const Anchor& one, const Anchor& other) {
                  return one.key < other.key || (one.key == other.key && one.start < other.start);
              });
    return keepGoing(aligning);
}

// The run through X at `start` and Y at `at` when their Window bytes match: widened back as far
// as `lastEnd` in Y and ahead to the first differing byte; length 0 when they differ.
SharedRun widen(Aligning& aligning, uint64_t start, uint64_t at, uint64_t lastEnd) {
    const uint64_t sizeX = aligning.x.source->size, sizeY = aligning.y.source->size;
    if (start + Window > sizeX || matchAhead(aligning.x, start, aligning.y, at, Window) < Window)
        return {};
    uint64_t back = matchBehind(aligning.x, start, aligning.y, at, std::min(start, at - lastEnd));
    uint64_t ahead = matchAhead(aligning.x, start + Window, aligning.y, at + Window,
                                std::min(sizeX - start, sizeY - at) - Window);
    return {start - back, at - back, back + Window + ahead};
}

// The longest run through the anchor whose Window bytes start at `at` in Y: through each
// indexed place with its key, and through the place on the diagonal of the run before (after a
// changed byte the content goes on there, however often it repeats elsewhere).
SharedRun runThrough(Aligning& aligning, uint64_t at, uint64_t lastEnd) {
    SharedRun best = {};
    uint64_t key;
    if (!windowKey(aligning.y, at, &key)) return best;
    const Anchor* first =
        std::lower_bound(aligning.anchors, aligning.anchors + aligning.anchorCount, key,
                         [](const Anchor& anchor, uint64_t wanted) { return anchor.key < wanted; });
    const Anchor* end = aligning.anchors + aligning.anchorCount;
    for (uint32_t tried = 0; first != end && first->key == key && tried < MostCandidates;
         ++first, ++tried) {
        SharedRun run = widen(aligning, first->start, at, lastEnd);
        if (run.length > best.length) best = run;
    }
    if (aligning.runCount != 0) {
        const SharedRun& before = aligning.runs[aligning.runCount - 1];
        if (at + before.positionA >= before.positionB) {
            SharedRun run = widen(aligning, at + before.positionA - before.positionB, at, lastEnd);
            if (run.length > best.length) best = run;
        }
    }
    return best;
}

// The next run of Y from `from` on; length 0 at the end of Y, or once the alignment must stop.
SharedRun nextRun(Aligning& aligning, uint64_t from) {
    const uint64_t size = aligning.y.source->size;
    uint32_t hash = 0;
    for (uint64_t position = from; position < size && keepGoing(aligning);) {
        const uint8_t* page;
        uint32_t at, length;
        if (!locate(aligning.y, position, &page, &at, &length)) break;
        for (uint32_t place = at; place < length; ++place, ++position) {
            hash = (hash << 1) + Gear[page[place]];
            if (position + 1 < from + Window || (hash & aligning.topMask) != 0) continue;
            SharedRun run = runThrough(aligning, position + 1 - Window, from);
            if (run.length != 0) {
                addDone(aligning, run.positionB + run.length - from);
                return run;
            }
            // The lookup may have taken the page's slot; take it again from the next byte.
            ++position;
            break;
        }
    }
    addDone(aligning, size - std::min(from, size));
    return {};
}

// Finds the runs of Y in its order; false without the memory for them or when it must stop.
bool findRuns(Aligning& aligning, uint64_t memoryBound) {
    aligning.runRoom = std::max<uint64_t>(memoryBound / 2 / RunCost, 1);
    uint64_t room = std::min<uint64_t>(aligning.runRoom, 1024);
    aligning.runs = reinterpret_cast<SharedRun*>(obtainBytes(room * sizeof(SharedRun)));
    if (!aligning.runs) return false;
    for (uint64_t from = 0; aligning.runCount < aligning.runRoom;) {
        SharedRun run = nextRun(aligning, from);
        if (run.length == 0) break;
        if (aligning.runCount == room) {
            uint64_t more = std::min(room * 2, aligning.runRoom);
            auto* grown = reinterpret_cast<SharedRun*>(obtainBytes(more * sizeof(SharedRun)));
            if (!grown) return false;
            std::memcpy(grown, aligning.runs, room * sizeof(SharedRun));
            releaseBytes(aligning.runs);
            aligning.runs = grown, room = more;
        }
        aligning.runs[aligning.runCount++] = run;
        from = run.positionB + run.length;
    }
    return keepGoing(aligning);
}

// The best chain's value ending at some run, and that run.
struct Best {
    int64_t value;
    uint32_t run;
};
constexpr Best NoBest = {INT64_MIN, 0};

// A tree of maxima over the places of the runs' ends in X, updated at a place, asked over a range.
struct MaxTree {
    Best* nodes;
    uint64_t leaves;
};

void raise(MaxTree& tree, uint64_t place, Best best) {
    for (uint64_t node = place + tree.leaves; node >= 1; node /= 2)
        if (best.value > tree.nodes[node].value) tree.nodes[node] = best;
}

// The best over places [from, to).
Best highest(const MaxTree& tree, uint64_t from, uint64_t to) {
    Best best = NoBest;
    for (uint64_t low = from + tree.leaves, high = to + tree.leaves; low < high;
         low /= 2, high /= 2) {
        if (low & 1) {
            if (tree.nodes[low].value > best.value) best = tree.nodes[low];
            ++low;
        }
        if (high & 1) {
            --high;
            if (tree.nodes[high].value > best.value) best = tree.nodes[high];
        }
    }
    return best;
}

// The heaviest chain of the runs in the order of both files. A run's chain comes after a run
// ending at or before its start in X, or after one ending within it (but SharedRunLength before
// its end or more), the run then cut by the overlap; Y needs no test, since the runs were found in
// its order without overlap. Leaves the chain in `chain`, its length in `count`, and returns its
// bytes; -1 without the memory.
int64_t heaviestChain(const Aligning& aligning, SharedRun** chain, uint32_t* count) {
    const uint64_t n = aligning.runCount;
    const SharedRun* runs = aligning.runs;
    auto* ends = reinterpret_cast<uint64_t*>(obtainBytes(n * 8));
    auto* value = reinterpret_cast<int64_t*>(obtainBytes(n * 8));
    auto* before = reinterpret_cast<uint32_t*>(obtainBytes(n * 4));
    auto* nodes = reinterpret_cast<Best*>(obtainBytes(n * 4 * sizeof(Best)));
    int64_t total = -1;
    if (ends && value && before && nodes) {
        for (uint64_t run = 0; run < n; ++run) ends[run] = runs[run].positionA + runs[run].length;
        std::sort(ends, ends + n);
        uint64_t places = uint64_t(std::unique(ends, ends + n) - ends);
        std::fill(nodes, nodes + n * 4, NoBest);
        MaxTree plain = {nodes, places}, cut = {nodes + 2 * places, places};
        auto placeOf = [&](uint64_t offset) {
            return uint64_t(std::upper_bound(ends, ends + places, offset) - ends);
        };
        uint32_t bestRun = 0;
        for (uint32_t run = 0; run < n; ++run) {
            const uint64_t start = runs[run].positionA, end = start + runs[run].length;
            Best after = highest(plain, 0, placeOf(start));
            Best within = highest(cut, placeOf(start), placeOf(end - Window));
            value[run] = int64_t(runs[run].length);
            before[run] = run;
            if (after.value > 0) value[run] += after.value, before[run] = after.run;
            if (within.value != INT64_MIN && within.value + int64_t(end) > value[run])
                value[run] = within.value + int64_t(end), before[run] = within.run;
            raise(plain, placeOf(end) - 1, {value[run], run});
            raise(cut, placeOf(end) - 1, {value[run] - int64_t(end), run});
            if (value[run] > value[bestRun]) bestRun = run;
        }
        uint32_t length = 1;
        for (uint32_t run = bestRun; before[run] != run; run = before[run]) ++length;
        *chain = reinterpret_cast<SharedRun*>(obtainBytes(uint64_t(length) * sizeof(SharedRun)));
        if (*chain) {
            *count = length;
            uint32_t run = bestRun;
            for (uint32_t place = length; place-- > 0; run = before[run]) {
                SharedRun kept = runs[run];
                if (before[run] != run) {
                    const SharedRun& prior = runs[before[run]];
                    uint64_t priorEnd = prior.positionA + prior.length;
                    uint64_t cutBy = priorEnd > kept.positionA ? priorEnd - kept.positionA : 0;
                    kept = {kept.positionA + cutBy, kept.positionB + cutBy, kept.length - cutBy};
                }
                (*chain)[place] = kept;
            }
            total = value[bestRun];
        }
    }
    releaseBytes(ends);
    releaseBytes(value);
    releaseBytes(before);
    releaseBytes(nodes);
    return total;
}

Pages pagesOf(const ByteSource& source, uint32_t pageSize) {
    Pages pages = {};
    pages.source = &source;
    pages.pageSize = std::max(pageSize, Window);
    pages.memory = obtainBytes(uint64_t(pages.pageSize) * PageSlots);
    std::fill(pages.start, pages.start + PageSlots, NoPage);
    return pages;
}

AlignmentEnd endOf(const Aligning& aligning, bool done) {
    if (aligning.x.failed || aligning.y.failed) return AlignmentEnd::ReadFailed;
    if (aligning.stopped) return AlignmentEnd::Stopped;
    return done ? AlignmentEnd::Aligned : AlignmentEnd::NoMemory;
}

// Aligns the two sources through the index of the smaller one's anchors.
Alignment alignByAnchors(const ByteSource& a, const ByteSource& b,
                         const AlignmentSettings& settings, JobControl* control,
                         JobControl* progress) {
    const bool aIsSmaller = a.size <= b.size;
    const ByteSource& smaller = aIsSmaller ? a : b;
    const ByteSource& larger = aIsSmaller ? b : a;
    Aligning aligning = {};
    aligning.x = pagesOf(smaller, settings.pageSize);
    aligning.y = pagesOf(larger, settings.pageSize);
    uint32_t gap = spacingFor(smaller.size, settings);
    aligning.topMask = maskFor(gap);
    aligning.leastGap = std::max<uint32_t>(gap / 2, 1);
    aligning.control = control;
    aligning.progress = progress;
    Alignment result = {nullptr, 0, 0, AlignmentEnd::Aligned};
    bool done = aligning.x.memory && aligning.y.memory;
    if (done && smaller.size >= Window) {
        done = indexSmaller(aligning) && findRuns(aligning, settings.memoryBound);
        if (done && aligning.runCount != 0) {
            int64_t shared = heaviestChain(aligning, &result.runs, &result.count);
            done = shared >= 0;
            result.shared = done ? uint64_t(shared) : 0;
        }
    } else if (done) {
        addDone(aligning, a.size + b.size);
    }
    result.end = endOf(aligning, done);
    if (result.end != AlignmentEnd::Aligned) releaseAlignment(result);
    if (!aIsSmaller)
        for (uint32_t run = 0; run < result.count; ++run)
            std::swap(result.runs[run].positionA, result.runs[run].positionB);
    releaseBytes(aligning.anchors);
    releaseBytes(aligning.runs);
    releaseBytes(aligning.x.memory);
    releaseBytes(aligning.y.memory);
    return result;
}

// The part of a source from `from` on, read as a source of its own.
struct Part {
    const ByteSource* source;
    uint64_t from;
};

int64_t readPart(void* context, uint64_t offset, uint8_t* into, uint32_t count) {
    const Part& part = *static_cast<const Part*>(context);
    return part.source->readAt(part.source->context, part.from + offset, into, count);
}

// The bytes the two files have equal from their starts (`fromEnd` false) or back from their ends,
// at most `limit`, compared a few pages at a time so that a stop is seen; false when a read failed
// or the job stopped.
bool commonEdge(Pages& a, Pages& b, bool fromEnd, uint64_t limit, JobControl* control,
                JobControl* progress, uint64_t* equal) {
    const uint64_t step = uint64_t(a.pageSize) * 16;
    *equal = 0;
    while (*equal < limit) {
        uint64_t count = std::min(step, limit - *equal), same;
        if (fromEnd)
            same = matchBehind(a, a.source->size - *equal, b, b.source->size - *equal, count);
        else
            same = matchAhead(a, *equal, b, *equal, count);
        *equal += same;
        tellDone(progress, int64_t(2 * same));
        if (a.failed || b.failed || (control && control->state != Running)) return false;
        if (same < count) break;
    }
    return true;
}

} // namespace

uint64_t hashBytes(const uint8_t* bytes, uint32_t count) {
    uint64_t hash = count;
    uint32_t done = 0;
    for (; done + 8 <= count; done += 8) {
        uint64_t value;
        std::memcpy(&value, bytes + done, 8);
        hash = (hash ^ value) * 0x9E3779B97F4A7C15ull;
        hash ^= hash >> 29;
    }
    for (; done < count; ++done) hash = (hash ^ bytes[done]) * 0x100000001B3ull;
    return hash ^ (hash >> 32);
}

// Most edits leave the files a long common start and end: comparing those costs one read of
// each, and only what lies between is indexed. Each counts only when it is a run by itself.
Alignment alignSources(const ByteSource& a, const ByteSource& b, const AlignmentSettings& settings,
                       JobControl* control, bool showsProgress) {
    JobControl* progress = showsProgress ? control : nullptr;
    Pages edgeA = pagesOf(a, settings.pageSize), edgeB = pagesOf(b, settings.pageSize);
    uint64_t least = std::min(a.size, b.size), start = 0, end = 0;
    bool compared = edgeA.memory && edgeB.memory &&
                    commonEdge(edgeA, edgeB, false, least, control, progress, &start) &&
                    commonEdge(edgeA, edgeB, true, least - start, control, progress, &end);
    bool failed = edgeA.failed || edgeB.failed;
    releaseBytes(edgeA.memory);
    releaseBytes(edgeB.memory);
    if (!compared) {
        AlignmentEnd why = failed                           ? AlignmentEnd::ReadFailed
                           : !edgeA.memory || !edgeB.memory ? AlignmentEnd::NoMemory
                                                            : AlignmentEnd::Stopped;
        return {nullptr, 0, 0, why};
    }
    // A common edge shorter than a run is left to the alignment, which reads it again.
    for (uint64_t* edge : {&start, &end})
        if (*edge < Window) {
            tellDone(progress, -2 * int64_t(*edge));
            *edge = 0;
        }
    Part partA = {&a, start}, partB = {&b, start};
    Alignment middle =
        alignByAnchors({readPart, &partA, a.size - start - end},
                       {readPart, &partB, b.size - start - end}, settings, control, progress);
    if (middle.end != AlignmentEnd::Aligned || (start == 0 && end == 0)) return middle;
    Alignment whole = {nullptr, middle.count + (start != 0) + (end != 0),
                       middle.shared + start + end, AlignmentEnd::Aligned};
    whole.runs =
        reinterpret_cast<SharedRun*>(obtainBytes(uint64_t(whole.count) * sizeof(SharedRun)));
    if (!whole.runs) {
        releaseAlignment(middle);
        return {nullptr, 0, 0, AlignmentEnd::NoMemory};
    }
    uint32_t place = 0;
    if (start != 0) whole.runs[place++] = {0, 0, start};
    for (uint32_t run = 0; run < middle.count; ++run)
        whole.runs[place++] = {middle.runs[run].positionA + start,
                               middle.runs[run].positionB + start, middle.runs[run].length};
    if (end != 0) whole.runs[place++] = {a.size - end, b.size - end, end};
    releaseAlignment(middle);
    return whole;
}

void releaseAlignment(Alignment& alignment) {
    releaseBytes(alignment.runs);
    alignment.runs = nullptr;
    alignment.count = 0;
    alignment.shared = 0;
}

uint32_t sharedPercent(uint64_t shared, uint64_t sizeA, uint64_t sizeB) {
    uint64_t larger = std::max(sizeA, sizeB);
    return larger == 0 ? 100 : wholePercent(shared, larger);
}
