// The job's shared steps: starting, stopping and ending a job, and rows the host refuses.
#include "compare/job.h"

#include "base/text.h"

void prepareJob(JobControl& control) {
    control.stopRequested = 0;
    control.memoryRefused = 0;
    control.progressPercent = 0;
    control.bytesDone = control.bytesTotal = 0;
    control.filesDone = control.filesTotal = 0;
    control.uncompared = 0;
    control.currentName[0] = '\0'; // the last run's file is no file of this one
    control.unopened[0][0] = control.unopened[1][0] = '\0';
    control.state = Running;
}

void requestStop(JobControl& control) {
    control.stopRequested = 1;
    uint32_t running = Running;
    control.state.compare_exchange_strong(running, Stopping);
}

namespace {

// A row the host could not keep ends the job for lack of memory, which is no stop by the user:
// the job's closing row tells which.
bool kept(const Job& job, bool stored) {
    if (!stored) job.control->memoryRefused = 1;
    return stored;
}

} // namespace

bool writeRow(const Job& job, uint32_t index, const char* first, const char* second,
              const char* third) {
    return kept(job, job.host->writeRow(index, first, second, third));
}

bool writeRunRow(const Job& job, uint32_t index, const RunRow& row) {
    return kept(job, job.host->writeRunRow(index, row));
}

bool writeTwinRow(const Job& job, uint32_t index, const TwinRow& row) {
    return kept(job, job.host->writeTwinRow(index, row));
}

void endJob(const Job& job) {
    // The request is forgotten before Idle shows: from Idle on, the user may start the next job
    // and press Abort at once, and forgetting the request after that would lose the press.
    job.control->stopRequested = 0;
    job.control->memoryRefused = 0;
    job.control->state = Idle;
    job.host->refreshControls();
}

bool addFolder(JobRequest& request, const char* folder) {
    uint32_t used = 0;
    for (uint32_t place = 0; place < request.folderCount; ++place)
        used += textLength(request.folders + used) + 1;
    uint32_t length = textLength(folder);
    if (request.folderCount == MostFolders || uint64_t(used) + length + 1 > TextSize) return false;
    copyText(folder, request.folders + used);
    ++request.folderCount;
    return true;
}

const char* folderAt(const JobRequest& request, uint32_t place) {
    const char* folder = request.folders;
    for (; place > 0; --place) folder += textLength(folder) + 1;
    return folder;
}

bool filtering(const JobRequest& request) {
    return request.include[0] || request.exclude[0] || request.leastSize || request.mostSize;
}
