// The two-file comparison through the recording host: its rows in every mode and block size,
// its failures, and its agreement with a plain byte-by-byte scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <random>

#include "compare/engine.h"
#include "base/text.h"
#include "fixtures.h"
#include "recorder.h"

namespace {

// The real layer, for the stand-ins below to call on; each test puts it back when it ends.
const FileLayer realLayer = fileLayer;

// The program's block and tiny ones, so that runs meet block edges everywhere.
const uint32_t blockSizes[] = {BlockSize, 7, 3, 1};

RecordedRow startRow(bool sameSize) {
    return {0, "Start", "", sameSize ? "Files are the same size" : "Files are not the same size"};
}
// Both texts arrive already in their shown form, quoted or as hex, because the choice between the
// two depends on the run. The position is unsigned, so that places from 2 GiB up print without a
// minus sign.
RecordedRow runRow(uint32_t index, uint32_t position, uint32_t length, const std::string& a,
                   const std::string& b) {
    return {index, std::to_string(position), std::to_string(length),
            "File A is " + a + ", File B is " + b};
}
// An abort changes only the label of the closing row; the outcome still tells what was found up to
// the stop.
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

// The percentage is the equal bytes over the larger size, rounded down. Bytes past the end of the
// shorter file count as differing but get no row: "abcdef" against "abcXY" lists the run of 2 at
// place 3, counts the sixth byte too, and so has 3 of 6 in common, 50%.
const RowsCase rowsCases[] = {
    {"identical", "hello world", "hello world", {startRow(true), endRow(1, "Same")}},
    {"a prefix", "abcdef", "abc", {startRow(false), endRow(1, inCommon(50))}},
    {"one byte",
     "hello world",
     "hellX world",
     {startRow(true), runRow(1, 4, 1, quoted("o"), quoted("X")), endRow(2, inCommon(90))}},
    {"control bytes in hex",
     "a\nb",
     "a\rb",
     {startRow(true), runRow(1, 1, 1, "0Ah", "0Dh"), endRow(2, inCommon(66))}},
    {"a zero byte ends what a run shows",
     std::string("-a\0c-", 5),
     "-xyz-",
     {startRow(true), runRow(1, 1, 3, quoted("a"), quoted("xyz")), endRow(2, inCommon(40))}},
    {"control bytes inside a run stay as they are",
     "-\x01\x02-",
     "-ab-",
     {startRow(true), runRow(1, 1, 2, quoted("\x01\x02"), quoted("ab")), endRow(2, inCommon(50))}},
    {"a run over 20 bytes",
     std::string(30, 'a'),
     std::string(25, 'b') + "aaaaa",
     {startRow(true), runRow(1, 0, 25, quoted(std::string(20, 'a')), quoted(std::string(20, 'b'))),
      endRow(2, inCommon(16))}},
    {"a run to the end of the shorter file",
     "abcdef",
     "abcXY",
     {startRow(false), runRow(1, 3, 2, quoted("de"), quoted("XY")), endRow(2, inCommon(50))}},
    {"runs at both ends",
     "XbcdeY",
     "ZbcdeW",
     {startRow(true), runRow(1, 0, 1, quoted("X"), quoted("Z")),
      runRow(2, 5, 1, quoted("Y"), quoted("W")), endRow(3, inCommon(66))}},
    {"a single byte each",
     "a",
     "b",
     {startRow(true), runRow(1, 0, 1, quoted("a"), quoted("b")), endRow(2, inCommon(0))}},
};

class EngineTest : public testing::Test {
  protected:
    // The folder must stay declared before the two paths, since members are initialised in the
    // order of their declaration and the paths are built from it.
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
            runComparison(FileMode, pathA, pathB, blockSize);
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
    // In blocks of 1,000,000 bytes these are a run across the edge, one starting right on it, one
    // with a byte on each side, the last byte before it and the first after it. The last two are a
    // run longer than the 20 bytes shown and one that ends with the file. Blocks of 999,999 move
    // the edge, so that 999999 becomes the first place of the second block.
    const EdgeCase edgeCases[] = {{999990, 20}, {1000000, 10}, {999999, 2},    {999999, 1},
                                  {1000000, 1}, {0, 25},       {size - 10, 10}};
    std::string a = patternBytes(size);
    for (EdgeCase edge : edgeCases) {
        std::string b = a;
        // The expected single row holds only if the pattern has no '#' in these places; an equal
        // byte would split the run and raise the percentage.
        std::fill_n(b.begin() + edge.start, edge.length, '#');
        write(a, b);
        uint32_t shown = std::min(edge.length, 20u); // one byte looks the same either way
        RecordedRow run = runRow(1, edge.start, edge.length, quoted(a.substr(edge.start, shown)),
                                 quoted(std::string(shown, '#')));
        // The product stays near 100 million, well inside 32 bits. Each case leaves at most 25
        // bytes differing, so the result is 99 throughout.
        uint32_t percent = (size - edge.length) * 100 / size;
        for (uint32_t blockSize : {BlockSize, 999999u, 7u}) {
            SCOPED_TRACE("run at " + std::to_string(edge.start) + ", blocks of " +
                         std::to_string(blockSize));
            runComparison(FileMode, pathA, pathB, blockSize);
            EXPECT_EQ(recorder.rows, (std::vector<RecordedRow>{startRow(true), run,
                                                               endRow(2, inCommon(percent))}));
        }
    }
}

// What a plain byte-by-byte scan lists for two files, and their percentage in common.
std::vector<RecordedRow> referenceRows(const std::string& a, const std::string& b,
                                       uint32_t* percent) {
    size_t smaller = std::min(a.size(), b.size()), larger = std::max(a.size(), b.size());
    std::vector<RecordedRow> rows = {startRow(a.size() == b.size())};
    // The bytes that only the larger file has are counted before the scan, which stops at the end
    // of the shorter one. That is also why a mere prefix never closes with "Same".
    size_t differing = larger - smaller;
    for (size_t place = 0; place < smaller;) {
        if (a[place] == b[place]) {
            ++place;
            continue;
        }
        // The run ends at the first equal byte or with the shorter file, so the larger file's
        // extra bytes never lengthen it.
        size_t start = place;
        while (place < smaller && a[place] != b[place]) ++place;
        size_t length = place - start;
        char shownA[TextSize], shownB[TextSize];
        const uint8_t* bytesA = reinterpret_cast<const uint8_t*>(a.data()) + start;
        const uint8_t* bytesB = reinterpret_cast<const uint8_t*>(b.data()) + start;
        // A run of one byte is described by another function than a longer one, and that shows: a
        // lone line feed reads 0Ah, while control bytes inside a longer run stay as they are
        // between the quotes.
        if (length == 1) {
            describeByte(*bytesA, shownA);
            describeByte(*bytesB, shownB);
        } else {
            describeBytes(bytesA, shownA, uint32_t(std::min<size_t>(length, 20)));
            describeBytes(bytesB, shownB, uint32_t(std::min<size_t>(length, 20)));
        }
        // Start took number 0, so the count of rows so far is the number of the next one.
        rows.push_back(
            runRow(uint32_t(rows.size()), uint32_t(start), uint32_t(length), shownA, shownB));
        differing += length;
    }
    *percent = uint32_t((larger - differing) * 100 / larger);
    rows.push_back(endRow(uint32_t(rows.size()), differing == 0 ? "Same" : inCommon(*percent)));
    return rows;
}

// B is A with random runs of changed bytes (often touching, sometimes long) and a size near A's.
std::string randomPartner(const std::string& a, std::mt19937& random) {
    // The size must be at least 1, as the start of a run is drawn from 0 to size - 1; the caller
    // draws its lengths from 1 up. Runs may overlap, which needs no bookkeeping here because the
    // expected rows are worked out from the finished strings.
    std::string b = a;
    std::uniform_int_distribution<int> runCount(0, 6), byte(1, 255), coin(0, 3);
    for (int run = runCount(random); run > 0; --run) {
        size_t start = std::uniform_int_distribution<size_t>(0, b.size() - 1)(random);
        // About one run in four may be up to 9000 bytes long, enough to span whole blocks of the
        // smaller sizes; the others stay within 30.
        size_t longest = coin(random) == 0 ? 9000 : 30;
        size_t length = std::uniform_int_distribution<size_t>(1, longest)(random);
        for (size_t place = start; place < std::min(b.size(), start + length); ++place)
            b[place] = char(b[place] ^ byte(random)); // never the same byte again
    }
    int resize = coin(random);
    // The cut is held to size - 1 so that one byte is left: for 10 bytes and a draw of 200 it
    // removes 9. An empty file would end in Fault and have no percentage to compare. Two of the
    // four coin values leave the size as it is.
    if (resize == 1) b.resize(b.size() - std::min(b.size() - 1, size_t(byte(random))));
    if (resize == 2) b.append(size_t(byte(random)), 'z');
    return b;
}

TEST_F(EngineTest, AgreesWithAPlainByteScan) {
    // A fixed seed lets a failing pair come back on the next run, where the trace names it by its
    // number and block size.
    std::mt19937 random(20240601);
    std::uniform_int_distribution<int> byte(0, 255);
    for (uint32_t blockSize : {1u, 7u, 64u, 4099u, BlockSize}) {
        for (int pair = 0; pair < 40; ++pair) {
            // Lengths follow the block size, so that the small sizes still go through several
            // blocks without taking long: at most 23 bytes for blocks of 1, 41 for blocks of 7 and
            // 12317 for blocks of 4099. The cap of 30000 holds for the program's own block.
            size_t most = std::min<size_t>(3 * size_t(blockSize) + 20, 30000);
            std::string a(std::uniform_int_distribution<size_t>(1, most)(random), '\0');
            // About 200 in 256 places hold 'q'; the others are drawn from the full range of a
            // byte, so zero and control bytes turn up in the runs too.
            for (char& place : a) place = char(byte(random) < 200 ? 'q' : byte(random));
            std::string b = randomPartner(a, random);
            // The partner is the one that is cut or extended, so swapping every second pair gives
            // both File A and File B a turn at it.
            if (pair % 2) std::swap(a, b);
            write(a, b);
            SCOPED_TRACE("pair " + std::to_string(pair) + ", blocks of " +
                         std::to_string(blockSize));
            uint32_t percent = 0;
            std::vector<RecordedRow> expected = referenceRows(a, b, &percent);
            EXPECT_EQ(runComparison(FileMode, pathA, pathB, blockSize), percent);
            EXPECT_EQ(recorder.rows, expected);
            EXPECT_EQ(runComparison(DirectoryMode, pathA, pathB, blockSize), percent);
            // This mode answers 0 for unequal sizes whatever the files share, while the
            // DirectoryMode run above gives the true percentage for the same pair.
            EXPECT_EQ(runComparison(QuickDirMode, pathA, pathB, blockSize),
                      a.size() == b.size() ? percent : 0);
            EXPECT_TRUE(recorder.rows.empty());
        }
    }
}

TEST_F(EngineTest, FilesThatCannotBeComparedGiveOnlyTheClosingRow) {
    ScratchFolder other("engine-other");
    writeFile(other / "empty", "");
    writeFile(other / "full", "some bytes");
    struct FailureCase {
        std::string a, b, outcome;
        RunState state;
    };
    // The last case shows that File B is tried even when File A could not be opened, since the
    // closing row names both. A folder given as a file counts as one that cannot be opened.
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
        // In FileMode a failed run returns to Idle because its closing row tells the outcome.
        // DirectoryMode writes no row, so the returned 0 could also mean nothing in common, and
        // only the state left behind tells the failure apart.
        EXPECT_EQ(testControl.state.load(), failure.state);
        EXPECT_TRUE(recorder.rows.empty());
    }
}

