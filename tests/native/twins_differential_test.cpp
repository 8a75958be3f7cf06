// The fast folder search against the plain one (every pair read in full by compareFiles) on
// generated folders: the same rows in the same order, the same closing row, the same progress
// as each row is written, in both folder modes, whatever memory the early checks are given.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "compare/engine.h"
#include "compare/text.h"
#include "fixtures.h"
#include "plain_search.h"
#include "recorder.h"

namespace {

const FileLayer realLayer = fileLayer;

// What one search leaves for the comparison.
struct SearchOutcome {
    uint32_t result;
    std::vector<RecordedRow> rows;
    std::vector<std::string> progressAtRows;
    uint32_t progress;
    std::string currentName;
    bool operator==(const SearchOutcome&) const = default;
};

void PrintTo(const SearchOutcome& outcome, std::ostream* out) {
    *out << outcome.result << " twins, progress " << outcome.progress << ", rows:";
    for (const RecordedRow& row : outcome.rows)
        *out << "\n  " << row.index << " " << row.first << " | " << row.second << " | "
             << row.third;
}

// Sets the state as the Start command does in a folder mode and runs `search`; `stopAtRow`
// rows in, it does what the Abort command does.
SearchOutcome runWith(const std::function<uint32_t()>& search, CompareMode mode,
                      const std::string& folder, uint32_t threshold, int stopAtRow = -1) {
    recorder = Recorder();
    recorder.afterRow = [stopAtRow] {
        if (int(recorder.rows.size()) == stopAtRow) requestStop();
    };
    app.compareMode = mode;
    copyText(folder.c_str(), app.pathA);
    app.similarityThreshold = threshold;
    app.abortRequested = 0;
    app.progressPercent = 0;
    app.currentName[0] = '\0';
    app.runState = Running;
    uint32_t result = search();
    return {result, recorder.rows, recorder.progressAtRows, app.progressPercent, app.currentName};
}

using Bytes = std::string;

struct Generator {
    std::mt19937_64 random;
    explicit Generator(uint64_t seed) : random(seed) {}
    Bytes bytes(size_t size, int alphabet = 256) {
        Bytes made(size, '\0');
        for (char& byte : made) byte = char(random() % alphabet);
        return made;
    }
};

// `bytes` with `count` bytes changed, spread evenly over [from, to).
Bytes changed(Bytes bytes, size_t count, size_t from, size_t to) {
    for (size_t step = 0; step < count; ++step) {
        size_t place = from + size_t(uint64_t(to - from) * step / count); // wide in 32 bits too
        bytes[place] = char(bytes[place] ^ 0x55);
    }
    return bytes;
}

class TwinsDifferential : public testing::Test {
  protected:
    ScratchFolder folder{"twins-differential"};
    void TearDown() override { fileLayer = realLayer; }
    void add(const std::string& name, const Bytes& bytes) { writeFile(folder / name, bytes); }

