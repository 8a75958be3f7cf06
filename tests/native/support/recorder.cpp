// Records what the engine hands to its host.
#include "recorder.h"

#include "app/state.h"
#include "base/text.h"
#include "compare/run_row.h"

Recorder recorder;

namespace {

void logCall(const char* name) {
    recorder.calls.push_back({name, app.runState, app.abortRequested});
}

} // namespace

void PrintTo(const RecordedRow& row, std::ostream* out) {
    *out << row.index << " | " << row.first << " | " << row.second << " | " << row.third;
}

void clearRows() {
    logCall("clearRows");
    recorder.rows.clear();
    recorder.twins.clear();
    ++recorder.clears;
}

void writeRow(uint32_t index, const char* first, const char* second, const char* third) {
    logCall("writeRow");
    recorder.rows.push_back({index, first ? first : "", second ? second : "", third ? third : ""});
    recorder.progressAtRows.push_back(std::to_string(app.progressPercent.load()) + " " +
                                      app.currentName);
    if (recorder.afterRow) recorder.afterRow();
}

// Recorded as the cells the window shows, so that the tests read rows of every kind alike.
void writeRunRow(uint32_t index, const RunRow& row) {
    char position[RunNumberSize], length[RunNumberSize], details[TextSize];
    formatRunCells(row, position, length, details);
    writeRow(index, position, length, details);
}

void writeTwinRow(uint32_t index, const TwinRow& row) {
    char percent[12];
    formatDecimal(row.percent, percent);
    recorder.twins.push_back({index, row.copySet, row.sizeA, row.sizeB});
    writeRow(index, row.fileA, row.fileB, percent);
}

void refreshControls(WindowHandle) {
    logCall("refreshControls");
    ++recorder.refreshes;
}
void reportNotEnoughMemory() {
    logCall("reportNotEnoughMemory");
    ++recorder.memoryReports;
}
void finishRows() {
    logCall("finishRows");
    ++recorder.finishes;
}
