// The two-file comparison through the recording host: its rows in every mode and block size,
// its failures, and its agreement with a plain byte-by-byte scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <random>

#include "compare/differing_bytes.h"
#include "compare/engine.h"
#include "base/text.h"
#include "fixtures.h"
#include "recorder.h"

namespace {

// The real layer, for the stand-ins below to call on; each test puts it back when it ends.
const FileLayer realLayer = fileLayer;

// The program's block and tiny ones, so that runs meet block edges everywhere.
const uint32_t blockSizes[] = {BlockSize, 7, 3, 1};

RecordedRow sameSizeStart() {
    return startRow(1, 1);
}
RecordedRow runRow(uint32_t index, uint32_t position, uint32_t length, const std::string& a,
                   const std::string& b) {
    return {index, std::to_string(position), std::to_string(length),
            "File A is " + a + ", File B is " + b};
}
RecordedRow endRow(uint32_t index, const std::string& outcome, bool aborted = false) {
    return {index, aborted ? "Aborted" : "End", "", outcome};
}
std::string inCommon(uint32_t percent) {
    return "Files have " + std::to_string(percent) + "% in common";
}
std::string quoted(const std::string& bytes) {
    return "\"" + bytes + "\"";
}

struct RowsCase {
    const char* name;
    std::string a, b;
    std::vector<RecordedRow> rows;
};

const RowsCase rowsCases[] = {
    {"identical", "hello world", "hello world", {sameSizeStart(), endRow(1, "Same")}},
    {"a prefix", "abcdef", "abc", {startRow(6, 3), tailRow(1, 6, 3), endRow(2, inCommon(50))}},
    {"File B the longer by one byte",
     "abc",
     "abcd",
     {startRow(3, 4), tailRow(1, 3, 4), endRow(2, inCommon(75))}},
    {"one byte",
     "hello world",
     "hellX world",
     {sameSizeStart(), runRow(1, 4, 1, quoted("o"), quoted("X")), endRow(2, inCommon(90))}},
    {"control bytes in hex",
     "a\nb",
     "a\rb",
     {sameSizeStart(), runRow(1, 1, 1, "0Ah", "0Dh"), endRow(2, inCommon(66))}},
    {"a zero byte in a run: both sides in hex, the zero shown",
     std::string("-a\0c-", 5),
     "-xyz-",
     {sameSizeStart(), runRow(1, 1, 3, "61 00 63", "78 79 7A"), endRow(2, inCommon(40))}},
    {"control bytes inside a run: both sides in hex",
     "-\x01\x02-",
     "-ab-",
     {sameSizeStart(), runRow(1, 1, 2, "01 02", "61 62"), endRow(2, inCommon(50))}},
    {"a run over 20 bytes",
     std::string(30, 'a'),
     std::string(25, 'b') + "aaaaa",
     {sameSizeStart(), runRow(1, 0, 25, quoted(std::string(20, 'a')), quoted(std::string(20, 'b'))),
      endRow(2, inCommon(16))}},
    {"a run to the end of the shorter file",
     "abcdef",
     "abcXY",
     {startRow(6, 5), runRow(1, 3, 2, quoted("de"), quoted("XY")), tailRow(2, 6, 5),
      endRow(3, inCommon(50))}},
    {"runs at both ends",
     "XbcdeY",
     "ZbcdeW",
     {sameSizeStart(), runRow(1, 0, 1, quoted("X"), quoted("Z")),
      runRow(2, 5, 1, quoted("Y"), quoted("W")), endRow(3, inCommon(66))}},
    {"a single byte each",
     "a",
     "b",
     {sameSizeStart(), runRow(1, 0, 1, quoted("a"), quoted("b")), endRow(2, inCommon(0))}},
};

class EngineTest : public testing::Test {
  protected:
    ScratchFolder folder{"engine"};
    std::string pathA = folder / "a.bin";
    std::string pathB = folder / "b.bin";