    // The plain search once per mode and threshold; the fast one with each memory bound.
    void expectSameAsPlain(const std::vector<uint32_t>& thresholds = {95},
                           const std::vector<uint32_t>& bounds = {TwinMemoryBound, 3000, 0}) {
        for (CompareMode mode : {DirectoryMode, QuickDirMode})
            for (uint32_t threshold : thresholds) {
                SearchOutcome plain = runWith([] { return plainSearchFolder(nullptr); }, mode,
                                              folder.path, threshold);
                for (uint32_t bound : bounds) {
                    SCOPED_TRACE("mode " + std::to_string(mode) + ", threshold " +
                                 std::to_string(threshold) + ", bound " + std::to_string(bound));
                    EXPECT_EQ(runWith([bound] { return searchFolderWithin(nullptr, bound); }, mode,
                                      folder.path, threshold),
                              plain);
                }
            }
    }
};

// Sizes equal, within 5% and far apart; identical, near and unrelated contents; empty files and
// a sub-folder whose files are twins but never looked at.
TEST_F(TwinsDifferential, AMixedFolder) {
    Generator make(1);
    Bytes base = make.bytes(150000), other = make.bytes(150000);
    add("base", base);
    add("copy1", base);
    add("copy2", base);
    add("near99", changed(base, 1500, 0, base.size()));
    add("near-late", changed(base, 3000, 140000, base.size())); // all past the first bytes held
    add("within5", base.substr(0, 144000));
    add("within5-near", changed(base.substr(0, 146000), 2000, 0, 146000));
    add("unrelated-same-size", other);
    add("unrelated-copy", other);
    add("unrelated-close", make.bytes(149000));
    add("two-letters-a", make.bytes(150000, 2)); // unrelated, yet half their bytes agree
    add("two-letters-b", make.bytes(150000, 2));
    add("far-apart", base.substr(0, 20000));
    add("small", "a small file");
    add("small-twin", "a small file");
    add("small-near", "a small fil!");
    add("empty1", "");
    add("empty2", "");
    std::filesystem::create_directory(folder / "inner");
    writeFile(folder / "inner" + PathSeparator + "base", base);
    expectSameAsPlain();
}

// Pairs right at the threshold, settled by each stage in turn: by sizes alone, by the first
// bytes held, and by reading, where the allowance of differing bytes is met exactly or missed
// by one byte.
TEST_F(TwinsDifferential, PairsAtTheThreshold) {
    Generator make(2);
    Bytes base = make.bytes(100000); // 95% allows 5,000 differing bytes
    add("base", base);
    add("at95-early", changed(base, 5000, 0, 6000)); // within the first bytes held
    add("at94-early", changed(base, 5001, 0, 6000));
    add("at95-late", changed(base, 5000, 90000, 100000)); // past them: read to the end
    add("at94-late", changed(base, 5001, 90000, 100000));
    add("at94-spread", changed(base, 5001, 0, 100000));
    add("short95", base.substr(0, 95000)); // 95,000 × 100 = 95 × 100,000: 95 exactly
    add("short94", base.substr(0, 94999));
    add("long95", base + make.bytes(5263)); // 100,000 × 100 ÷ 105,263 = 95.0002
    add("long94", base + make.bytes(5264));
    expectSameAsPlain();
}

// Small files are held whole, so their pairs are settled in memory; the same folder with too
// little memory for that is settled by reading.
TEST_F(TwinsDifferential, FilesHeldWhole) {
    Bytes base(100, 'b');
    add("base", base);
    add("at95", changed(base, 5, 0, 100));
    add("at94", changed(base, 6, 10, 100));
    add("longer", base + "!");
    add("copy", base);
    expectSameAsPlain({95, 0, 100, 60}, {TwinMemoryBound, 150, 0});
}

// Groups of identical files, listed among their near copies and unrelated files, and files of
// equal size and equal first bytes that differ only past them, or past the first block.
TEST_F(TwinsDifferential, IdenticalGroups) {
    Generator make(3);
    Bytes group = make.bytes(70000), large = make.bytes(1100000);
    add("g-near1", changed(group, 300, 0, group.size()));
    add("g1", group);
    add("unrelated", make.bytes(70000));
    add("g2", group);
    add("g-near2", changed(group, 3000, 0, group.size()));
    add("g3", group);
    add("g-end", changed(group, 1, 69999, 70000)); // same first bytes, one byte off at the end
    add("large1", large);
    add("large2", large);
    add("large-end", changed(large, 1, 1099999, 1100000));
    expectSameAsPlain({95, 99});
}

// A stop as a row is written ends the walks after the pair in hand in both searches.
TEST_F(TwinsDifferential, AStopAtARowEndsBothAlike) {
    Bytes bytes(5000, 's');
    for (const char* name : {"a", "b", "c", "d"}) add(name, bytes);
    add("e", changed(bytes, 10, 0, 5000));
    for (int stopAt : {1, 3, 6}) {
        SCOPED_TRACE(stopAt);
        SearchOutcome plain = runWith([] { return plainSearchFolder(nullptr); }, DirectoryMode,
                                      folder.path, 95, stopAt);
        EXPECT_EQ(plain.rows.back().first, "Aborted");
        EXPECT_EQ(
            runWith([] { return searchFolder(nullptr); }, DirectoryMode, folder.path, 95, stopAt),
            plain);
    }
}

// The pair whose comparison the next test stops at its first read, either way round.
std::string stopPairA, stopPairB;
int64_t readStoppingPair(FileHandle file, uint8_t* into, uint32_t count) {
    bool pair = (stopPairA == app.pathA && stopPairB == app.pathB) ||
                (stopPairA == app.pathB && stopPairB == app.pathA);
    if (pair && into == app.bufferA) requestStop();
    return realLayer.readBytes(file, into, count);
}

// A stop while a pair is read: both searches finish the block in hand and take the percentage
// over it, the run still open at its end left out, and list the pair if that reaches the
// threshold. Here the first block reaches 95 only without the run that crosses its edge, and
// the whole pair falls short.
TEST_F(TwinsDifferential, AStopInThePairInHandEndsBothAlike) {
    Generator make(5);
    Bytes base = make.bytes(1500000);
    Bytes near = changed(base, 74999, 0, 990000); // the most 95 allows with a byte more
    near = changed(near, 10, 999995, 1000005);    // open at the first block's end
    near = changed(near, 20000, 1100000, 1500000) + "!";
    add("a", base);
    add("b", near);
    add("c", make.bytes(1450000));
    fileLayer.readBytes = readStoppingPair;
    stopPairA = folder / "a";
    stopPairB = folder / "b";
    SearchOutcome plain =
        runWith([] { return plainSearchFolder(nullptr); }, DirectoryMode, folder.path, 95);
    ASSERT_EQ(plain.rows.size(), 2u);
    EXPECT_EQ(plain.rows[0].third, "95");
    EXPECT_EQ(plain.rows[1].first, "Aborted");
    EXPECT_EQ(runWith([] { return searchFolder(nullptr); }, DirectoryMode, folder.path, 95), plain);
    stopPairA.clear(); // and without the stop the pair is no twin
    expectSameAsPlain({95}, {TwinMemoryBound});
    EXPECT_EQ(recorder.rows.size(), 1u);
}

// Which blocks the file layer refuses: above `refusedAbove` bytes, and the comparison blocks
// unless `blocksGiven`.
uint32_t refusedAbove = 0;
bool blocksGiven = true;
uint8_t* obtainSome(uint32_t size) {
    if (size == BufferSize ? !blocksGiven : size > refusedAbove) return nullptr;
    return realLayer.obtainBlock(size);
}

// Memory the early checks cannot have: the search reads instead, with the same rows. When not
// even the comparison blocks or the listing can be had, it says so and lists nothing.
TEST_F(TwinsDifferential, MemoryThatCannotBeHad) {
    Generator make(4);
    Bytes base = make.bytes(600000); // about 40,000 first bytes held of each file
    add("base", base);
    add("copy", base);
    add("near", changed(base, 6000, 0, base.size()));
    add("other", make.bytes(590000));
    SearchOutcome plain =
        runWith([] { return plainSearchFolder(nullptr); }, DirectoryMode, folder.path, 95);
    fileLayer.obtainBlock = obtainSome;
    refusedAbove = 20000; // the listing and the bookkeeping, but no first bytes
    EXPECT_EQ(runWith([] { return searchFolder(nullptr); }, DirectoryMode, folder.path, 95), plain);
    for (bool blocks : {false, true}) {
        refusedAbove = blocks ? 0 : UINT32_MAX; // no listing; or everything but the blocks
        blocksGiven = blocks;
        SearchOutcome refused =
            runWith([] { return searchFolder(nullptr); }, DirectoryMode, folder.path, 95);
        EXPECT_EQ(refused.result, 0u);
        EXPECT_TRUE(refused.rows.empty());
        EXPECT_EQ(recorder.memoryReports, 1);
        EXPECT_EQ(app.runState.load(), Idle);
    }
}

} // namespace
