// The shared content of two files against a brute-force reference (the best alignment of runs of
// at least SharedRunLength bytes in the order of both), on the plain edits and on random small
// cases; and the program's settings on files of a megabyte, a failing read and a stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "compare/alignment.h"
#include "best_alignment.h"

namespace {

int64_t readString(void* context, uint64_t offset, uint8_t* into, uint32_t count) {
    const std::string& bytes = *static_cast<const std::string*>(context);
    uint64_t taken =
        std::min<uint64_t>(count, bytes.size() - std::min<uint64_t>(offset, bytes.size()));
    std::memcpy(into, bytes.data() + offset, taken);
    return int64_t(taken);
}

ByteSource sourceOf(const std::string& bytes) {
    return {readString, const_cast<std::string*>(&bytes), bytes.size()};
}

// What every alignment must be: runs in the order of both files, none shorter than
// SharedRunLength, every byte equal, adding up to the shared count.
void expectSound(const Alignment& found, const std::string& a, const std::string& b) {
    uint64_t endA = 0, endB = 0, bytes = 0;
    for (uint32_t place = 0; place < found.count; ++place) {
        const SharedRun& run = found.runs[place];
        ASSERT_GE(run.positionA, endA);
        ASSERT_GE(run.positionB, endB);
        ASSERT_GE(run.length, SharedRunLength);
        ASSERT_LE(run.positionA + run.length, a.size());
        ASSERT_LE(run.positionB + run.length, b.size());
        ASSERT_EQ(a.compare(run.positionA, run.length, b, run.positionB, run.length), 0)
            << "run " << place << " at " << run.positionA << " / " << run.positionB;
        endA = run.positionA + run.length, endB = run.positionB + run.length;
        bytes += run.length;
    }
    EXPECT_EQ(found.shared, bytes);
}

uint64_t sharedBytes(const std::string& a, const std::string& b,
                     const AlignmentSettings& settings) {
    Alignment found = alignSources(sourceOf(a), sourceOf(b), settings, nullptr);
    EXPECT_EQ(found.end, AlignmentEnd::Aligned);
    expectSound(found, a, b);
    uint64_t shared = found.shared;
    releaseAlignment(found);
    return shared;
}

std::string randomBytes(std::mt19937& random, size_t size, int letters = 256) {
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = char(random() % letters);
    return bytes;
}

// Comma-separated rows that share their shape and most of their text, as a log or export has.
std::string csvRows(int first, int count) {
    std::string rows;
    for (int row = first; row < first + count; ++row)
        rows.append(std::to_string(row))
            .append(",2027-01-04,Tarrow,")
            .append(std::to_string(row * 7 % 13))
            .append(",ok\n");
    return rows;
}

struct PlainCase {
    const char* name;
    std::string a, b;
};

std::vector<PlainCase> plainCases(size_t size) {
    std::mt19937 random(7);
    std::string base = randomBytes(random, size);
    std::string inserted = base, deleted = base, changed = base;
    inserted.insert(size / 3, "x");
    deleted.erase(size / 2, 1);
    changed[size / 4] = char(changed[size / 4] ^ 0x55);
    std::string rows = csvRows(1, int(size / 30)), moreRows = rows;
    moreRows.insert(rows.find('\n', rows.size() / 2) + 1, "999,2027-01-05,Tarrow,4,late\n");
    // Two edits apart leave a middle that only the anchors align.
    std::string twoRows = moreRows, headedInserted = randomBytes(random, 100) + inserted;
    twoRows.insert(twoRows.find('\n', twoRows.size() / 5) + 1, "998,2027-01-05,Tarrow,9,early\n");
    return {{"one byte inserted", base, inserted},
            {"one byte deleted", base, deleted},
            {"one byte changed", base, changed},
            {"header added", base, randomBytes(random, 100) + base},
            {"row inserted", rows, moreRows},
            {"two rows inserted", rows, twoRows},
            {"header added, one byte inserted", base, headedInserted},
            {"identical", base, base},
            {"disjoint", base, randomBytes(random, size)},
            {"block moved", base, base.substr(size / 2) + base.substr(0, size / 2)}};
}

TEST(CompareAlignment, MeetsTheBestAlignmentOnPlainEdits) {
    for (uint32_t page : {32u, 45u, AlignmentPage})
        for (const PlainCase& plain : plainCases(400)) {
            SCOPED_TRACE(std::string(plain.name) + ", page " + std::to_string(page));
            uint64_t best = bestAlignment(plain.a, plain.b);
            EXPECT_EQ(sharedBytes(plain.a, plain.b, {1, page, AlignmentMemory}), best);
            EXPECT_EQ(sharedBytes(plain.b, plain.a, {1, page, AlignmentMemory}), best);
        }
}

// Small alphabets make repeats everywhere, where a lookup has many places to choose from and runs
// overlap; whatever the spacing, nothing is counted that the best alignment does not hold.
TEST(CompareAlignment, NeverAboveTheBestOnRandomEdits) {
    std::mt19937 random(2027);
    for (int round = 0; round < 400; ++round) {
        int letters = std::vector<int>{2, 4, 256}[round % 3];
        std::string a = randomBytes(random, random() % 300, letters), b = a;
        for (int edit = int(random() % 6); edit > 0 && !b.empty(); --edit) {
            size_t at = random() % b.size(), length = 1 + random() % 40;
            switch (random() % 3) {
            case 0: b.insert(at, randomBytes(random, length, letters)); break;
            case 1: b.erase(at, length); break;
            default: b.insert(random() % (b.size() + 1), b.substr(at, length)); break;
            }
        }
        uint32_t gap = 1u << (round % 5), page = 32 + random() % 64;
        SCOPED_TRACE("round " + std::to_string(round));
        uint64_t best = bestAlignment(a, b);
        EXPECT_LE(sharedBytes(a, b, {gap, page, AlignmentMemory}), best);
        EXPECT_LE(sharedBytes(b, a, {gap, page, AlignmentMemory}), best);
    }
}

// At the program's spacing, and with a memory bound that forces a spacing sixteen times as
// wide, a megabyte keeps all it shares across each edit.
TEST(CompareAlignment, ProgramSettingsKeepEverySharedByteOfAMegabyte) {
    const size_t size = 1000000;
    const AlignmentSettings narrow = {AnchorGap, AlignmentPage, 64 * size / (16 * AnchorGap)};
    for (const PlainCase& plain : plainCases(size)) {
        if (std::string(plain.name) == "disjoint") continue;
        SCOPED_TRACE(plain.name);
        const std::string name = plain.name;
        uint64_t whole = name == "block moved"        ? size / 2
                         : name == "one byte changed" ? size - 1
                                                      : std::min(plain.a.size(), plain.b.size());
        for (const AlignmentSettings& settings : {ProgramAlignment, narrow}) {
            EXPECT_EQ(sharedBytes(plain.a, plain.b, settings), whole);
            EXPECT_EQ(sharedBytes(plain.b, plain.a, settings), whole);
        }
    }
}

TEST(CompareAlignment, SharedPercentIsOfTheLargerSizeRoundedDown) {
    EXPECT_EQ(sharedPercent(999999, 1000000, 1000001), 99u);
    EXPECT_EQ(sharedPercent(1000000, 1000000, 1000000), 100u);
    EXPECT_EQ(sharedPercent(0, 5, 7), 0u);
}

int64_t failPastHalf(void* context, uint64_t offset, uint8_t* into, uint32_t count) {
    const std::string& bytes = *static_cast<const std::string*>(context);
    if (offset + count > bytes.size() / 2) return -1;
    return readString(context, offset, into, count);
}

TEST(CompareAlignment, AFailedReadOrAStopCountsNothing) {
    std::mt19937 random(3);
    std::string a = randomBytes(random, 100000), b = "y" + a;
    for (int side = 0; side < 2; ++side) {
        ByteSource failing = {failPastHalf, &(side ? b : a), (side ? b : a).size()};
        Alignment found =
            side ? alignSources(sourceOf(a), failing, {AnchorGap, 4096, AlignmentMemory}, nullptr)
                 : alignSources(failing, sourceOf(b), {AnchorGap, 4096, AlignmentMemory}, nullptr);
        EXPECT_EQ(found.end, AlignmentEnd::ReadFailed);
        EXPECT_EQ(found.shared, 0u);
        EXPECT_EQ(found.count, 0u);
    }
    JobControl control;
    prepareJob(control);
    control.bytesTotal = a.size() + b.size();
    requestStop(control);
    Alignment stopped = alignSources(sourceOf(a), sourceOf(b), ProgramAlignment, &control);
    EXPECT_EQ(stopped.end, AlignmentEnd::Stopped);
    EXPECT_EQ(stopped.count, 0u);
    prepareJob(control);
    control.bytesTotal = a.size() + b.size();
    Alignment whole = alignSources(sourceOf(a), sourceOf(b), ProgramAlignment, &control);
    EXPECT_EQ(whole.shared, a.size());
    EXPECT_EQ(control.bytesDone.load(), a.size() + b.size()); // both sizes, no more
    EXPECT_EQ(control.progressPercent.load(), 100u);
    releaseAlignment(whole);
}

} // namespace