    void write(const std::string& a, const std::string& b) {
        writeFile(pathA, a);
        writeFile(pathB, b);
    }
    void TearDown() override { fileLayer = realLayer; }
};

TEST_F(EngineTest, ListsEveryRunWhateverTheBlockSize) {
    for (const RowsCase& row : rowsCases) {
        write(row.a, row.b);
        for (uint32_t blockSize : blockSizes) {
            SCOPED_TRACE(std::string(row.name) + ", blocks of " + std::to_string(blockSize));
            runComparison(FileMode, pathA, pathB, blockSize, 3);
            EXPECT_EQ(recorder.rows, row.rows);
            EXPECT_EQ(testControl.state.load(), Idle);
            EXPECT_EQ(testControl.progressPercent.load(), 100u);
        }
    }
}

// Two files just over one program block long, with one run placed around the block's edge.
TEST_F(EngineTest, RunsAroundTheBlockEdgeAreListedWhole) {
    struct EdgeCase {
        uint32_t start, length;
    };
    constexpr uint32_t size = 1000100;
    const EdgeCase edgeCases[] = {{999990, 20}, {1000000, 10}, {999999, 2},    {999999, 1},
                                  {1000000, 1}, {0, 25},       {size - 10, 10}};
    std::string a = patternBytes(size);
    for (EdgeCase edge : edgeCases) {
        std::string b = a;
        std::fill_n(b.begin() + edge.start, edge.length, '#');
        write(a, b);
        uint32_t shown = std::min(edge.length, 20u); // one byte looks the same either way
        RecordedRow run = runRow(1, edge.start, edge.length, quoted(a.substr(edge.start, shown)),
                                 quoted(std::string(shown, '#')));
        uint32_t percent = (size - edge.length) * 100 / size;
        for (uint32_t blockSize : {BlockSize, 999999u, 7u}) {
            SCOPED_TRACE("run at " + std::to_string(edge.start) + ", blocks of " +
                         std::to_string(blockSize));
            runComparison(FileMode, pathA, pathB, blockSize);
            EXPECT_EQ(recorder.rows, (std::vector<RecordedRow>{sameSizeStart(), run,
                                                               endRow(2, inCommon(percent))}));
        }
    }
}

// What a plain byte-by-byte scan lists for two files, and their percentage in common.
std::vector<RecordedRow> referenceRows(const std::string& a, const std::string& b,
                                       uint32_t* percent) {
    size_t smaller = std::min(a.size(), b.size()), larger = std::max(a.size(), b.size());
    std::vector<RecordedRow> rows = {startRow(a.size(), b.size())};
    size_t differing = larger - smaller;
    for (size_t place = 0; place < smaller;) {
        if (a[place] == b[place]) {
            ++place;
            continue;
        }
        size_t start = place;
        while (place < smaller && a[place] != b[place]) ++place;
        size_t length = place - start;
        char shownA[TextSize], shownB[TextSize];
        describeRun(reinterpret_cast<const uint8_t*>(a.data()) + start,
                    reinterpret_cast<const uint8_t*>(b.data()) + start,
                    uint32_t(std::min<size_t>(length, 20)), shownA, shownB);
        rows.push_back(
            runRow(uint32_t(rows.size()), uint32_t(start), uint32_t(length), shownA, shownB));
        differing += length;
    }
    *percent = uint32_t((larger - differing) * 100 / larger);
    if (larger != smaller) rows.push_back(tailRow(uint32_t(rows.size()), a.size(), b.size()));
    rows.push_back(endRow(uint32_t(rows.size()), differing == 0 ? "Same" : inCommon(*percent)));
    return rows;
}

// B is A with random runs of changed bytes (often touching, sometimes long) and a size near A's.
std::string randomPartner(const std::string& a, std::mt19937& random) {
    std::string b = a;
    std::uniform_int_distribution<int> runCount(0, 6), byte(1, 255), coin(0, 3);
    for (int run = runCount(random); run > 0; --run) {
        size_t start = std::uniform_int_distribution<size_t>(0, b.size() - 1)(random);
        size_t longest = coin(random) == 0 ? 9000 : 30;
        size_t length = std::uniform_int_distribution<size_t>(1, longest)(random);
        for (size_t place = start; place < std::min(b.size(), start + length); ++place)
            b[place] = char(b[place] ^ byte(random)); // never the same byte again
    }
    int resize = coin(random);
    if (resize == 1) b.resize(b.size() - std::min(b.size() - 1, size_t(byte(random))));
    if (resize == 2) b.append(size_t(byte(random)), 'z');
    return b;
}

TEST_F(EngineTest, AgreesWithAPlainByteScan) {
    std::mt19937 random(20240601);
    std::uniform_int_distribution<int> byte(0, 255);
    for (uint32_t blockSize : {1u, 7u, 64u, 4099u, BlockSize}) {
        for (int pair = 0; pair < 40; ++pair) {
            size_t most = std::min<size_t>(3 * size_t(blockSize) + 20, 30000);
            std::string a(std::uniform_int_distribution<size_t>(1, most)(random), '\0');
            for (char& place : a) place = char(byte(random) < 200 ? 'q' : byte(random));
            std::string b = randomPartner(a, random);
            if (pair % 2) std::swap(a, b);
            write(a, b);
            uint32_t workers = 1 + pair % 4; // small files: the program would read on one
            SCOPED_TRACE("pair " + std::to_string(pair) + ", blocks of " +
                         std::to_string(blockSize) + ", " + std::to_string(workers) + " workers");
            uint32_t percent = 0;
            std::vector<RecordedRow> expected = referenceRows(a, b, &percent);
            EXPECT_EQ(runComparison(FileMode, pathA, pathB, blockSize, workers), percent);
            EXPECT_EQ(recorder.rows, expected);
            EXPECT_EQ(runComparison(DirectoryMode, pathA, pathB, blockSize), percent);
            EXPECT_EQ(runComparison(QuickDirMode, pathA, pathB, blockSize),
                      a.size() == b.size() ? percent : 0);
            EXPECT_TRUE(recorder.rows.empty());
        }
    }
}

// 10 MB files are read in chunks of 100,000 bytes (1% of the data), each read and compared in
// pieces of 65,536 and 34,464: runs placed against those edges, on one worker, two and every core.
TEST_F(EngineTest, RunsAcrossTheWorkersChunksAreListedWhole) {
    constexpr uint32_t size = 10000000, chunk = 100000, piece = 65536;
    struct ChunkCase {
        const char* name;
        uint32_t start, length;
    };
    const ChunkCase chunkCases[] = {
        {"across a chunk edge", chunk - 3, 6},
        {"over a whole chunk and into both neighbours", chunk - 1, chunk + 2},
        {"exactly one chunk, closed where an equal chunk begins", 5 * chunk, chunk},
        {"the last byte of a chunk", chunk - 1, 1},
        {"across a piece edge inside a chunk", 7 * chunk + piece - 1, 2},
        {"the last byte", size - 1, 1},
        {"from the first byte to the last", 0, size},
    };
    std::string a = patternBytes(size);
    for (const ChunkCase& edge : chunkCases) {
        std::string b = a;
        for (uint32_t at = edge.start; at < edge.start + edge.length; ++at) b[at] = char(~a[at]);
        write(a, b);
        uint32_t percent = 0;
        std::vector<RecordedRow> expected = referenceRows(a, b, &percent);
        ASSERT_EQ(expected.size(), 3u) << edge.name;
        for (uint32_t workers : {1u, 2u, 0u}) {
            SCOPED_TRACE(std::string(edge.name) + ", " + std::to_string(workers) + " workers");
            EXPECT_EQ(runComparison(FileMode, pathA, pathB, BlockSize, workers), percent);
            EXPECT_EQ(recorder.rows, expected);
        }
    }
}

// Chunks of 100,000 bytes with more runs than a reader lists: every other byte differs from the
// middle of chunk 2 to the end of chunk 4 and one run goes on into chunk 5; random bytes against
// other random bytes fill chunks 7 to 9. On one worker, two and every core the rows are those of
// a plain scan; a stop at a row of chunk 3 lists the runs that end within it and no more, not
// the one that reaches its end.
TEST_F(EngineTest, ChunksFullOfRunsAreListedWholeAndInOrder) {
    constexpr uint32_t size = 10000000, chunk = 100000;
    std::string a = patternBytes(size), b = a;
    for (uint32_t at = 2 * chunk + 1001; at < 5 * chunk - 3; at += 2) b[at] = char(~a[at]);
    for (uint32_t at = 5 * chunk - 3; at < 5 * chunk + 2; ++at) b[at] = char(~a[at]);
    std::mt19937 random(20261221);
    for (uint32_t at = 7 * chunk + 17; at < 10 * chunk - 5; ++at) {
        a[at] = char(random());
        b[at] = char(random());
    }
    write(a, b);
    uint32_t percent = 0;
    std::vector<RecordedRow> expected = referenceRows(a, b, &percent);
    ASSERT_GT(expected.size(), 150000u);
    for (uint32_t workers : {1u, 2u, 0u}) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        EXPECT_EQ(runComparison(FileMode, pathA, pathB, BlockSize, workers), percent);
        EXPECT_EQ(recorder.rows, expected);
    }