// A run ends in a fixed order: closing row, rows handed over, Idle, fields, abort forgotten.
TEST_F(EngineTest, EndsEveryRunInOneOrder) {
    write("same", "same");
    runComparison(FileMode, pathA, pathB, BlockSize);
    // Identical files write two rows, Start and the closing one, and the state turns from Running
    // to Stopping between them. The calls are compared as a whole, so an extra call or a changed
    // order fails as well.
    std::vector<HostCall> calls = {{"refreshControls", Running, 0}, {"clearRows", Running, 0},
                                   {"writeRow", Running, 0},        {"writeRow", Stopping, 0},
                                   {"finishRows", Stopping, 0},     {"refreshControls", Idle, 0}};
    EXPECT_EQ(recorder.calls, calls);
}

int readCalls = 0;
int failingCall = 0;

int64_t realRead(FileHandle file, uint8_t* into, uint32_t count) {
    return realLayer.readBytes(file, into, count);
}

int64_t readFailing(FileHandle file, uint8_t* into, uint32_t count) {
    return ++readCalls == failingCall ? -1 : realRead(file, into, count);
}
int64_t readShort(FileHandle file, uint8_t* into, uint32_t count) {
    int64_t arrived = realRead(file, into, count);
    return ++readCalls == failingCall ? arrived - 1 : arrived;
}
// Does what the Abort command does, as if the user pressed it during the `failingCall`-th read.
int64_t readThenAbort(FileHandle file, uint8_t* into, uint32_t count) {
    if (++readCalls == failingCall) {
        testControl.stopRequested = 1;
        // The exchange needs a variable of its own, as it overwrites it with the state found when
        // that is not Running. In that case the state stays as it is, so a run already ending is
        // not set back to Stopping.
        uint32_t running = Running;
        testControl.state.compare_exchange_strong(running, Stopping);
    }
    return realRead(file, into, count);
}

