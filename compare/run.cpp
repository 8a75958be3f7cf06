// The run's shared steps: starting, stopping and ending a run, and rows the host refuses.
#include "compare/run.h"

void prepareRun(RunControl& control) {
    control.stopRequested = 0;
    control.progressPercent = 0;
    control.bytesDone = control.bytesTotal = 0;
    control.filesDone = control.filesTotal = 0;
    control.uncompared = 0;
    control.state = Running;
}

void requestStop(RunControl& control) {
    control.stopRequested = 1;
    uint32_t running = Running;
    control.state.compare_exchange_strong(running, Stopping);
}

// A row the host could not keep ends the run as any lack of memory does: the run stops and the
// rows found stay.
void writeRow(const Run& run, uint32_t index, const char* first, const char* second,
              const char* third) {
    if (!run.host->writeRow(index, first, second, third)) requestStop(*run.control);
}

void writeRunRow(const Run& run, uint32_t index, const RunRow& row) {
    if (!run.host->writeRunRow(index, row)) requestStop(*run.control);
}

void writeTwinRow(const Run& run, uint32_t index, const TwinRow& row) {
    if (!run.host->writeTwinRow(index, row)) requestStop(*run.control);
}

void endRun(const Run& run) {
    // The request is forgotten before Idle shows: from Idle on, the user may start the next run
    // and press Abort at once, and forgetting the request after that would lose the press.
    run.control->stopRequested = 0;
    run.control->state = Idle;
    run.host->refreshControls();
}