    std::vector<RecordedRow> stopped = {expected[0]};
    uint64_t differing = 0;
    for (size_t row = 1; row + 1 < expected.size(); ++row) {
        uint64_t start = std::stoull(expected[row].first),
                 length = std::stoull(expected[row].second);
        if (start + length >= 4 * chunk) break;
        stopped.push_back(expected[row]);
        differing += length;
    }
    uint32_t stoppedPercent = uint32_t((size - differing) * 100 / size);
    stopped.push_back(endRow(uint32_t(stopped.size()), inCommon(stoppedPercent), true));
    for (uint32_t workers : {1u, 2u, 0u}) {
        SCOPED_TRACE("a stop in chunk 3, " + std::to_string(workers) + " workers");
        EXPECT_EQ(runComparison(FileMode, pathA, pathB, BlockSize, workers, 60000), stoppedPercent);
        EXPECT_EQ(recorder.rows, stopped);
        EXPECT_EQ(testControl.progressPercent.load(), 4u);
    }
}

// What the workers rely on: a handle of their own on the opened file (on Windows a new one, so
// that their reads go at once), reads at any offset whatever the other handle's place, and a
// short count, not a failure, at the end of the file.
TEST_F(EngineTest, TheWorkersHandlesReadTheOpenedFileAtAnyOffset) {
    write("0123456789", "");
    FileHandle opened = fileLayer.openForReading(pathA.c_str(), nullptr);
    ASSERT_NE(opened, 0);
    FileHandle again = fileLayer.reopenForReading(opened);
    ASSERT_NE(again, 0);
    uint8_t bytes[8] = {};
    EXPECT_EQ(fileLayer.readBytes(opened, bytes, 2), 2);
    EXPECT_EQ(fileLayer.readAt(again, 6, bytes, 3), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 3), "678");
    EXPECT_EQ(fileLayer.readAt(opened, 7, bytes, 8), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 3), "789");
    EXPECT_EQ(fileLayer.readAt(again, 10, bytes, 8), 0);
    EXPECT_EQ(fileLayer.readAt(again, 1000, bytes, 8), 0);
    fileLayer.closeFile(opened);
    EXPECT_EQ(fileLayer.readAt(again, 0, bytes, 1), 1) << "the second handle outlives the first";
    EXPECT_EQ(bytes[0], '0');
    fileLayer.closeFile(again);
}

