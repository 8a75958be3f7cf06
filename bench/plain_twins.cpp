// The plain folder search (every pair read in full, from the tests' reference) as a program, to
// time it beside pairmark-cli twins: prints the closing row's count.
#include <cstdio>

#include "compare/job.h"
#include "base/text.h"
#include "plain_search.h"

namespace {

uint32_t rowsWritten;

// The host: rows are only counted, and nothing else is shown.
void clearRows(const JobRequest&) {}
bool writeRow(uint32_t, const char*, const char*, const char*) {
    ++rowsWritten;
    return true;
}
bool writeRunRow(uint32_t, const RunRow&) {
    ++rowsWritten;
    return true;
}
bool writeTwinRow(uint32_t, const TwinRow&) {
    ++rowsWritten;
    return true;
}
void refreshControls() {}
void reportNotEnoughMemory() {
    std::fputs("not enough memory\n", stderr);
}
void finishRows() {}

const JobHost countingHost = {refreshControls,       clearRows, writeRow, writeRunRow, writeTwinRow,
                              reportNotEnoughMemory, finishRows};
JobRequest request;
JobControl control;

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: plain_twins FOLDER\n", stderr);
        return 2;
    }
    joinTexts(request.pathA, argv[1], "");
    request.mode = DirectoryMode;
    request.threshold = DefaultThreshold;
    prepareJob(control);
    std::printf("%u twins found\n", plainSearchFolder({&request, &control, &countingHost}));
    return 0;
}
