// The run's shared steps: starting, stopping and ending a run, and rows the host refuses.
#include "compare/run.h"

void prepareRun(RunControl& control) {
    control.stopRequested = 0;
    control.memoryRefused = 0;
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

namespace {

// A row the host could not keep ends the run for lack of memory, which is no stop by the user:
// the run's closing row tells which.
bool kept(const Run& run, bool stored) {
    if (!stored) run.control->memoryRefused = 1;
    return stored;
}

} // namespace

bool writeRow(const Run& run, uint32_t index, const char* first, const char* second,
              const char* third) {
    return kept(run, run.host->writeRow(index, first, second, third));
}

bool writeRunRow(const Run& run, uint32_t index, const RunRow& row) {
    return kept(run, run.host->writeRunRow(index, row));
}

bool writeTwinRow(const Run& run, uint32_t index, const TwinRow& row) {
    return kept(run, run.host->writeTwinRow(index, row));
}

void endRun(const Run& run) {
    // The request is forgotten before Idle shows: from Idle on, the user may start the next run
    // and press Abort at once, and forgetting the request after that would lose the press.
    run.control->stopRequested = 0;
    run.control->memoryRefused = 0;
    run.control->state = Idle;
    run.host->refreshControls();
}