// The longer file's extra bytes are one row whatever the block edges: a whole block more, a
// block and one byte more, with or without a run that reaches the shorter file's end.
TEST_F(EngineTest, TheBytesPastTheShorterFileAreOneRow) {
    for (uint32_t blockSize : {BlockSize, 7u, 3u}) {
        const uint32_t shorter = blockSize == BlockSize ? 2 * BlockSize : 20;
        const std::string a = patternBytes(shorter);
        for (uint32_t extra : {blockSize, blockSize + 1}) {
            for (bool runToTheEnd : {false, true}) {
                SCOPED_TRACE("blocks of " + std::to_string(blockSize) + ", " +
                             std::to_string(extra) + " more" + (runToTheEnd ? ", a run" : ""));
                std::string b = a + std::string(extra, 'z');
                if (runToTheEnd) b[shorter - 1] = '#';
                write(a, b);
                std::vector<RecordedRow> rows = {startRow(shorter, shorter + extra)};
                if (runToTheEnd)
                    rows.push_back(
                        runRow(1, shorter - 1, 1, quoted(a.substr(shorter - 1)), quoted("#")));
                rows.push_back(tailRow(uint32_t(rows.size()), shorter, shorter + extra));
                uint64_t common = shorter - runToTheEnd;
                rows.push_back(endRow(uint32_t(rows.size()),
                                      inCommon(uint32_t(common * 100 / (shorter + extra)))));
                runComparison(FileMode, pathA, pathB, blockSize);
                EXPECT_EQ(recorder.rows, rows);
            }
        }
    }
}

