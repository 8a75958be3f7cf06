// Records what the engine hands to its host.
#include "recorder.h"

#include <algorithm>

#include "base/text.h"
#include "compare/run_row.h"

// Stands in for the engine's host: a job made by testJob calls the operations in recordingHost,
// and each one logs itself with the job state it finds, then updates the shared recorder. Run rows
// and twin rows are turned into text cells and pass through writeRow, so the row limit, the
// progress note and the afterRow hook apply to every kind of row. startRow and tailRow build
// expected rows for tests to compare with the recorded ones.
Recorder recorder;
JobRequest testRequest;
JobControl testControl;

namespace {

void logCall(const char* name) {
    recorder.calls.push_back({name, testControl.state, testControl.stopRequested});
}

// Empties only what belongs to the rows on show; the call log, the refused rows and the progress
// notes carry on across jobs.
void clearRows(const JobRequest&) {
    logCall("clearRows");
    recorder.rows.clear();
    recorder.twins.clear();
    recorder.copyNames.clear();
    ++recorder.clears;
}

bool writeRow(uint32_t index, const char* first, const char* second, const char* third) {
    logCall("writeRow");
    RecordedRow row = {index, first ? first : "", second ? second : "", third ? third : ""};
    // The call is logged before this check, so a refused row still appears in the call log, but it
    // gets no progress note and no afterRow call.
    if (recorder.mostRows >= 0 && recorder.rows.size() >= size_t(recorder.mostRows))
        return recorder.refused.push_back(row), false;
    recorder.rows.push_back(row);
    recorder.progressAtRows.push_back(std::to_string(testControl.progressPercent.load()) + " " +
                                      testControl.currentName);
    // Runs once the row is stored, so the hook can count it; a twin row's sizes and names are
    // added only after the hook returns.
    if (recorder.afterRow) recorder.afterRow();
    return true;
}

// Recorded as the cells the window shows, so that the tests read rows of every kind alike.
bool writeRunRow(uint32_t index, const RunRow& row) {
    char position[RunNumberSize], length[RunNumberSize], details[TextSize];
    formatRunCells(row, position, length, details);
    return writeRow(index, position, length, details);
}

bool writeTwinRow(uint32_t index, const TwinRow& row) {
    char percent[12];
    formatDecimal(row.percent, percent);
    // A refused row leaves here, which keeps twins and copyNames in step with each other.
    if (!writeRow(index, row.fileA, row.fileB, percent)) return false;
    recorder.twins.push_back({index, row.copySet, row.sizeA, row.sizeB});
    recorder.copyNames.push_back({row.nameA, row.nameB});
    return true;
}

void refreshControls() {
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

// A size as people read it: 1,000,007.
std::string grouped(uint64_t value) {
    std::string digits = std::to_string(value), text;
    for (size_t at = 0; at < digits.size(); ++at) {
        // A comma goes in wherever the digits left are a multiple of three: 1000007 gets one with
        // six left and one with three left.
        if (at > 0 && (digits.size() - at) % 3 == 0) text += ',';
        text += digits[at];
    }
    return text;
}

} // namespace

RecordedRow startRow(uint64_t sizeA, uint64_t sizeB) {
    if (sizeA == sizeB) return {0, "Start", "", "Files are the same size"};
    return {0, "Start", "",
            "Files are not the same size: " + grouped(sizeA) + " and " + grouped(sizeB) + " bytes"};
}

// For sizes 10 and 7 the cells are 7, 3 and "Only in File A": the shorter size is where the tail
// starts.
RecordedRow tailRow(uint32_t index, uint64_t sizeA, uint64_t sizeB) {
    return {index, std::to_string(std::min(sizeA, sizeB)),
            std::to_string(std::max(sizeA, sizeB) - std::min(sizeA, sizeB)),
            sizeA > sizeB ? "Only in File A" : "Only in File B"};
}

// Filled by position, so the order must match the members of JobHost.
const JobHost recordingHost = {refreshControls, clearRows,    writeRow,
                               writeRunRow,     writeTwinRow, reportNotEnoughMemory,
                               finishRows};

void PrintTo(const RecordedRow& row, std::ostream* out) {
    *out << row.index << " | " << row.first << " | " << row.second << " | " << row.third;
}

Job testJob() {
    return {&testRequest, &testControl, &recordingHost};
}
