// Records what the engine hands to its host.
#include "recorder.h"

Recorder recorder;

void clearRows() {
    recorder.rows.clear();
    ++recorder.clears;
}

void writeRow(uint32_t index, const char* first, const char* second, const char* third,
              RowView view) {
    recorder.rows.push_back(
        {index, first ? first : "", second ? second : "", third ? third : "", view});
}

void refreshControls(WindowHandle) {
    ++recorder.refreshes;
}
void reportNotEnoughMemory() {
    ++recorder.memoryReports;
}
void finishRows() {
    ++recorder.finishes;
}