TEST_F(EngineTest, FilesThatCannotBeComparedGiveOnlyTheClosingRow) {
    ScratchFolder other("engine-other");
    writeFile(other / "empty", "");
    writeFile(other / "full", "some bytes");
    struct FailureCase {
        std::string a, b, outcome;
        JobState state;
    };
    const FailureCase failureCases[] = {
        {other / "empty", other / "full", "Fault", Fault},
        {other / "full", other / "empty", "Fault", Fault},
        {other / "missing", other / "full", "Error opening file A", OpenError},
        {other / "full", other / "missing", "Error opening file B", OpenError},
        {other.path, other / "full", "Error opening file A", OpenError},
        {other / "full", other.path, "Error opening file B", OpenError},
        {other / "missing", other.path, "Error opening files A and B", OpenError},
    };
    for (const FailureCase& failure : failureCases) {
        SCOPED_TRACE(failure.a + " against " + failure.b);
        runComparison(FileMode, failure.a, failure.b, BlockSize);
        EXPECT_EQ(recorder.rows, std::vector<RecordedRow>{endRow(0, failure.outcome)});
        EXPECT_EQ(testControl.state.load(), Idle);
        EXPECT_EQ(runComparison(DirectoryMode, failure.a, failure.b, BlockSize), 0u);
        EXPECT_EQ(testControl.state.load(), failure.state);
        EXPECT_TRUE(recorder.rows.empty());
    }
}

// A job ends in a fixed order: closing row, rows handed over, Idle, fields, abort forgotten.
TEST_F(EngineTest, EndsEveryJobInOneOrder) {
    write("same", "same");
    runComparison(FileMode, pathA, pathB, BlockSize);
    std::vector<HostCall> calls = {{"refreshControls", Running, 0}, {"clearRows", Running, 0},
                                   {"writeRow", Running, 0},        {"writeRow", Stopping, 0},
                                   {"finishRows", Stopping, 0},     {"refreshControls", Idle, 0}};
    EXPECT_EQ(recorder.calls, calls);
}

// The comparison's reads come from several threads in any order, each through handles of its own,
// so the stand-ins below act on a read of one file, told by its identity, at one offset, which
// every order reaches.
FileIdentity openedA, openedB;
FileIdentity* faultyFile = nullptr; // &openedA or &openedB
uint64_t faultyOffset = 0;

FileHandle openNoting(const char* path, char* refusal) {
    FileHandle file = realLayer.openForReading(path, refusal);
    realLayer.identify(file, {}, std::string(path).ends_with("a.bin") ? &openedA : &openedB);
    return file;
}
bool atFault(FileHandle file, uint64_t offset) {
    FileIdentity identity;
    return offset == faultyOffset && realLayer.identify(file, {}, &identity) &&
           identity == *faultyFile;
}

int64_t readFailing(FileHandle file, uint64_t offset, uint8_t* into, uint32_t count) {
    return atFault(file, offset) ? -1 : realLayer.readAt(file, offset, into, count);
}
int64_t readShort(FileHandle file, uint64_t offset, uint8_t* into, uint32_t count) {
    int64_t arrived = realLayer.readAt(file, offset, into, count);
    return atFault(file, offset) ? arrived - 1 : arrived;
}
// Does what the Abort command does, as if the user pressed it during the read.
int64_t readThenAbort(FileHandle file, uint64_t offset, uint8_t* into, uint32_t count) {
    if (atFault(file, offset)) requestStop();
    return realLayer.readAt(file, offset, into, count);
}

using ReadAt = int64_t (*)(FileHandle, uint64_t, uint8_t*, uint32_t);
void replaceRead(ReadAt read, FileIdentity* file, uint64_t offset) {
    fileLayer.openForReading = openNoting;
    fileLayer.readAt = read;
    faultyFile = file;
    faultyOffset = offset;
}

// The program's worker count and a few, on every test of the reads.
const uint32_t workerCounts[] = {0, 1, 3};

TEST_F(EngineTest, AReadThatFailsOrComesBackShortEndsTheComparison) {
    // Blocks of 7: the difference at 4 is in the first block, the one at 12 in the second.
    write("aaaaXaaaaaaaYaaaaaaa", "aaaaZaaaaaaaWaaaaaaa");
    for (ReadAt read : {readFailing, readShort}) {
        for (FileIdentity* file : {&openedA, &openedB}) { // the second block of each file
            for (uint32_t workers : workerCounts) {
                SCOPED_TRACE(std::string(file == &openedA ? "File A" : "File B") + ", " +
                             std::to_string(workers) + " workers");
                replaceRead(read, file, 7);
                runComparison(FileMode, pathA, pathB, 7, workers);
                EXPECT_EQ(recorder.rows, (std::vector<RecordedRow>{
                                             sameSizeStart(), runRow(1, 4, 1, "\"X\"", "\"Z\""),
                                             endRow(2, "Error reading file")}));
                EXPECT_EQ(testControl.state.load(), Idle);
            }
        }
    }
}