// Call this before each run: the count goes on from one run to the next, and the chosen read would
// otherwise already have passed.
void replaceRead(int64_t (*read)(FileHandle, uint8_t*, uint32_t), int call) {
    fileLayer.readBytes = read;
    readCalls = 0;
    failingCall = call;
}

TEST_F(EngineTest, AReadThatFailsOrComesBackShortEndsTheComparison) {
    // Blocks of 7: the difference at 4 is in the first block, the one at 12 in the second.
    write("aaaaXaaaaaaaYaaaaaaa", "aaaaZaaaaaaaWaaaaaaa");
    for (auto read : {readFailing, readShort}) {
        // Reads take turns between the files, so 1 and 2 fetch the first block and 3 and 4 the
        // second. The difference at 12 is never listed, and the closing row gives the error in
        // place of a percentage.
        for (int call : {3, 4}) { // the second block of File A, then of File B
            SCOPED_TRACE("read " + std::to_string(call));
            replaceRead(read, call);
            runComparison(FileMode, pathA, pathB, 7);
            EXPECT_EQ(recorder.rows,
                      (std::vector<RecordedRow>{startRow(true), runRow(1, 4, 1, "\"X\"", "\"Z\""),
                                                endRow(2, "Error reading file")}));
            EXPECT_EQ(testControl.state.load(), Idle);
            replaceRead(read, call);
            EXPECT_EQ(runComparison(DirectoryMode, pathA, pathB, 7), 0u);
            EXPECT_EQ(testControl.state.load(), ReadError);
        }
    }
}

