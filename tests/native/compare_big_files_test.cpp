// Files past 4 GiB, in one table of cases: each file is its size and the few places where bytes
// were written (zeros everywhere else), and the rows the comparison must list are worked out from
// those places alone. Cases made on disk are sparse files, whose holes read as zeros; the cases
// too large to read from disk in a test go through a stand-in file layer that serves the same
// description.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>

#ifdef _WIN32
#include <windows.h>
#include <winioctl.h>
#endif

#include "base/size_text.h"
#include "compare/engine.h"
#include "base/percent.h"
#include "base/text.h"
#include "fixtures.h"
#include "recorder.h"
#include "twins/search.h"

namespace fs = std::filesystem;

namespace {

const FileLayer realLayer = fileLayer;

constexpr uint64_t GiB = uint64_t(1) << 30;
constexpr uint64_t FourGiB = uint64_t(1) << 32;

// Bytes written into one of the two files at a place; `repeat` copies of a single byte stand for
// a long stretch (the stand-in layer only). Single bytes repeated, so a stretch holds one value.
struct Written {
    char file; // 'A' or 'B'
    uint64_t place;
    std::string bytes;
    uint64_t repeat = 1;
    uint64_t length() const { return bytes.size() * repeat; }
    uint8_t byteAt(uint64_t at) const { return uint8_t(bytes[(at - place) % bytes.size()]); }
};

enum Through {
    Disk,        // sparse files compared in File mode
    StandIn,     // the stand-in layer serves the files to File mode
    FolderSearch // sparse files, the only two in a folder, that the folder search pairs
};

struct BigCase {
    const char* name;
    uint64_t sizeA, sizeB;
    std::vector<Written> written;
    Through through;
};

const BigCase bigCases[] = {
    // Sizes at the old 32-bit edge against a short file: only the short file's length is read.
    {"4 GiB - 1 against a short file",
     FourGiB - 1,
     10,
     {{'A', 0, "some"}, {'B', 0, "some bytes"}, {'A', FourGiB - 2, "z"}},
     Disk},
    {"4 GiB, whose low half reads 0, against a short file",
     10,
     FourGiB,
     {{'A', 0, "some bytes"}, {'B', 4, "by"}, {'B', FourGiB - 1, "z"}},
     Disk},
    {"4 GiB + 1, whose low half reads 1, against a short file",
     FourGiB + 1,
     10,
     {{'A', 0, "same bytes"}, {'B', 0, "some bytes"}},
     Disk},
    // The one large read: runs just below, at and just above 2^32, and at the very last byte,
    // in the partial block after the one that holds 2^32. Files just past that edge: each byte
    // more is a byte of holes read twice.
    {"4 GiB + 64 KiB, runs around 2^32 and at the last byte",
     FourGiB + 65536,
     FourGiB + 65536,
     {{'A', FourGiB - 2, "a"},
      {'B', FourGiB, "bc"},
      {'A', FourGiB + 3, "\n"},
      {'B', FourGiB + 3, "\r"},
      {'B', FourGiB + 65535, "!"}},
     Disk},
    // 95 GB against 100 GB holds exactly 95% in common (one byte less is 94: see WholePercent).
    // Reading 190 GB of holes from disk would take minutes, so the stand-in serves it.
    {"100 GB against 95 GB: exactly 95%", 100000000000, 95000000000, {}, StandIn},
    // A run longer than a 32-bit count, across 2^32, closed by an equal byte.
    {"a run of 4 GiB + 2 bytes",
     FourGiB + 16,
     FourGiB + 16,
     {{'B', 5, "\x01", FourGiB + 2}},
     StandIn},
    // Twins past 4 GiB: the search counts every non-empty file, whatever its size.
    {"twins of 4 GiB + 16 bytes, one byte apart past 2^32",
     FourGiB + 16,
     FourGiB + 16,
     {{'A', FourGiB + 8, "x"}},
     FolderSearch},
};

// The byte of `file` at `at`, as the case wrote it: the last write covering it, else 0.
uint8_t byteAt(const BigCase& big, char file, uint64_t at) {
    uint8_t byte = 0;
    for (const Written& write : big.written)
        if (write.file == file && at >= write.place && at - write.place < write.length())
            byte = write.byteAt(at);
    return byte;
}

// The Details cell of the run from `start`.
std::string detailsOf(const BigCase& big, uint64_t start, uint64_t length) {
    uint8_t bytesA[20], bytesB[20];
    uint32_t shownBytes = uint32_t(std::min<uint64_t>(length, 20));
    for (uint32_t place = 0; place < shownBytes; ++place) {
        bytesA[place] = byteAt(big, 'A', start + place);
        bytesB[place] = byteAt(big, 'B', start + place);
    }
    char shownA[TextSize], shownB[TextSize];
    describeRun(bytesA, bytesB, shownBytes, shownA, shownB);
    return std::string("File A is ") + shownA + ", File B is " + shownB;
}

// The rows a comparison of the case lists, from the written places alone: between two places
// where a write begins or ends, each file holds one byte value (zero, or a repeated byte) or a
// single written byte, so each such stretch differs throughout or not at all.
std::vector<RecordedRow> expectedRows(const BigCase& big, uint64_t* percent) {
    uint64_t smaller = std::min(big.sizeA, big.sizeB), larger = std::max(big.sizeA, big.sizeB);
    std::set<uint64_t> edges = {0, smaller};
    for (const Written& write : big.written) {
        uint64_t step = write.repeat == 1 ? 1 : write.length();
        for (uint64_t at = write.place; at <= write.place + write.length(); at += step)
            if (at < smaller) edges.insert(at);
    }
    std::vector<RecordedRow> rows = {startRow(big.sizeA, big.sizeB)};
    uint64_t differing = larger - smaller, runStart = 0, runLength = 0;
    auto closeRun = [&] {
        if (runLength == 0) return;
        rows.push_back({uint32_t(rows.size()), std::to_string(runStart), std::to_string(runLength),
                        detailsOf(big, runStart, runLength)});
        differing += runLength;
        runLength = 0;
    };
    for (auto edge = edges.begin(); std::next(edge) != edges.end(); ++edge) {
        uint64_t length = *std::next(edge) - *edge;
        if (byteAt(big, 'A', *edge) == byteAt(big, 'B', *edge)) {
            closeRun();
        } else {
            if (runLength == 0) runStart = *edge;
            runLength += length;
        }
    }
    closeRun();
    // The sizes here are far below 2^57, so the plain product cannot overflow.
    *percent = (larger - differing) * 100 / larger;
    if (larger != smaller) rows.push_back(tailRow(uint32_t(rows.size()), big.sizeA, big.sizeB));
    std::string outcome =
        differing == 0 ? "Same" : "Files have " + std::to_string(*percent) + "% in common";
    rows.push_back({uint32_t(rows.size()), "End", "", outcome});
    return rows;
}

// Makes a sparse file of the case on disk; false when the file system cannot hold it.
bool makeSparseFile(const BigCase& big, char file, const std::string& path) {
    uint64_t size = file == 'A' ? big.sizeA : big.sizeB;
    writeFile(path, "");
#ifdef _WIN32
    // NTFS allocates every byte of an extended file unless the file is marked sparse first.
    HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD returned = 0;
    DeviceIoControl(handle, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
    CloseHandle(handle);
#endif
    std::error_code failed;
    fs::resize_file(path, size, failed);
    if (failed) return false;
    std::fstream bytes(path, std::ios::in | std::ios::out | std::ios::binary);
    for (const Written& write : big.written) {
        if (write.file != file) continue;
        bytes.seekp(std::streamoff(write.place));
        bytes.write(write.bytes.data(), std::streamsize(write.bytes.size()));
    }
    return bool(bytes);
}

// The stand-in layer: the case's two files, served from its description. The engine's blocks
// start zero-filled and are read into again and again, so each read only has to clear what the
// last read into the same block wrote and write what lies in it. Reads come from every worker.
const BigCase* served = nullptr;
std::mutex servedLock;
std::map<uint8_t*, std::vector<std::pair<uint32_t, uint32_t>>> writtenInto; // (offset, length)

FileHandle openServed(const char* path, char*) {
    return path[0] == 'A' ? 1 : 2;
}
bool servedSize(FileHandle file, uint64_t* size) {
    *size = file == 1 ? served->sizeA : served->sizeB;
    return true;
}
int64_t readServed(FileHandle file, uint64_t offset, uint8_t* into, uint32_t count) {
    std::lock_guard<std::mutex> held(servedLock);
    std::vector<std::pair<uint32_t, uint32_t>>& written = writtenInto[into];
    for (auto [at, length] : written) std::memset(into + at, 0, length);
    written.clear();
    for (const Written& write : served->written) {
        if (write.file != (file == 1 ? 'A' : 'B')) continue;
        uint64_t from = std::max(write.place, offset);
        uint64_t to = std::min(write.place + write.length(), offset + count);
        if (from >= to) continue;
        if (write.repeat > 1)
            std::memset(into + (from - offset), write.bytes[0], to - from);
        else
            for (uint64_t at = from; at < to; ++at) into[at - offset] = write.byteAt(at);
        written.push_back({uint32_t(from - offset), uint32_t(to - from)});
    }
    return count;
}
void closeServed(FileHandle) {}
FileHandle sameServed(FileHandle file) {
    return file; // its reads need no place of their own
}

// Every read is first seen here: the progress shown so far, one entry per block of File A.
int64_t (*underlyingRead)(FileHandle, uint64_t, uint8_t*, uint32_t) = nullptr;
std::vector<uint32_t> progressSeen;
FileHandle firstOpened = 0;

FileHandle openNoted(const char* path, char* refusal) {
    FileHandle file = realLayer.openForReading(path, refusal);
    if (!firstOpened) firstOpened = file;
    return file;
}
int64_t readNoted(FileHandle file, uint64_t offset, uint8_t* into, uint32_t count) {
    if (file == firstOpened || (served && file == 1))
        progressSeen.push_back(testControl.progressPercent);
    return underlyingRead(file, offset, into, count);
}

class BigFiles : public testing::Test {
  protected:
    void TearDown() override {
        fileLayer = realLayer;
        served = nullptr;
    }
};

// Makes the case's two files as "a" and "b" in `folder`; false when its file system cannot hold
// them as sparse files, since one without holes would take the sizes from the free room.
bool makeOnDisk(const BigCase& big, const ScratchFolder& folder) {
    uintmax_t room = fs::space(folder.path).available;
    return makeSparseFile(big, 'A', folder / "a") && makeSparseFile(big, 'B', folder / "b") &&
           fs::space(folder.path).available + GiB >= room;
}

void serve(const BigCase& big) {
    served = &big;
    fileLayer.openForReading = openServed;
    fileLayer.fileSize = servedSize;
    fileLayer.closeFile = closeServed;
    fileLayer.reopenForReading = sameServed;
    underlyingRead = readServed;
}

// A File-mode run of the case on one worker, which makes every read in file order: its rows, and
// progress that ends at 100 and moves by 1 at most per block, for every file of 100 blocks of
// 4 KiB or more.
void checkComparison(const BigCase& big, const std::string& a, const std::string& b) {
    fileLayer.readAt = readNoted;
    progressSeen.clear();
    writtenInto.clear();
    firstOpened = 0;
    runComparison(FileMode, a, b, BlockSize, 1);
    uint64_t percent = 0;
    EXPECT_EQ(recorder.rows, expectedRows(big, &percent));
    progressSeen.push_back(testControl.progressPercent);
    EXPECT_EQ(progressSeen.back(), 100u);
    bool fine = std::min(big.sizeA, big.sizeB) >= 409600;
    for (size_t step = 1; fine && step < progressSeen.size(); ++step)
        EXPECT_LE(progressSeen[step] - progressSeen[step - 1], 1u) << "at block " << step;
}

// The same comparison's rows with every core reading.
void checkRowsOnEveryCore(const BigCase& big, const std::string& a, const std::string& b) {
    fileLayer.readAt = underlyingRead;
    writtenInto.clear();
    runComparison(FileMode, a, b, BlockSize);
    uint64_t percent = 0;
    EXPECT_EQ(recorder.rows, expectedRows(big, &percent));
}

// A folder search of the two files, on every core: the twin row with the percentage the
// written places give.
void checkSearch(const BigCase& big, const ScratchFolder& folder) {
    uint64_t percent = 0;
    expectedRows(big, &percent);
    ASSERT_GE(percent, 95u) << "the case must make twins";
    std::vector<std::string> pair = listedFiles(folder.path);
    ASSERT_EQ(pair.size(), 2u);
    runSearchWith(DirectoryMode, folder.path, machineSearchLimits());
    char bytes[SizeTextSize]; // both files' bytes, as the Size column reads them
    formatSize(big.sizeA + big.sizeB, bytes);
    EXPECT_EQ(recorder.rows,
              (std::vector<RecordedRow>{
                  {0, folder / pair[0], folder / pair[1], std::to_string(percent)},
                  {1, "End", "2 files, " + std::string(bytes) + " searched; 1 twins found", ""}}));
}

// Runs the folder search's cases or the others; skips the rest of the test when the temporary
// folder's file system cannot hold the sparse files of a case made on disk.
void runCases(bool folderSearch) {
    ScratchFolder folder("big-files");
    for (const BigCase& big : bigCases) {
        if ((big.through == FolderSearch) != folderSearch) continue;
        SCOPED_TRACE(big.name);
        fileLayer = realLayer;
        served = nullptr;
        if (big.through == StandIn) {
            serve(big);
            checkComparison(big, "A", "B");
            // 190 GB are not read twice.
            if (std::max(big.sizeA, big.sizeB) < 8 * GiB) checkRowsOnEveryCore(big, "A", "B");
            continue;
        }
        if (!makeOnDisk(big, folder))
            GTEST_SKIP() << "the temporary folder's file system cannot hold sparse files of "
                         << big.sizeA << " and " << big.sizeB << " bytes";
        fileLayer.openForReading = openNoted;
        underlyingRead = realLayer.readAt;
        if (big.through == Disk)
            checkComparison(big, folder / "a", folder / "b");
        else
            checkSearch(big, folder);
    }
}

TEST_F(BigFiles, ListTheRowsTheWrittenPlacesGive) {
    runCases(false);
}

#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__)
// Natively and without sanitizers only, so in build/native, the release tree, where scripts/test
// runs this program too: the search reads and indexes all 8 GiB of the pair, which takes half a
// minute there and many minutes under Wine or the sanitizers.
TEST_F(BigFiles, TheFolderSearchFindsTwinsPastFourGiB) {
    runCases(true);
}
#endif

// The percentage is exact to the last byte for every size a file system allows, up to 2^63 - 1
// bytes, where the plain product would overflow 64 bits.
TEST(WholePercent, IsExactForAnySize) {
    constexpr uint64_t largest = uint64_t(INT64_MAX);
    // 95% of 2^63 - 1 is 8762203435012037016.65: the byte below the edge gives 94.
    const struct {
        uint64_t part, whole;
        uint32_t percent;
    } cases[] = {{0, 1, 0},
                 {1, 1, 100},
                 {2, 3, 66},
                 {9500000000000 - 1, 10000000000000, 94},
                 {9500000000000, 10000000000000, 95},
                 {largest - 1, largest, 99},
                 {largest, largest, 100},
                 {8762203435012037016, largest, 94},
                 {8762203435012037017, largest, 95},
                 {UINT64_MAX - 1, UINT64_MAX, 99},
                 {UINT64_MAX / 100, UINT64_MAX, 0},
                 {UINT64_MAX / 100 + 1, UINT64_MAX, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(wholePercent(c.part, c.whole), c.percent) << c.part << " of " << c.whole;
    EXPECT_EQ(percentInCommon(10000000000000, 500000000001), 94u); // one byte short of 95% at 10 TB
}

} // namespace
