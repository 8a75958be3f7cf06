// Fuzzes the file comparison: the input becomes two byte strings served as File A and File B by an
// in-memory file layer, compared with the program's block size and with a tiny one.
// The rows and the percentage must be what a plain byte-by-byte scan gives, and every block the
// engine obtains must come back.
#include <fuzzer/FuzzedDataProvider.h>
#include <sanitizer/asan_interface.h>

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

// Files "A" and "B", each with the place its next read starts at.
struct MemoryFile {
    std::string bytes;
    size_t place;
};
MemoryFile files[2];
int blocksHeld = 0;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "engine_fuzz: %s\n", what);
    std::abort();
}

FileHandle openMemory(const char* path) {
    if (std::strcmp(path, "A") != 0 && std::strcmp(path, "B") != 0) fail("opened an unknown path");
    FileHandle file = path[0] == 'A' ? 1 : 2;
    files[file - 1].place = 0;
    return file;
}

bool memorySize(FileHandle file, uint64_t* size) {
    *size = files[file - 1].bytes.size();
    return true;
}

int64_t readMemory(FileHandle file, uint8_t* into, uint32_t count) {
    MemoryFile& read = files[file - 1];
    size_t arrived = std::min<size_t>(count, read.bytes.size() - read.place);
    std::memcpy(into, read.bytes.data() + read.place, arrived);
    read.place += arrived;
    return int64_t(arrived);
}

void closeMemory(FileHandle) {}

// Two blocks of exactly BufferSize bytes, so that AddressSanitizer sees a byte used past a block's
// end. They are made once and handed out again: a fresh megabyte for each of the dozen runs an
// input gets would slow the fuzzer tenfold. A block not held is poisoned, so a use after its
// release still shows; the engine writes a block only through reads of the files, so zeroing
// the files' length again on release keeps it zero-filled.
uint8_t* blocks[2];
bool held[2];

uint8_t* obtainExact(uint32_t size) {
    if (size != BufferSize) fail("a block of an unexpected size was asked for");
    for (int which = 0; which < 2; ++which) {
        if (held[which]) continue;
        if (!blocks[which]) blocks[which] = static_cast<uint8_t*>(std::calloc(BufferSize, 1));
        ASAN_UNPOISON_MEMORY_REGION(blocks[which], BufferSize);
        held[which] = true;
        ++blocksHeld;
        return blocks[which];
    }
    fail("more than two blocks held at once");
}

void releaseExact(uint8_t* block) {
    int which = block == blocks[0] ? 0 : block == blocks[1] ? 1 : -1;
    if (which < 0 || !held[which]) fail("released a block that was not held");
    size_t written = std::max(files[0].bytes.size(), files[1].bytes.size());
    std::memset(block, 0, std::min<size_t>(written, BufferSize));
    ASAN_POISON_MEMORY_REGION(block, BufferSize);
    held[which] = false;
    --blocksHeld;
}

// What the rows show of a run's first bytes in one file.
std::string shownBytes(const std::string& file, size_t start, size_t length) {
    char shown[TextSize];
    const uint8_t* first = reinterpret_cast<const uint8_t*>(file.data()) + start;
    if (length == 1)
        describeByte(*first, shown);
    else
        describeBytes(first, shown, uint32_t(std::min<size_t>(length, 20)));
    return shown;
}

// The rows of a FileMode run, found one byte at a time; `percent` gets the folder modes' result.
std::vector<Row> referenceRows(const std::string& a, const std::string& b, uint32_t* percent) {
    *percent = 0;
    if (a.empty() || b.empty()) return {{0, {"End", "", "Fault"}}};
    size_t smaller = std::min(a.size(), b.size()), larger = std::max(a.size(), b.size());
    std::vector<Row> expected = {
        {0,
         {"Start", "",
          a.size() == b.size() ? "Files are the same size" : "Files are not the same size"}}};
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
        std::string details = "File A is " + shownBytes(a, start, length) + ", File B is " +
                              shownBytes(b, start, length);
        expected.push_back(
            {uint32_t(expected.size()), {std::to_string(start), std::to_string(length), details}});
    }
    *percent = uint32_t((larger - differing) * 100 / larger);
    std::string outcome =
        differing == 0 ? "Same" : "Files have " + std::to_string(*percent) + "% in common";
    expected.push_back({uint32_t(expected.size()), {"End", "", outcome}});
    return expected;
}

RunRequest request;
RunControl control;

void clearRows(const RunRequest&) {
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

const RunHost host = {refreshControls,       clearRows, writeRow, writeRunRow, writeTwinRow,
                      reportNotEnoughMemory, finishRows};

// Sets the state as the Start command sets it, and compares "A" with "B".
uint32_t compareAB(uint32_t blockSize) {
    rows.clear();
    request.mode = FileMode;
    copyText("A", request.pathA);
    copyText("B", request.pathB);
    prepareRun(control);
    return compareFilesInBlocks({&request, &control, &host}, blockSize);
}

void check(bool holds, const char* what) {
    if (!holds) fail(what);
}

} // namespace

// The comparison sees only the in-memory files; listings are never asked for.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fileLayer.openForReading = openMemory;
    fileLayer.fileSize = memorySize;
    fileLayer.readBytes = readMemory;
    fileLayer.closeFile = closeMemory;
    fileLayer.obtainBlock = obtainExact;
    fileLayer.releaseBlock = releaseExact;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    uint32_t tinyBlock = input.ConsumeIntegralInRange<uint32_t>(1, 16);
    files[0].bytes = input.ConsumeRandomLengthString(size);
    files[1].bytes = input.ConsumeRemainingBytesAsString();
    const std::string &a = files[0].bytes, &b = files[1].bytes;
    uint32_t percent = 0;
    std::vector<Row> expected = referenceRows(a, b, &percent);
    bool comparable = !a.empty() && !b.empty();
    for (uint32_t blockSize : {BlockSize, tinyBlock}) {
        check(compareAB(blockSize) == (comparable ? percent : 0u), "the percentage");
        check(rows == expected, "the rows differ from the byte-by-byte scan");
        check(control.state == Idle && control.stopRequested == 0, "the run not ended");
        check(control.progressPercent == (comparable ? 100u : 0u), "the progress is wrong");
        check(blocksHeld == 0, "a block was not released");
    }
    return 0;
}