TEST_F(EngineTest, AStopListsWhatTheBlockInHandFound) {
    // Blocks of 7: the first holds a run at 2 and the start of one from 5 to 8, still open when
    // the stop takes effect, so neither listed nor counted.
    std::string a(30, 'a'), b = a;
    b[2] = b[5] = b[6] = b[7] = b[20] = 'b';
    write(a, b);
    // The second read fetches File B's first block, so both halves of that block are there when
    // the stop is seen. Only the run at 2 is counted: 29 * 100 / 30 gives 96. The difference at 20
    // is never reached.
    replaceRead(readThenAbort, 2);
    EXPECT_EQ(runComparison(FileMode, pathA, pathB, 7), 96u);
    EXPECT_EQ(recorder.rows,
              (std::vector<RecordedRow>{startRow(true), runRow(1, 2, 1, "\"a\"", "\"b\""),
                                        endRow(2, inCommon(96), true)}));
    // Forgotten before Idle, so that it cannot touch a run started the moment Idle shows.
    EXPECT_EQ(recorder.calls.back(), (HostCall{"refreshControls", Idle, 0}));
    EXPECT_EQ(testControl.stopRequested.load(), 0u);
    EXPECT_EQ(testControl.progressPercent.load(), 23u); // 7 of 30 bytes
}

