// The folder search's workers: threads that take each stage's work in turn, so that no stage and
// no window of the index pays for starting threads. They are started once, by the first search
// that wants them, and wait between searches for as long as the process lasts: starting and
// ending a thread costs as much as the search of a small folder. Worker 0 is the search's own
// thread, so that it alone talks to the program around the engine.
#pragma once

#include <cstdint>

#include "base/workers.h"

// The process's pool, with `workers` of it (at most MostWorkers, the caller's thread included)
// taking part in the search in hand, threads started as needed. One search at a time.
WorkerPool& searchWorkers(uint32_t workers);
