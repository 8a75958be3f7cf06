// The folder search's workers: threads that take each stage's work in turn, so that no stage and
// no window of the index pays for starting threads. They are started once, by the first search
// that wants them, and wait between searches for as long as the process lasts: starting and
// ending a thread costs as much as the search of a small folder. Worker 0 is the search's own
// thread, so that it alone talks to the program around the engine.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "base/workers.h"

using Work = void (*)(void* context, uint32_t worker);

// One thread's place in the pool: it takes a job when `round` moves past the last it took.
struct WorkerSeat {
    std::thread thread;
    std::condition_variable called;
    uint64_t round = 0;
};

struct WorkerPool {
    uint32_t started = 1; // workers of the search in hand, its own thread included
    uint32_t running = 1; // seats with a thread, the search's own counted
    WorkerSeat seats[MostWorkers];
    std::mutex lock;
    std::condition_variable finished; // a worker is done with the job in hand
    uint64_t round = 0;               // jobs posted so far
    uint32_t busy = 0;                // threads still on the job in hand
    Work work = nullptr;
    void* context = nullptr;
};

// The process's pool, with `workers` of it (at most MostWorkers, the caller's thread included)
// taking part in the search in hand, threads started as needed; threads the system refuses only
// mean fewer workers, since every job takes its shares from a common counter. One search at a
// time.
WorkerPool& searchWorkers(uint32_t workers);
// Runs `work(context, worker)` on up to `shares` workers at once (a job of fewer shares than
// workers wakes no more threads than it can use), worker 0 on the calling thread, and returns
// when all have.
void onWorkers(WorkerPool& pool, Work work, void* context, uint32_t shares = MostWorkers);
