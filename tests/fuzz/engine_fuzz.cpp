// Fuzzes the file comparison: the input becomes two byte strings served as File A and File B by an
// in-memory file layer, compared with the program's block size and with a tiny one, by one to
// four workers.
// The rows and the percentage must be what a plain byte-by-byte scan gives, and every block the
// engine obtains must come back.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "compare/engine.h"
#include "compare/run_row.h"
#include "files/files.h"
#include "base/text.h"

namespace {

struct Row {
    uint32_t index;
    std::string cells[3];
    bool operator==(const Row&) const = default;
};

std::vector<Row> rows;

// Files "A" and "B", read by offset by as many workers as the run has.
std::string files[2];
int blocksHeld = 0; // obtained and released on the run's own thread

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "engine_fuzz: %s\n", what);
    std::abort();
}

FileHandle openMemory(const char* path, char*) {
    if (std::strcmp(path, "A") != 0 && std::strcmp(path, "B") != 0) fail("opened an unknown path");
    return path[0] == 'A' ? 1 : 2;
}

bool memorySize(FileHandle file, uint64_t* size) {
    *size = files[file - 1].size();
    return true;
}

int64_t readMemoryAt(FileHandle file, uint64_t offset, uint8_t* into, uint32_t count) {
    const std::string& bytes = files[file - 1];
    if (offset > bytes.size()) return 0;
    size_t arrived = std::min<size_t>(count, bytes.size() - offset);
    std::memcpy(into, bytes.data() + offset, arrived);
    return int64_t(arrived);
}

FileHandle sameMemory(FileHandle file) {
    return file; // its reads need no place of their own
}

void closeMemory(FileHandle) {}

// Blocks of exactly the size asked for, so that AddressSanitizer sees a byte used past a block's
// end or after its release. The run sizes them by the files, small here, so they come fresh.
uint8_t* obtainExact(uint32_t size) {
    ++blocksHeld;
    return static_cast<uint8_t*>(std::calloc(size, 1));
}

void releaseExact(uint8_t* block) {
    --blocksHeld;
    std::free(block);
}

// What the rows show of a run's first bytes in both files.
std::string shownRun(const std::string& a, const std::string& b, size_t start, size_t length) {
    char shownA[TextSize], shownB[TextSize];
    describeRun(reinterpret_cast<const uint8_t*>(a.data()) + start,
                reinterpret_cast<const uint8_t*>(b.data()) + start,
                uint32_t(std::min<size_t>(length, 20)), shownA, shownB);
    return std::string("File A is ") + shownA + ", File B is " + shownB;
}

// The rows of a FileMode run, found one byte at a time; `percent` gets the folder modes' result.
std::vector<Row> referenceRows(const std::string& a, const std::string& b, uint32_t* percent) {
    *percent = 0;
    if (a.empty() || b.empty()) return {{0, {"End", "", "Fault"}}};
    size_t smaller = std::min(a.size(), b.size()), larger = std::max(a.size(), b.size());
    auto grouped = [](size_t value) {
        std::string digits = std::to_string(value), text;
        for (size_t at = 0; at < digits.size(); ++at) {
            if (at > 0 && (digits.size() - at) % 3 == 0) text += ',';
            text += digits[at];
        }
        return text;
    };
    std::string sizes = a.size() == b.size() ? "Files are the same size"
                                             : "Files are not the same size: " + grouped(a.size()) +
                                                   " and " + grouped(b.size()) + " bytes";
    std::vector<Row> expected = {{0, {"Start", "", sizes}}};
    size_t differing = larger - smaller;
    size_t place = 0;
    while (place < smaller) {
        if (a[place] == b[place]) {
            ++place;
            continue;
        }
        size_t start = place;
        while (place < smaller && a[place] != b[place]) ++place;
        size_t length = place - start;
        differing += length;
        std::string details = shownRun(a, b, start, length);
        expected.push_back(
            {uint32_t(expected.size()), {std::to_string(start), std::to_string(length), details}});
    }
    *percent = uint32_t((larger - differing) * 100 / larger);
    if (larger != smaller)
        expected.push_back({uint32_t(expected.size()),
                            {std::to_string(smaller), std::to_string(larger - smaller),
                             a.size() > b.size() ? "Only in File A" : "Only in File B"}});
    std::string outcome =
        differing == 0 ? "Same" : "Files have " + std::to_string(*percent) + "% in common";
    expected.push_back({uint32_t(expected.size()), {"End", "", outcome}});
    return expected;
}

JobRequest request;
JobControl control;

void clearRows(const JobRequest&) {
    rows.clear();
}
bool writeRow(uint32_t index, const char* first, const char* second, const char* third) {
    rows.push_back({index, {first ? first : "", second ? second : "", third ? third : ""}});
    return true;
}
bool writeRunRow(uint32_t index, const RunRow& row) {
    char position[RunNumberSize], length[RunNumberSize], details[TextSize];
    formatRunCells(row, position, length, details);
    return writeRow(index, position, length, details);
}
void refreshControls() {}
void reportNotEnoughMemory() {
    fail("not enough memory reported");
}
void finishRows() {}

// File mode writes no twin rows.
bool writeTwinRow(uint32_t, const TwinRow&) {
    fail("a twin row in File mode");
    return false;
}

const JobHost host = {refreshControls,       clearRows, writeRow, writeRunRow, writeTwinRow,
                      reportNotEnoughMemory, finishRows};

// Sets the state as the Start command sets it, and compares "A" with "B".
uint32_t compareAB(uint32_t blockSize, uint32_t workers) {
    rows.clear();
    request.mode = FileMode;
    copyText("A", request.pathA);
    copyText("B", request.pathB);
    prepareJob(control);
    return compareFilesOn({&request, &control, &host}, blockSize, workers);
}

void check(bool holds, const char* what) {
    if (!holds) fail(what);
}

} // namespace

// The comparison sees only the in-memory files; listings are never asked for.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fileLayer.openForReading = openMemory;
    fileLayer.fileSize = memorySize;
    fileLayer.readAt = readMemoryAt;
    fileLayer.reopenForReading = sameMemory;
    fileLayer.closeFile = closeMemory;
    fileLayer.obtainBlock = obtainExact;
    fileLayer.releaseBlock = releaseExact;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    uint32_t tinyBlock = input.ConsumeIntegralInRange<uint32_t>(1, 16);
    uint32_t workers = input.ConsumeIntegralInRange<uint32_t>(1, 4);
    files[0] = input.ConsumeRandomLengthString(size);
    files[1] = input.ConsumeRemainingBytesAsString();
    const std::string &a = files[0], &b = files[1];
    uint32_t percent = 0;
    std::vector<Row> expected = referenceRows(a, b, &percent);
    bool comparable = !a.empty() && !b.empty();
    for (uint32_t blockSize : {BlockSize, tinyBlock}) {
        check(compareAB(blockSize, workers) == (comparable ? percent : 0u), "the percentage");
        check(rows == expected, "the rows differ from the byte-by-byte scan");
        check(control.state == Idle && control.stopRequested == 0, "the run not ended");
        check(control.progressPercent == (comparable ? 100u : 0u), "the progress is wrong");
        check(blocksHeld == 0, "a block was not released");
    }
    return 0;
}