TEST_F(EngineTest, AStopDuringTheLastBlockStillListsItsRuns) {
    write("abcdef", "abcdXY");
    // The files fit in one block, so the abort comes during the first of two reads. The run from 4
    // reaches the end of the files and is thus complete, which gives 4 of 6 bytes, 66%; the
    // closing row still says Aborted.
    replaceRead(readThenAbort, 1);
    runComparison(FileMode, pathA, pathB, BlockSize);
    EXPECT_EQ(recorder.rows,
              (std::vector<RecordedRow>{startRow(true), runRow(1, 4, 2, "\"ef\"", "\"XY\""),
                                        endRow(2, inCommon(66), true)}));
}

int blocksHeld = 0;
int refusedBlock = 0;
// Counts every request, a refused one included, while blocksHeld counts only those handed out and
// not yet given back.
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

TEST_F(EngineTest, NotEnoughMemoryEndsTheRunWithoutARow) {
    write("same", "same");
    fileLayer.obtainBlock = obtainCounted;
    fileLayer.releaseBlock = releaseCounted;
    // Refusing the second block is the case that shows a leak: the first has been handed out by
    // then and must be released, or blocksHeld stays at 1.
    for (int refused : {1, 2}) {
        SCOPED_TRACE("block " + std::to_string(refused) + " refused");
        blocksObtained = blocksHeld = 0;
        refusedBlock = refused;
        runComparison(FileMode, pathA, pathB, BlockSize);
        EXPECT_TRUE(recorder.rows.empty());
        EXPECT_EQ(recorder.memoryReports, 1);
        EXPECT_EQ(blocksHeld, 0);
        EXPECT_EQ(testControl.state.load(), Idle);
        EXPECT_EQ(recorder.calls.back(), (HostCall{"refreshControls", Idle, 0}));
    }
    // Requests are numbered from 1, so 0 refuses none. This run shows that a comparison asks for
    // exactly two blocks, which means that the loop above has refused each of them once.
    refusedBlock = 0;
    blocksObtained = 0;
    runComparison(FileMode, pathA, pathB, BlockSize);
    EXPECT_EQ(blocksObtained, 2);
    EXPECT_EQ(blocksHeld, 0);
}

FileHandle sizeUntold = 0; // the file whose size the stand-in below cannot tell

