// The folder search's counting at the sizes real folders reach: the threshold arithmetic near
// 2^64, counts of segments near and past 2^32, the grouping table's stamps past 2^32 slots, and
// the table of pair counts at its memory edge, set up directly rather than with huge files.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "twins/index.h"
#include "twins/threshold.h"

namespace {

// A number of up to 96 bits in three 32-bit digits, most significant first: enough for a size
// times a percentage, worked out the long way, as a reference the 32-bit build has too.
struct Wide {
    uint64_t digits[3];
};

Wide times(uint64_t size, uint32_t factor) {
    uint64_t low = (size & 0xFFFFFFFF) * factor, high = (size >> 32) * factor + (low >> 32);
    return {{high >> 32, high & 0xFFFFFFFF, low & 0xFFFFFFFF}};
}

Wide plus(Wide value, uint32_t add) {
    for (int digit = 2; digit >= 0 && add; --digit) {
        value.digits[digit] += add;
        add = uint32_t(value.digits[digit] >> 32);
        value.digits[digit] &= 0xFFFFFFFF;
    }
    return value;
}

// The quotient, saturated to 64 bits.
uint64_t over(Wide value, uint32_t divisor) {
    uint64_t rest = 0;
    for (uint64_t& digit : value.digits) {
        uint64_t part = (rest << 32) | digit;
        digit = part / divisor;
        rest = part % divisor;
    }
    return value.digits[0] ? UINT64_MAX : (value.digits[1] << 32) | value.digits[2];
}

TEST(TwinsCounting, ThresholdArithmeticIsExactToTheTop) {
    for (uint32_t threshold : {1u, 50u, 90u, 95u, 99u, 100u})
        for (uint64_t size :
             {uint64_t(1), uint64_t(99), uint64_t(UINT32_MAX), uint64_t(UINT32_MAX) + 1,
              UINT64_MAX / 100, UINT64_MAX / 95 * 94, UINT64_MAX - 1, UINT64_MAX}) {
            SCOPED_TRACE(std::to_string(threshold) + "% of " + std::to_string(size));
            EXPECT_EQ(thresholdPart(threshold, size), over(plus(times(size, threshold), 99), 100));
            EXPECT_EQ(largestPartner(threshold, size), over(times(size, 100), threshold));
        }
}

// A folder of files of `size` bytes, indexed at `threshold`, with its table of pair counts.
struct Indexed {
    TwinFolder twins = {};
    std::vector<TwinFile> files;
    Indexed(uint32_t count, uint64_t size, uint32_t threshold) : files(count) {
        for (TwinFile& file : files) file.size = size;
        twins.files = files.data();
        twins.count = count;
        twins.threshold = threshold;
        twins.segment = segmentFor(threshold);
        recount();
    }
    ~Indexed() { releasePairCounts(twins.shared); }
    // Every pair's count back to 0.
    void recount() {
        releasePairCounts(twins.shared);
        EXPECT_TRUE(twins.count < 2 || obtainPairCounts(twins, uint64_t(1) << 20) != 0);
    }
    uint64_t shared(uint32_t first, uint32_t second) const {
        uint64_t count = UINT64_MAX;
        EXPECT_TRUE(sharedSegments(twins.shared, first, second, &count));
        return count;
    }
};

// A file with no segment shared among few files keeps its pairs only on its frequent ones: a
// count past 2^32 must not wrap to a few and rule out a twin. At 95% a file of 80 × 2^32 bytes
// needs 2^32 equal segments with a partner of its size; at 90%, 40 × (2^32 + 3) bytes 2^32 + 3.
TEST(TwinsCounting, FrequentSegmentsPast32Bits) {
    struct Case {
        uint32_t threshold;
        uint64_t size, needed;
    };
    for (Case at : {Case{95, uint64_t(80) << 32, uint64_t(1) << 32},
                    Case{90, 40 * ((uint64_t(1) << 32) + 3), (uint64_t(1) << 32) + 3}}) {
        SCOPED_TRACE(at.threshold);
        Indexed folder(1, at.size, at.threshold);
        TwinFile& file = folder.files[0];
        file.frequent = at.needed;
        EXPECT_TRUE(indexMayPair(folder.twins, file));
        file.frequent = at.needed - 1;
        EXPECT_FALSE(indexMayPair(folder.twins, file));
        file.paired = true; // sharing a rare segment, it is left to its pairs
        EXPECT_TRUE(indexMayPair(folder.twins, file));
    }
}

// A pair's 32-bit count is consulted up to files of 2^32 - 1 segments, where its sum with the
// frequent counts is 64-bit; past that the pair is kept, whatever the counts say.
TEST(TwinsCounting, PairCountsAtTheirWidth) {
    uint64_t segments = UINT32_MAX, size = 16 * segments; // at 95%: 16-byte segments
    uint64_t needed = segments - (size - thresholdPart(95, size));
    Indexed folder(2, size, 95);
    addShared(folder.twins.shared, 0, 1, uint32_t(needed - 10));
    folder.files[0].frequent = folder.files[1].frequent = 10;
    EXPECT_TRUE(indexAllows(folder.twins, 0, 1));
    folder.files[1].frequent = 9;
    EXPECT_FALSE(indexAllows(folder.twins, 0, 1));
    folder.recount();
    addShared(folder.twins.shared, 0, 1, UINT32_MAX);
    folder.files[0].frequent = folder.files[1].frequent = UINT64_MAX - UINT32_MAX;
    EXPECT_TRUE(indexAllows(folder.twins, 0, 1));
    folder.files[0].size = folder.files[1].size = 16 * (segments + 1);
    folder.recount();
    folder.files[0].frequent = folder.files[1].frequent = 0;
    EXPECT_TRUE(indexAllows(folder.twins, 0, 1));
}

// Entries of the grouping table left from 2^32 slots before must not pass for the slot in hand:
// a 32-bit stamp would come round to them, join rows to a stale chain and overrun its members.
TEST(TwinsCounting, StaleTableEntriesPast32BitStamps) {
    Indexed folder(3, 4096, 95);
    uint32_t places[3] = {0, 1, 2}, segments[3] = {1, 1, 1}, tileRows[1] = {3};
    uint64_t tileStart[1] = {0};
    std::vector<uint32_t> hashes(3 * TileSlots);
    hashes[0] = hashes[TileSlots] = 0xABCD; // rows 0 and 1 share their segment
    hashes[2 * TileSlots] = 0x1234;
    Window window = {0,    16, 3, 3, 1, places, segments, 1, tileRows, tileStart, hashes.data(),
                     false};
    GroupScratch scratch = {};
    ASSERT_TRUE(obtainGroupScratch(scratch, 3));
    scratch.stamp = UINT32_MAX; // the next slot's stamp is 2^32
    for (uint32_t entry = 0; entry < scratch.tableSize; ++entry)
        scratch.table[entry] = {1, 0xABCD, 7, 5}; // what a slot 2^32 - 1 before left
    groupSlot(folder.twins, window, scratch, 0);
    flushShared(folder.twins, scratch);
    EXPECT_EQ(folder.shared(0, 1), 1u); // the pair (0, 1) once
    EXPECT_EQ(folder.shared(0, 2) + folder.shared(1, 2), 0u);
    EXPECT_TRUE(folder.files[0].paired && folder.files[1].paired && !folder.files[2].paired);
    EXPECT_EQ(folder.files[0].frequent + scratch.frequent[0], 0u);
    releaseGroupScratch(scratch);
}

// A table of the pairs met: exact counts from every worker at once,
// the smallest table at its memory edge, and a table that fills says it can no longer tell.
TEST(TwinsCounting, SparsePairCounts) {
    TwinFolder twins = {};
    twins.count = 100000; // one count per pair would take 20 GB
    ASSERT_NE(obtainPairCounts(twins, uint64_t(64) << 20), 0u);
    std::vector<std::thread> workers;
    for (int worker = 0; worker < 4; ++worker)
        workers.emplace_back([&] {
            for (uint32_t place = 0; place + 1 < 20000; ++place)
                addShared(twins.shared, place, place + 1 + place % 7);
        });
    for (std::thread& worker : workers) worker.join();
    uint64_t shared = 0;
    for (uint32_t place = 0; place + 1 < 20000; place += 997) {
        ASSERT_TRUE(sharedSegments(twins.shared, place, place + 1 + place % 7, &shared));
        EXPECT_EQ(shared, 4u);
        ASSERT_TRUE(sharedSegments(twins.shared, place, 99999, &shared));
        EXPECT_EQ(shared, 0u);
    }
    // Each file's partners met, by place, the pairs' places told back from the table's keys.
    addShared(twins.shared, 99998, 99999);
    addShared(twins.shared, 12345, 99999);
    listPairsMet(twins);
    ASSERT_NE(twins.shared.metAt, nullptr);
    auto met = [&](uint32_t place) {
        return std::vector<uint32_t>(twins.shared.met + twins.shared.metAt[place],
                                     twins.shared.met + twins.shared.metAt[place + 1]);
    };
    EXPECT_EQ(met(0), std::vector<uint32_t>{1});
    EXPECT_EQ(met(13), (std::vector<uint32_t>{6, 20})); // 6 + 1 + 6 and 13 + 1 + 6
    EXPECT_EQ(met(99999), (std::vector<uint32_t>{12345, 99998}));
    EXPECT_EQ(met(50000), std::vector<uint32_t>{});
    releasePairCounts(twins.shared);

    uint64_t least = 4096 * 12 * 4; // the smallest table in a quarter of the bound
    EXPECT_EQ(obtainPairCounts(twins, least - 1), 0u);
    EXPECT_EQ(obtainPairCounts(twins, least), 4096u * 12);
    for (uint32_t pair = 0; pair < 4096 / 4 * 3; ++pair) addShared(twins.shared, pair, 99999);
    EXPECT_TRUE(sharedSegments(twins.shared, 0, 99999, &shared));
    EXPECT_EQ(shared, 1u);
    addShared(twins.shared, 50000, 99999);
    EXPECT_FALSE(sharedSegments(twins.shared, 0, 99999, &shared));
    listPairsMet(twins); // a filled table cannot tell every pair it met
    EXPECT_EQ(twins.shared.metAt, nullptr);
    releasePairCounts(twins.shared);
}

} // namespace