TEST_F(EngineTest, AStopListsWhatTheBlockInHandFound) {
    // Blocks of 7: the first holds a run at 2 and the start of one from 5 to 8, still open when
    // the stop takes effect, so neither listed nor counted. File B's extra byte is counted, but
    // has no row: the comparison never reached the end of File A.
    std::string a(30, 'a'), b = a + "z";
    b[2] = b[5] = b[6] = b[7] = b[20] = 'b';
    write(a, b);
    for (uint32_t workers : workerCounts) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        replaceRead(readThenAbort, &openedB, 0);
        EXPECT_EQ(runComparison(FileMode, pathA, pathB, 7, workers), 93u);
        EXPECT_EQ(recorder.rows,
                  (std::vector<RecordedRow>{startRow(30, 31), runRow(1, 2, 1, "\"a\"", "\"b\""),
                                            endRow(2, inCommon(93), true)}));
        // Forgotten before Idle, so that it cannot touch a job started the moment Idle shows.
        EXPECT_EQ(recorder.calls.back(), (HostCall{"refreshControls", Idle, 0}));
        EXPECT_EQ(testControl.stopRequested.load(), 0u);
        EXPECT_EQ(testControl.progressPercent.load(), 23u); // 7 of 30 bytes
    }
}

std::string shrinkingPath; // File B, which shrinks to half once a read reaches 60%
std::atomic<bool> shrunk = false;
constexpr uint32_t shrinkingSize = 1000000;

int64_t readShrinking(FileHandle file, uint64_t offset, uint8_t* into, uint32_t count) {
    FileIdentity identity;
    if (offset >= shrinkingSize / 10 * 6 && realLayer.identify(file, {}, &identity) &&
        identity == openedB && !shrunk.exchange(true))
        std::filesystem::resize_file(shrinkingPath, shrinkingSize / 2);
    return realLayer.readAt(file, offset, into, count);
}

// The chunks past the new end come back short whichever worker reads them, and the first of them
// in file order ends the job; the rows before it stand.
TEST_F(EngineTest, AFileThatShrinksDuringTheComparisonEndsWithErrorReadingFile) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows lets nobody shrink a file the comparison holds open";
#endif
    std::string a = patternBytes(shrinkingSize), b = a;
    b[1000] = '#';
    b[800000] = '#'; // past the cut: never listed
    shrinkingPath = pathB;
    for (uint32_t workers : workerCounts) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        write(a, b);
        shrunk = false;
        replaceRead(readShrinking, &openedB, 0);
        runComparison(FileMode, pathA, pathB, BlockSize, workers);
        EXPECT_TRUE(shrunk);
        EXPECT_EQ(recorder.rows,
                  (std::vector<RecordedRow>{sameSizeStart(),
                                            runRow(1, 1000, 1, quoted(a.substr(1000, 1)), "\"#\""),
                                            endRow(2, "Error reading file")}));
    }
}

TEST_F(EngineTest, AStopDuringTheLastBlockStillListsItsRuns) {
    write("abcdef", "abcdXYZ");
    replaceRead(readThenAbort, &openedA, 0);
    runComparison(FileMode, pathA, pathB, BlockSize);
    EXPECT_EQ(recorder.rows,
              (std::vector<RecordedRow>{startRow(6, 7), runRow(1, 4, 2, "\"ef\"", "\"XY\""),
                                        tailRow(2, 6, 7), endRow(3, inCommon(57), true)}));
}

int blocksHeld = 0;
int refusedBlock = 0;
int blocksObtained = 0;

uint8_t* obtainCounted(uint32_t size) {
    if (++blocksObtained == refusedBlock) return nullptr;
    ++blocksHeld;
    return realLayer.obtainBlock(size);
}
void releaseCounted(uint8_t* block) {
    --blocksHeld;
    realLayer.releaseBlock(block);
}

