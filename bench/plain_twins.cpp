// The plain folder search (every pair read in full, from the tests' reference) as a program, to
// time it beside pairmark-cli twins: prints the closing row's count.
#include <cstdio>

#include "app/state.h"
#include "base/text.h"
#include "plain_search.h"

namespace {
uint32_t rowsWritten;
}

// The host: rows are only counted, and nothing else is shown.
void clearRows() {}
void writeRow(uint32_t, const char*, const char*, const char*) {
    ++rowsWritten;
}
void writeRunRow(uint32_t, const RunRow&) {
    ++rowsWritten;
}
void writeTwinRow(uint32_t, const TwinRow&) {
    ++rowsWritten;
}
void refreshControls(WindowHandle) {}
void reportNotEnoughMemory() {
    std::fputs("not enough memory\n", stderr);
}
void finishRows() {}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: plain_twins FOLDER\n", stderr);
        return 2;
    }
    joinTexts(app.pathA, argv[1], "");
    app.compareMode = DirectoryMode;
    app.similarityThreshold = 95;
    app.runState = Running;
    std::printf("%u twins found\n", plainSearchFolder(nullptr));
    return 0;
}