bool sizeOrFailure(FileHandle file, uint64_t* size) {
    return file != sizeUntold && realLayer.fileSize(file, size);
}
FileHandle openNotingB(const char* path) {
    FileHandle file = realLayer.openForReading(path);
    // The ending matches pathB of the fixture. The handle is noted anew at each opening, since the
    // system may give another one on the next run.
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
// This is place 2147483651, four past the largest signed 32-bit number, so a signed conversion on
// the way to the row would show it as negative.
constexpr uint64_t virtualMark = virtualSize - 13;
// Indexed by the handles 1 and 2 that openVirtual gives out; the first slot is unused.
uint64_t virtualPlace[3];

FileHandle openVirtual(const char* path) {
    FileHandle file = std::string(path) == "A" ? 1 : 2;
    virtualPlace[file] = 0;
    return file;
}
bool virtualFileSize(FileHandle, uint64_t* size) {
    *size = virtualSize;
    return true;
}
// The blocks start zero-filled and only this writes them, so only the mark needs writing.
int64_t readVirtual(FileHandle file, uint8_t* into, uint32_t count) {
    uint64_t place = virtualPlace[file];
    // One unsigned comparison covers both sides of the mark. Before it, the difference is the
    // offset within the read: from place 2147000000 the x goes to 483651. Once the place is past
    // the mark, the difference wraps round to a huge number and is never below count.
    if (file == 2 && virtualMark - place < count) into[virtualMark - place] = 'x';
    virtualPlace[file] += count;
    return count;
}
void closeVirtual(FileHandle) {}

TEST_F(EngineTest, PositionsFrom2GiBUpAreShownWithoutASign) {
    fileLayer.openForReading = openVirtual;
    fileLayer.fileSize = virtualFileSize;
    fileLayer.readBytes = readVirtual;
    fileLayer.closeFile = closeVirtual;
    runComparison(FileMode, "A", "B", BlockSize);
    EXPECT_EQ(recorder.rows,
              (std::vector<RecordedRow>{startRow(true), runRow(1, 2147483651u, 1, "00h", "\"x\""),
                                        endRow(2, inCommon(99))}));
}

std::vector<uint32_t> progressAtReads; // the progress shown as each read began

int64_t readNotingProgress(FileHandle file, uint8_t* into, uint32_t count) {
    progressAtReads.push_back(testControl.progressPercent);
    return realRead(file, into, count);
}

// 50 blocks of 1,000,000 bytes would move the progress 2 points at a time.
TEST_F(EngineTest, LargeFilesMoveTheirProgressAPointAtATimeAndKeepTheirPercentage) {
    std::string a = patternBytes(50000000), b = a;
    // One byte in 50 million still takes the percentage down to 99, as it is rounded down and 100
    // is left for files without a difference.
    b[37123457] = '#';
    write(a, b);
    fileLayer.readBytes = readNotingProgress;
    runComparison(FileMode, pathA, pathB, BlockSize);
    EXPECT_EQ(recorder.rows.back(), endRow(2, inCommon(99)));
    EXPECT_EQ(testControl.progressPercent.load(), 100u);
    // Adds the value after the last read, so that the final step up to 100 is held to one point as
    // well. The subtraction in the loop is unsigned, so progress that went backwards would wrap
    // round to a huge step and fail too.
    progressAtReads.push_back(testControl.progressPercent);
    for (size_t read = 1; read < progressAtReads.size(); ++read)
        EXPECT_LE(progressAtReads[read] - progressAtReads[read - 1], 1u) << "at read " << read;
    // The real layer returns before the next two runs, which then no longer add to the noted
    // progress. File B becomes equal to File A for them, so both must reach 100.
    fileLayer = realLayer;
    writeFile(pathB, a);
    EXPECT_EQ(runComparison(DirectoryMode, pathA, pathB, BlockSize), 100u);
    EXPECT_EQ(runComparison(QuickDirMode, pathA, pathB, BlockSize), 100u);
}

TEST_F(EngineTest, QuickDirReadsNothingOfUnequalSizes) {
    write("abcd", "abc");
    replaceRead(readFailing, 0);
    EXPECT_EQ(runComparison(QuickDirMode, pathA, pathB, BlockSize), 0u);
    EXPECT_EQ(readCalls, 0);
    // A directory run that ends without a failure leaves the state at Running, as no Idle is set
    // for a single pair; compare OpenError and ReadError in the tests above.
    EXPECT_EQ(testControl.state.load(), Running);
    // The same pair shares 3 of 4 bytes, so the 0 before came from the unequal sizes and not from
    // the contents.
    EXPECT_EQ(runComparison(DirectoryMode, pathA, pathB, BlockSize), 75u);
}

} // namespace
