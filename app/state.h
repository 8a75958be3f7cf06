// The portable half of the program-wide state: the window's mode and the run it starts, shared
// between the interface thread and the worker. One instance, `app`, lives for the whole process
// and starts zeroed.
#pragma once

#include <atomic>
#include <cstdint>

#include "compare/run.h"

struct AppState {
    std::atomic<uint32_t> compareMode; // a CompareMode; changes only while Idle
    RunRequest request; // filled in by Start; the worker's from then until it sets Idle
    RunControl control; // the run's state, stop request, progress and current file
};

extern AppState app;
