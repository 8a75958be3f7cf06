// The fast folder search against the plain one (every pair read in full by compareFiles) on
// generated folders: the same rows in the same order, the same closing row, the same file in
// hand and progress at the end, in both folder modes, whatever memory, index windows and
// workers the search is given.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <random>
#include <set>

#include "compare/engine.h"
#include "twins/layer.h"
#include "twins/search.h"
#include "twins/twins.h"
#include "base/text.h"
#include "fixtures.h"
#include "plain_search.h"
#include "recorder.h"
#include "watched_files.h"

namespace {

const FileLayer realLayer = fileLayer;
uint64_t (*const realStartHash)(const uint8_t*, uint32_t) = twinsLayer.startHash;

// What one search leaves for the comparison. The progress strip moves differently on the way
// (the fast search also shows its read of the folder), so only where a whole job ends it counts.
struct SearchOutcome {
    uint32_t result;
    std::vector<RecordedRow> rows;
    std::vector<RecordedTwin> twins; // the sets and sizes of the twin rows
    uint32_t progress;
    std::string currentName;
    bool operator==(const SearchOutcome& other) const {
        bool ended = !rows.empty() && rows.back().first == "End";
        return result == other.result && rows == other.rows && twins == other.twins &&
               currentName == other.currentName && (!ended || progress == other.progress);
    }
};

void PrintTo(const SearchOutcome& outcome, std::ostream* out) {
    *out << outcome.result << " twins, progress " << outcome.progress << ", rows:";
    for (const RecordedRow& row : outcome.rows)
        *out << "\n  " << row.index << " " << row.first << " | " << row.second << " | "
             << row.third;
    for (const RecordedTwin& twin : outcome.twins)
        *out << "\n  twin " << twin.index << ": set " << twin.copySet << ", " << twin.sizeA << " "
             << twin.sizeB;
}

// Sets the state as the Start command does in a folder mode and runs `search`; `stopAtRow`
// rows in, it does what the Abort command does.
SearchOutcome runWith(const std::function<uint32_t()>& search, CompareMode mode,
                      const std::string& folder, uint32_t threshold, int stopAtRow = -1) {
    recorder = Recorder();
    recorder.afterRow = [stopAtRow] {
        if (int(recorder.rows.size()) == stopAtRow) requestStop();
    };
    testRequest.mode = mode;
    copyText(folder.c_str(), testRequest.pathA);
    testRequest.threshold = threshold;
    testControl.stopRequested = 0;
    testControl.progressPercent = 0;
    testControl.currentName[0] = '\0';
    testControl.state = Running;
    uint32_t result = search();
    return {result, recorder.rows, recorder.twins, testControl.progressPercent,
            testControl.currentName};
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
    void TearDown() override {
        fileLayer = realLayer;
        twinsLayer.startHash = realStartHash;
    }
    void add(const std::string& name, const Bytes& bytes) { writeFile(folder / name, bytes); }

    // The plain search once per mode and threshold; the fast one with each of `limits`.
    void expectSameAsPlain(const std::vector<uint32_t>& thresholds = {95},
                           const std::vector<SearchLimits>& limits = everyLimit()) {
        for (CompareMode mode : {DirectoryMode, QuickDirMode})
            for (uint32_t threshold : thresholds) {
                SearchOutcome plain = runWith([] { return plainSearchFolder(testJob()); }, mode,
                                              folder.path, threshold);
                for (const SearchLimits& limit : limits) {
                    SCOPED_TRACE("mode " + std::to_string(mode) + ", threshold " +
                                 std::to_string(threshold) + ", bound " +
                                 std::to_string(limit.memoryBound) + ", window " +
                                 std::to_string(limit.windowBytes) + ", workers " +
                                 std::to_string(limit.workers));
                    EXPECT_EQ(runWith([limit] { return searchFolderLimited(testJob(), limit); },
                                      mode, folder.path, threshold),
                              plain);
                }
            }
    }

    // The machine's limits; index windows across which runs and segments fall, one of them not
    // a whole number of tiles of 16 offsets at any segment size; a table of pair counts so small
    // that it fills, and one just large enough; memory for the index but hardly any for the early
    // checks; and none at all.
    static std::vector<SearchLimits> everyLimit() {
        return {machineSearchLimits(), {1 << 20, 4096, 3, 0}, {1 << 20, 65536, 1, 0},
                {1 << 20, 1000, 3, 0}, {1 << 20, 0, 2, 16},   {1 << 20, 0, 3, 1024},
                {3000, 0, 2, 0},       {0, 0, 1, 0}};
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
    expectSameAsPlain({95, 1, 100, 99, 90, 60},
                      {machineSearchLimits(), {1 << 20, 32, 2, 0}, {150, 0, 1, 0}, {0, 0, 1, 0}});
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

// Hashes of first bytes that collide: every file in one bucket, and two buckets by a bit.
uint64_t oneHash(const uint8_t*, uint32_t) {
    return 7;
}
uint64_t lowBitHash(const uint8_t* bytes, uint32_t length) {
    return length ? bytes[length - 1] & 1 : 0;
}

// Many files of one size: groups of copies listed apart, files that agree in the first bytes
// held and differ past them, near copies and unrelated files, large and held whole. Files of one
// size are grouped by a hash of their first bytes and then byte for byte, so files whose hashes
// collide are grouped only when identical.
TEST_F(TwinsDifferential, ManyFilesOfOneSizeWhateverTheirHashes) {
    Generator make(17);
    std::vector<Bytes> groups = {make.bytes(20000), make.bytes(20000), make.bytes(20000)};
    Bytes start = make.bytes(12000);
    for (int file = 0; file < 12; ++file) add("g" + std::to_string(file), groups[file % 3]);
    for (int file = 0; file < 6; ++file) // the first bytes held are alike, the files are not
        add("late" + std::to_string(file), start + make.bytes(8000));
    add("late-copy", readFile(folder / "late2"));
    add("g-near", changed(groups[1], 300, 0, 20000));
    for (int file = 0; file < 20; ++file) add("u" + std::to_string(file), make.bytes(20000));
    Bytes small = make.bytes(17);
    for (int file = 0; file < 30; ++file)
        add("s" + std::to_string(file), file % 5 == 0 ? small : make.bytes(17));
    // One count per pair, and a table of the pairs met, whose files look for partners in it.
    std::vector<SearchLimits> limits = {
        machineSearchLimits(), {1 << 20, 0, 3, 0}, {1 << 20, 0, 3, 1024}, {0, 0, 1, 0}};
    for (auto hash : {realStartHash, oneHash, lowBitHash}) {
        twinsLayer.startHash = hash;
        expectSameAsPlain({95, 99}, limits);
    }
}

// A stop as a row is written ends the walks after the pair in hand in both searches.
TEST_F(TwinsDifferential, AStopAtARowEndsBothAlike) {
    Bytes bytes(5000, 's');
    for (const char* name : {"a", "b", "c", "d"}) add(name, bytes);
    add("e", changed(bytes, 10, 0, 5000));
    for (int stopAt : {1, 3, 6}) {
        SCOPED_TRACE(stopAt);
        SearchOutcome plain = runWith([] { return plainSearchFolder(testJob()); }, DirectoryMode,
                                      folder.path, 95, stopAt);
        EXPECT_EQ(plain.rows.back().first, "Aborted");
        EXPECT_EQ(
            runWith([] { return searchFolder(testJob()); }, DirectoryMode, folder.path, 95, stopAt),
            plain);
    }
}

// The files open now, by handle, for hooks that act on a file by its name (one worker only),
// and the bytes read through each handle since it was opened.
std::map<FileHandle, std::string> openNames;
std::map<FileHandle, uint64_t> bytesRead;
FileHandle openTracked(const char* path, char* refusal) {
    FileHandle file = realLayer.openForReading(path, refusal);
    if (file) openNames[file] = path, bytesRead[file] = 0;
    return file;
}
void closeTracked(FileHandle file) {
    openNames.erase(file);
    bytesRead.erase(file);
    realLayer.closeFile(file);
}
int64_t readCounted(FileHandle file, uint8_t* into, uint32_t count) {
    int64_t arrived = realLayer.readBytes(file, into, count);
    if (arrived > 0) bytesRead[file] += uint64_t(arrived);
    return arrived;
}
bool openNearItsStart(const std::string& path) {
    for (const auto& [file, name] : openNames)
        if (name == path && bytesRead[file] <= BlockSize) return true;
    return false;
}

// The pair whose comparison the next test stops at its first read of stopPairA: that file read
// before, now opened afresh, and stopPairB open with at most a block read, which only a pair's
// comparison does (each search reads every file it needs, or its first bytes, once before: the
// plain one as it looks for failures, the fast one as it reads the folder or the first bytes).
std::string stopPairA, stopPairB;
std::set<std::string> readBefore;
int64_t readStoppingPair(FileHandle file, uint8_t* into, uint32_t count) {
    if (openNames[file] == stopPairA && bytesRead[file] == 0 && readBefore.count(stopPairA) &&
        openNearItsStart(stopPairB))
        requestStop();
    readBefore.insert(openNames[file]);
    return readCounted(file, into, count);
}

// A stop while a pair is read: both searches finish the block in hand and list nothing of the
// pair, a pair read in part having no percentage. Here the first block reaches 95 (without the
// run that crosses its edge), which the searches once listed, and the whole pair falls short.
TEST_F(TwinsDifferential, AStopInThePairInHandEndsBothAlike) {
    Generator make(5);
    Bytes base = make.bytes(1500000);
    Bytes near = changed(base, 74999, 0, 990000);        // the most 95 allows with a byte more
    near = changed(near, 10, 999995, 1000005);           // open at the first block's end
    near = changed(near, 20000, 1100000, 1120000) + "!"; // few segments: the index keeps it
    add("a", base);
    add("b", near);
    add("c", make.bytes(1450000));
    fileLayer.readBytes = readStoppingPair;
    fileLayer.openForReading = openTracked;
    fileLayer.closeFile = closeTracked;
    stopPairA = folder / "a";
    stopPairB = folder / "b";
    readBefore.clear();
    SearchOutcome plain =
        runWith([] { return plainSearchFolder(testJob()); }, DirectoryMode, folder.path, 95);
    ASSERT_EQ(plain.rows.size(), 1u);
    EXPECT_EQ(plain.rows[0],
              (RecordedRow{0, "Aborted", "3 files, 4.4 MB searched; 0 twins found", ""}));
    SearchLimits oneWorker = machineSearchLimits();
    oneWorker.workers = 1; // so that only the pair's comparison has both files open
    readBefore.clear();
    EXPECT_EQ(runWith([oneWorker] { return searchFolderLimited(testJob(), oneWorker); },
                      DirectoryMode, folder.path, 95),
              plain);
    fileLayer = realLayer; // and without the stop the pair is no twin
    expectSameAsPlain({95}, {machineSearchLimits()});
    EXPECT_EQ(recorder.rows.size(), 1u);
}

// The index's edges in one folder: files too small for its bound to say anything, differences
// on segment and window edges, a pair whose mismatches spoil one segment each so that its equal
// segments meet the bound exactly (and one more that misses it), and segments that many files
// share: common headers, files mostly of zeros, a group of identical files larger than the
// groups the index pairs up, each among near copies.
TEST_F(TwinsDifferential, TheIndexEdges) {
    Generator make(6);
    Bytes base = make.bytes(100000); // 95% allows 5,000 differing bytes of its 6,250 segments
    add("base", base);
    Bytes spoiled = base;
    for (size_t at = 0; at < 80000; at += 16) spoiled[at] ^= 1; // 5,000 segments spoiled
    add("spoiled-5000", spoiled);
    spoiled[80000] ^= 1;
    add("spoiled-5001", spoiled);
    Bytes edges = base;
    for (size_t at : {15, 16, 4095, 4096, 65535, 65536, 99999}) edges[at] ^= 1;
    add("edges", edges);
    add("tiny-a", Bytes(40, 't'));
    add("tiny-b", Bytes(39, 't') + "u");
    add("tiny-c", Bytes(41, 't'));
    // Headers shared by a dozen files, each with a pair of near copies among them: the 1 KiB one
    // gives too few frequent segments for a twin on them alone, so its pair is found among the
    // pairs the index met, and the 8 KiB one enough.
    for (auto [name, headerSize] : {std::pair{"header", 8192u}, {"lead", 1024u}}) {
        Bytes header = make.bytes(headerSize);
        for (int copy = 0; copy < 10; ++copy)
            add(name + std::to_string(copy), header + make.bytes(20000));
        Bytes headed = header + make.bytes(20000);
        add(name + std::string("-ed"), headed);
        add(name + std::string("-near"), changed(headed, 900, headerSize, headed.size()));
    }
    for (int file = 0; file < 10; ++file)
        add("zeros" + std::to_string(file), changed(Bytes(60000, '\0'), 300 * file + 1, 0, 60000));
    Bytes same = make.bytes(30000);
    for (int copy = 0; copy < 10; ++copy) add("same" + std::to_string(copy), same);
    add("same-near", changed(same, 1400, 0, 30000));
    expectSameAsPlain({95, 99, 90});
}

// Near copies of one file, each a twin of nearly every other: their pairs are judged from each
// file's differences against a shared pivot (the first file, then the bytes most of them agree
// on), which must give what reading the pairs gives. Copies change some of the same bytes alike
// and some differently, and one file differs from them all close to what the threshold allows.
TEST_F(TwinsDifferential, NearCopiesOfOneFile) {
    Generator make(21);
    Bytes base = make.bytes(40000);
    for (int copy = 0; copy < 16; ++copy) {
        Bytes near = base;
        for (size_t change = 0; change < 300; ++change) { // every other one shared by 4 copies
            size_t at = (size_t(copy % 4) * 7919 + change * 131 + change % 2 * copy) % near.size();
            near[at] = char(near[at] ^ (1 + copy % 3));
        }
        add("near" + std::to_string(10 + copy), near);
    }
    add("far", changed(base, 1750, 0, base.size()));
    add("unrelated", make.bytes(40000));
    expectSameAsPlain({95, 98});
}

// The pigeonhole-tight pair for each segment size (64, 32, 16 and 8 bytes at 99, 98, 95 and
// 90%): equal sizes, one mismatch at the start of each of the first segments, as many as the
// threshold allows, so that the equal segments meet the bound exactly; and one mismatch more.
TEST_F(TwinsDifferential, PigeonholeTightPairsForEverySegment) {
    Generator make(10);
    for (auto [threshold, segment] : {std::pair{99u, 64u}, {98u, 32u}, {95u, 16u}, {90u, 8u}}) {
        SCOPED_TRACE(threshold);
        std::filesystem::remove_all(folder.path);
        std::filesystem::create_directory(folder.path);
        size_t size = 64000 + threshold, allowed = size * (100 - threshold) / 100;
        Bytes base = make.bytes(size), spoiled = base;
        for (size_t at = 0; at < allowed * segment; at += segment) spoiled[at] ^= 1;
        add("base", base);
        add("at-bound", spoiled);
        spoiled[allowed * segment] ^= 1;
        add("past-bound", spoiled);
        add("unrelated", make.bytes(size));
        expectSameAsPlain({threshold});
        auto listed = [&](const std::string& other) {
            return std::any_of(recorder.rows.begin(), recorder.rows.end(), [&](auto& row) {
                return row.first + row.second == folder / "base" + folder / other ||
                       row.first + row.second == folder / other + folder / "base";
            });
        };
        EXPECT_TRUE(listed("at-bound"));
        EXPECT_FALSE(listed("past-bound"));
    }
}

// One file far larger than the rest, so that every window past the first holds it alone, among
// small files that end inside the first windows, near copies and copies of it included.
TEST_F(TwinsDifferential, OneHugeFileAmongSmallOnes) {
    Generator make(11);
    Bytes huge = make.bytes(1200000);
    add("huge", huge);
    add("huge-near", changed(huge, 30000, 0, huge.size()));
    add("huge-late", changed(huge, 60000, 1100000, huge.size()));
    for (int file = 0; file < 30; ++file) {
        Bytes small = make.bytes(100 + 997 * file);
        add("small" + std::to_string(file), small);
        if (file % 5 == 0) add("small-copy" + std::to_string(file), small);
        if (file % 5 == 1)
            add("small-near" + std::to_string(file), changed(small, 3, 0, small.size()));
    }
    add("prefix-of-huge", huge.substr(0, 1150000));
    expectSameAsPlain({95, 90}, {machineSearchLimits(),
                                 {1 << 20, 65536, 1, 0},
                                 {1 << 20, 8192, 3, 0},
                                 {1 << 20, 0, 2, 16},
                                 {40000, 0, 4, 0}});
}

// Many files that sizes allow as partners but the index rules out, with twins among them early,
// midway and last: the walk passes the files without pairs ahead of the rows in batches, on one
// worker or several, and stops at a row as the plain search does.
TEST_F(TwinsDifferential, TwinsAmongManyFilesWithoutPairs) {
    Generator make(13);
    for (int file = 0; file < 160; ++file) {
        Bytes bytes = make.bytes(2000 + 13 * (file % 8));
        add("f" + std::to_string(1000 + file), bytes);
        if (file == 2 || file == 81) add("f" + std::to_string(1000 + file) + "-copy", bytes);
        if (file == 80 || file == 159)
            add("f" + std::to_string(1000 + file) + "-near", changed(bytes, 20, 0, bytes.size()));
    }
    std::vector<SearchLimits> limits = {
        machineSearchLimits(), {1 << 20, 0, 1, 0}, {1 << 20, 0, 3, 0}, {1 << 20, 256, 4, 0}};
    expectSameAsPlain({95}, limits);
    for (int stopAt : {1, 3}) {
        SCOPED_TRACE(stopAt);
        SearchOutcome plain = runWith([] { return plainSearchFolder(testJob()); }, DirectoryMode,
                                      folder.path, 95, stopAt);
        ASSERT_EQ(plain.rows.back().first, "Aborted");
        for (const SearchLimits& limit : limits)
            EXPECT_EQ(runWith([limit] { return searchFolderLimited(testJob(), limit); },
                              DirectoryMode, folder.path, 95, stopAt),
                      plain);
    }
}

// A listed size may be stale (NTFS lists one for a hard link changed through another link, and
// any file can change after the listing): the search judges by the sizes of the opened files.
std::string staleName;
void staleEntry(FolderEntry* entry) {
    if (staleName == entry->name) entry->sizeLow = 1000, entry->sizeHigh = 0;
}
ListingHandle firstStale(const char* folder, FolderEntry* entry) {
    ListingHandle listing = realLayer.firstEntry(folder, entry);
    if (listing) staleEntry(entry);
    return listing;
}
ListingStep nextStale(ListingHandle listing, FolderEntry* entry) {
    ListingStep step = realLayer.nextEntry(listing, entry);
    if (step == ListingStep::Entry) staleEntry(entry);
    return step;
}

TEST_F(TwinsDifferential, SizesComeFromTheOpenedFiles) {
    Generator make(7);
    Bytes x = make.bytes(2000);
    add("x", x);                 // listed as 1,000 bytes
    add("z", x.substr(0, 1000)); // its first half: 50, no twin
    add("y", x);                 // the same bytes: 100
    fileLayer.firstEntry = firstStale;
    fileLayer.nextEntry = nextStale;
    staleName = "x";
    expectSameAsPlain({95, 50});
    std::vector<RecordedRow> rows = recorder.rows; // threshold 50, Quick Dir: x and y alone
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].third, "100");
    EXPECT_NE(rows[0].first + rows[0].second, folder / "x" + folder / "z");
}

// The front ends take thresholds of 1 to 100 only; a request past either end is searched at that
// end, held there once at the search's entry, so that no stage meets a threshold it has no
// answer for (at 0 every pair would be a twin, unread).
TEST_F(TwinsDifferential, AThresholdPastTheRangeIsSearchedAtItsEnd) {
    Bytes base = Generator(21).bytes(3000);
    add("base", base);
    add("copy", base);
    add("near", changed(base, 30, 0, 3000)); // 99% alike
    add("other", Generator(22).bytes(3000)); // 0% in common, near enough
    auto search = [] { return searchFolder(testJob()); };
    for (auto [past, end] : {std::pair{0u, 1u}, {101u, 100u}, {UINT32_MAX, 100u}}) {
        SCOPED_TRACE(past);
        SearchOutcome atEnd = runWith(search, DirectoryMode, folder.path, end);
        EXPECT_EQ(atEnd.result, end == 1 ? 3u : 1u);
        EXPECT_EQ(runWith(search, DirectoryMode, folder.path, past), atEnd);
    }
}

// A hard link or a symbolic link and the file it names are one file: never twins of each other,
// while each name is still a twin of a real copy.
TEST_F(TwinsDifferential, OneFileUnderTwoNamesIsNoTwinOfItself) {
    Bytes bytes = Generator(8).bytes(5000);
    add("file", bytes);
    add("copy", bytes);
    std::error_code error;
    std::filesystem::create_hard_link(folder / "file", folder / "hard-link", error);
    if (error) GTEST_SKIP() << "no hard links here: " << error.message();
    std::filesystem::create_symlink(folder / "file", folder / "symbolic-link", error);
    expectSameAsPlain({95, 1});
    ASSERT_GE(recorder.rows.size(), 3u); // at threshold 1 every other pair is listed
    for (size_t row = 0; row + 1 < recorder.rows.size(); ++row)
        EXPECT_TRUE(recorder.rows[row].first == folder / "copy" ||
                    recorder.rows[row].second == folder / "copy")
            << recorder.rows[row].first << " | " << recorder.rows[row].second;
}

// The files open now, tracked by name, one refused at its open and one whose reads fail.
std::string lockedName, brokenName;
FileHandle openLocked(const char* path, char* refusal) {
    return lockedName == path ? 0 : openTracked(path, refusal);
}
int64_t readBroken(FileHandle file, uint8_t* into, uint32_t count) {
    return openNames[file].starts_with(brokenName) ? -1 : realLayer.readBytes(file, into, count);
}

// A file that cannot be opened or read is never left out without a word: a row each, after the
// twins and before the closing row, in listing order. A file that no other file's size allows as
// a partner is never read, so its reads cannot fail.
TEST_F(TwinsDifferential, FilesThatCannotBeComparedHaveRowsOfTheirOwn) {
    Bytes bytes(3000, 'c');
    for (const char* name : {"a", "locked", "broken", "b"}) add(name, bytes);
    add("broken-alone", "a file of no size near the others");
    fileLayer.openForReading = openLocked;
    fileLayer.closeFile = closeTracked;
    fileLayer.readBytes = readBroken;
    lockedName = folder / "locked";
    brokenName = folder / "broken";
    expectSameAsPlain(
        {1, 95}, {{1 << 20, 0, 1, 0}, {1 << 20, 64, 1, 0}, {0, 0, 1, 0}}); // tracked: one worker
    std::vector<RecordedRow> rows = recorder.rows; // at 95: the pair of a and b, then the two
    ASSERT_EQ(rows.size(), 4u);
    std::vector<std::string> reasons = {rows[1].second, rows[2].second};
    std::sort(reasons.begin(), reasons.end());
    EXPECT_EQ(reasons, (std::vector<std::string>{"Error opening file", "Error reading file"}));
    EXPECT_EQ(rows[3], (RecordedRow{3, "End", "4 files, 9.0 KB searched; 1 twins found",
                                    "2 files in 1 set of copies; 3.0 KB in extra copies"}));
}

// Where sizes leave few pairs, they are judged before anything is read whole, with the same rows
// for the files that cannot be opened or read.
TEST_F(TwinsDifferential, TheFewPairsPathListsTheSameFailures) {
    Generator make(12);
    Bytes bytes = make.bytes(3000);
    add("a", bytes);
    add("b", bytes);
    add("locked", make.bytes(5000));
    add("broken", make.bytes(4000));
    add("other", make.bytes(4000));
    add("alone", make.bytes(9000));
    fileLayer.openForReading = openLocked;
    fileLayer.closeFile = closeTracked;
    fileLayer.readBytes = readBroken;
    lockedName = folder / "locked";
    brokenName = folder / "broken";
    expectSameAsPlain({95}, {{1 << 20, 0, 1, 0}, {0, 0, 1, 0}});
    ASSERT_EQ(recorder.rows.size(), 4u);
    EXPECT_EQ(recorder.rows[0].third, "100");
    EXPECT_EQ(recorder.rows[3],
              (RecordedRow{3, "End", "5 files, 23.0 KB searched; 1 twins found",
                           "2 files in 1 set of copies; 3.0 KB in extra copies"}));
}

// Reads of files whose names start with lateName fail from byte LateFailure on.
std::string lateName;
constexpr uint64_t LateFailure = 200000;
bool seekTracked(FileHandle file, uint64_t offset) {
    bytesRead[file] = offset;
    return realLayer.seekTo(file, offset);
}
int64_t readFailingLate(FileHandle file, uint8_t* into, uint32_t count) {
    if (openNames[file].starts_with(lateName) && bytesRead[file] + count > LateFailure) return -1;
    return readCounted(file, into, count);
}

// A read failure has its row when it keeps a pair of its file from being settled, on every path
// and whatever memory the first bytes have: a pair of near copies is read to its end and meets
// it, while a pair of unrelated files falls short on its first bytes, before it.
TEST_F(TwinsDifferential, AReadFailurePastWhatThePairsNeedHasNoRow) {
    Generator make(13);
    Bytes near = make.bytes(300000);
    add("late-near", near);
    add("near-copy", changed(near, 100, 0, near.size()));
    add("late-unrelated", make.bytes(300000));
    add("unrelated", make.bytes(299000));
    fileLayer.openForReading = openTracked;
    fileLayer.closeFile = closeTracked;
    fileLayer.seekTo = seekTracked;
    fileLayer.readBytes = readFailingLate;
    lateName = folder / "late-";
    // One worker, for the tracking: the few-pairs path, the index, and no memory for first bytes.
    expectSameAsPlain({95}, {{1 << 20, 0, 1, 0}, {1 << 20, 4096, 1, 0}, {0, 0, 1, 0}});
    EXPECT_EQ(recorder.rows, (std::vector<RecordedRow>{
                                 {0, folder / "late-near", "Error reading file", ""},
                                 {1, "End", "4 files, 1.1 MB searched; 0 twins found", ""}}));
}

// Pairs large enough that their blocks are read on several threads at once: a near copy read
// whole, one that falls short only in its last blocks, and an identical copy, which make a
// group of three files of one size. Then a read failure half way: in the near copy, whose pairs
// need those bytes, it has its row; in an unrelated file, whose pairs fall short in their first
// block, none; on several threads as on one.
TEST_F(TwinsDifferential, LargePairsReadOnSeveralThreads) {
    Generator make(14);
    Bytes large = make.bytes(17500000); // 95% allows 875,000 differing bytes
    add("large", large);
    add("large-copy", large);
    add("large-near", changed(large, 100000, 0, large.size()));
    add("large-late", changed(large, 900000, 16000000, large.size()));
    add("large-other", make.bytes(17500000));
    std::vector<SearchLimits> limits = {{1 << 30, 0, 4, 0}, {1 << 30, 0, 1, 0}};
    expectSameAsPlain({95}, limits);
    watchFiles(realLayer);
    std::string failingName;
    readFails = [&](const std::string& path, uint64_t offset, uint32_t count) {
        return path == failingName && offset + count > 9000000;
    };
    for (const char* failing : {"large-near", "large-other"}) {
        SCOPED_TRACE(failing);
        failingName = folder / failing;
        expectSameAsPlain({95}, limits);
        auto rowOf = [&](const RecordedRow& row) { return row.first == failingName; };
        EXPECT_EQ(std::count_if(recorder.rows.begin(), recorder.rows.end(), rowOf),
                  failing == std::string("large-near") ? 1 : 0);
    }
}

// A stop while the folder is read, on one worker or several: no twin is listed on a part of the
// folder's bytes, and the closing row says the search was stopped.
std::atomic<int> readsBeforeStop;
int64_t readThenStop(FileHandle file, uint8_t* into, uint32_t count) {
    if (--readsBeforeStop == 0) requestStop();
    return realLayer.readBytes(file, into, count);
}

TEST_F(TwinsDifferential, AStopWhileTheFolderIsReadListsNothing) {
    Bytes bytes = Generator(9).bytes(200000);
    for (const char* name : {"a", "b", "c", "d", "e", "f"}) add(name, bytes);
    fileLayer.readBytes = readThenStop;
    for (uint32_t workers : {1u, 4u}) {
        SCOPED_TRACE(workers);
        readsBeforeStop = 3;
        SearchLimits limits = {1 << 20, 4096, workers, 0};
        SearchOutcome stopped = runWith([limits] { return searchFolderLimited(testJob(), limits); },
                                        DirectoryMode, folder.path, 95);
        EXPECT_EQ(stopped.rows,
                  (std::vector<RecordedRow>{
                      {0, "Aborted", "6 files, 1.2 MB searched; 0 twins found", ""}}));
        EXPECT_EQ(testControl.state.load(), Idle);
    }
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
        runWith([] { return plainSearchFolder(testJob()); }, DirectoryMode, folder.path, 95);
    fileLayer.obtainBlock = obtainSome;
    refusedAbove = 30000; // the listing and the bookkeeping, but no first bytes
    EXPECT_EQ(runWith([] { return searchFolder(testJob()); }, DirectoryMode, folder.path, 95),
              plain);
    for (bool blocks : {false, true}) {
        refusedAbove = blocks ? 0 : UINT32_MAX; // no listing; or everything but the blocks
        blocksGiven = blocks;
        SearchOutcome refused =
            runWith([] { return searchFolder(testJob()); }, DirectoryMode, folder.path, 95);
        EXPECT_EQ(refused.result, 0u);
        EXPECT_EQ(refused.rows, (std::vector<RecordedRow>{{0, "End", "Not enough memory", ""}}));
        EXPECT_EQ(recorder.memoryReports, 1);
        EXPECT_EQ(testControl.state.load(), Idle);
    }
}

} // namespace
