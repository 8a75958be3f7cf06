// The portable half of the program-wide state: the window's mode and the job it starts, shared
// between the interface thread and the worker. One instance, `app`, lives for the whole process
// and starts zeroed.
#pragma once

#include <atomic>
#include <cstdint>

#include "compare/job.h"

struct AppState {
    // The window's mode, a CompareMode, held here only; changes only while Idle. A job has its
    // own in its request, and each of the list's views that of the job whose rows it holds: the
    // kept search's differs from this while its pair shows, and the shown view's once a mode
    // switch has emptied the list.
    std::atomic<uint32_t> compareMode;
    JobRequest request; // filled in by Start; the worker's from then until it sets Idle
    JobControl control; // the job's state, stop request, progress and current file
};

extern AppState app;