// Rows the host cannot keep end a file comparison for lack of memory, which is no Abort: the
// runs kept stay, each a run of the files, and the closing row, refused too and shown as the
// store shows its latest refused row, says "Not enough memory". It read "Aborted".
TEST_F(EngineTest, RowsTheHostCannotKeepEndTheComparisonWithNotEnoughMemory) {
    std::string a(40, 'a'), b = a;
    b[2] = b[10] = b[20] = b[30] = 'b';
    write(a, b);
    recorder.mostRows = 2;
    runComparison(FileMode, pathA, pathB, 7, 1);
    recorder.mostRows = -1;
    EXPECT_EQ(recorder.rows, (std::vector<RecordedRow>{startRow(40, 40),
                                                       runRow(1, 2, 1, quoted("a"), quoted("b"))}));
    ASSERT_FALSE(recorder.refused.empty());
    EXPECT_EQ(recorder.refused.back(), endRow(3, "Not enough memory")); // after the job refused
    EXPECT_EQ(recorder.calls.back(), (HostCall{"refreshControls", Idle, 0}));
    EXPECT_EQ(testControl.memoryRefused.load(), 0u);
}

TEST_F(EngineTest, NotEnoughMemoryEndsTheComparisonWithItsClosingRow) {
    write("same", "same");
    fileLayer.obtainBlock = obtainCounted;
    fileLayer.releaseBlock = releaseCounted;
    for (int refused : {1, 2, 3}) {
        SCOPED_TRACE("block " + std::to_string(refused) + " refused");
        blocksObtained = blocksHeld = 0;
        refusedBlock = refused;
        runComparison(FileMode, pathA, pathB, BlockSize);
        EXPECT_EQ(recorder.rows, (std::vector<RecordedRow>{{0, "End", "", "Not enough memory"}}));
        EXPECT_EQ(recorder.memoryReports, 1);
        EXPECT_EQ(blocksHeld, 0);
        EXPECT_EQ(testControl.state.load(), Idle);
        EXPECT_EQ(recorder.calls.back(), (HostCall{"refreshControls", Idle, 0}));
    }
    refusedBlock = 0;
    blocksObtained = 0;
    runComparison(FileMode, pathA, pathB, BlockSize);
    EXPECT_EQ(blocksObtained, 3);
    EXPECT_EQ(blocksHeld, 0);
}

FileHandle sizeUntold = 0; // the file whose size the stand-in below cannot tell

bool sizeOrFailure(FileHandle file, uint64_t* size) {
    return file != sizeUntold && realLayer.fileSize(file, size);
}
FileHandle openNotingB(const char* path, char* refusal) {
    FileHandle file = realLayer.openForReading(path, refusal);
    if (std::string(path).ends_with("b.bin")) sizeUntold = file;
    return file;
}

// A size the system cannot tell is a failure to read, not an unusable size: even beside an
// empty file, the closing row says so.
TEST_F(EngineTest, ASizeThatCannotBeToldEndsWithErrorReadingFile) {
    fileLayer.fileSize = sizeOrFailure;
    fileLayer.openForReading = openNotingB;
    for (const std::string& a : {std::string("some bytes"), std::string()}) {
        SCOPED_TRACE(a.empty() ? "beside an empty File A" : "beside a full File A");
        write(a, "some bytes");
        runComparison(FileMode, pathA, pathB, BlockSize);
        EXPECT_EQ(recorder.rows, std::vector<RecordedRow>{endRow(0, "Error reading file")});
        EXPECT_EQ(runComparison(DirectoryMode, pathA, pathB, BlockSize), 0u);
        EXPECT_EQ(testControl.state.load(), ReadError);
    }
}

// Two files of 2 GiB and 16 bytes, all zero but for one byte of File B near the end, presented
// by a stand-in layer: reading holes of real sparse files costs seconds of the test's time.
constexpr uint64_t virtualSize = (uint64_t(1) << 31) + 16;
constexpr uint64_t virtualMark = virtualSize - 13;

FileHandle openVirtual(const char* path, char*) {
    return std::string(path) == "A" ? 1 : 2;
}
bool virtualFileSize(FileHandle, uint64_t* size) {
    *size = virtualSize;
    return true;
}
int64_t readVirtual(FileHandle file, uint64_t offset, uint8_t* into, uint32_t count) {
    std::memset(into, 0, count);
    if (file == 2 && virtualMark - offset < count) into[virtualMark - offset] = 'x';
    return count;
}
void closeVirtual(FileHandle) {}
FileHandle sameVirtual(FileHandle file) {
    return file; // its reads need no place of their own
}

TEST_F(EngineTest, PositionsFrom2GiBUpAreShownWithoutASign) {
    fileLayer.openForReading = openVirtual;
    fileLayer.fileSize = virtualFileSize;
    fileLayer.readAt = readVirtual;
    fileLayer.reopenForReading = sameVirtual;
    fileLayer.closeFile = closeVirtual;
    runComparison(FileMode, "A", "B", BlockSize);
    EXPECT_EQ(recorder.rows,
              (std::vector<RecordedRow>{sameSizeStart(), runRow(1, 2147483651u, 1, "00h", "\"x\""),
                                        endRow(2, inCommon(99))}));
}

std::vector<uint32_t> progressAtReads; // the progress shown as each read began

int64_t readNotingProgress(FileHandle file, uint64_t offset, uint8_t* into, uint32_t count) {
    progressAtReads.push_back(testControl.progressPercent);
    return realLayer.readAt(file, offset, into, count);
}

// 50 blocks of 1,000,000 bytes would move the progress 2 points at a time. The job's own thread
// moves the progress as it takes each chunk in file order, however many read them; on one
// worker that thread also makes every read, so the progress each read sees is in order.
TEST_F(EngineTest, LargeFilesMoveTheirProgressAPointAtATimeAndKeepTheirPercentage) {
    std::string a = patternBytes(50000000), b = a;
    b[37123457] = '#';
    write(a, b);
    fileLayer.readAt = readNotingProgress;
    runComparison(FileMode, pathA, pathB, BlockSize, 1);
    EXPECT_EQ(recorder.rows.back(), endRow(2, inCommon(99)));
    EXPECT_EQ(testControl.progressPercent.load(), 100u);
    progressAtReads.push_back(testControl.progressPercent);
    for (size_t read = 1; read < progressAtReads.size(); ++read)
        EXPECT_LE(progressAtReads[read] - progressAtReads[read - 1], 1u) << "at read " << read;
    fileLayer = realLayer;
    writeFile(pathB, a);
    EXPECT_EQ(runComparison(DirectoryMode, pathA, pathB, BlockSize), 100u);
    EXPECT_EQ(runComparison(QuickDirMode, pathA, pathB, BlockSize), 100u);
}

int readCalls = 0;

int64_t readCounted(FileHandle file, uint8_t* into, uint32_t count) {
    ++readCalls;
    return realLayer.readBytes(file, into, count);
}

TEST_F(EngineTest, QuickDirReadsNothingOfUnequalSizes) {
    write("abcd", "abc");
    fileLayer.readBytes = readCounted;
    readCalls = 0;
    EXPECT_EQ(runComparison(QuickDirMode, pathA, pathB, BlockSize), 0u);
    EXPECT_EQ(readCalls, 0);
    EXPECT_EQ(testControl.state.load(), Running);
    EXPECT_EQ(runComparison(DirectoryMode, pathA, pathB, BlockSize), 75u);
}

// The count is exact while it stays within the bound; past it, what comes back is above the
// bound and no more than the exact count, whatever the lengths, the bound and where bytes differ.
TEST(DifferingBytes, CountsExactlyUpToTheBoundAndStopsPastIt) {
    std::mt19937 random(7);
    for (uint32_t length : {0u, 1u, 15u, 16u, 255u, 4080u, 4081u, 10000u, 70001u})
        for (uint32_t everyNth : {1u, 2u, 7u, 100u, 5000u}) {
            std::vector<uint8_t> a(length), b(length);
            uint32_t exact = 0;
            for (uint32_t at = 0; at < length; ++at) {
                a[at] = b[at] = uint8_t(random());
                if (random() % everyNth == 0) b[at] ^= 1 + random() % 255, ++exact;
            }
            for (uint64_t bound :
                 {uint64_t(0), uint64_t(1), uint64_t(exact / 2), uint64_t(exact ? exact - 1 : 0),
                  uint64_t(exact), uint64_t(exact) + 1, uint64_t(UINT32_MAX), UINT64_MAX}) {
                SCOPED_TRACE(testing::Message() << length << " bytes, 1 in " << everyNth
                                                << " differing, bound " << bound);
                uint32_t counted = countDiffering(a.data(), b.data(), length, bound);
                if (exact <= bound)
                    EXPECT_EQ(counted, exact);
                else
                    EXPECT_TRUE(counted > bound && counted <= exact) << counted << " of " << exact;
            }
        }
}

} // namespace
