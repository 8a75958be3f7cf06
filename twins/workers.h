// The folder search's workers: threads started once per search that take each stage's work in
// turn, so that no stage and no window of the index pays for starting threads. Worker 0 is the
// search's own thread, so that it alone talks to the program around the engine.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

constexpr uint32_t MostWorkers = 64;

using Work = void (*)(void* context, uint32_t worker);

struct WorkerPool {
    uint32_t workers; // threads taking part in each job, the search's own included
    uint32_t started; // of them, those running (a thread the system refuses is left out)
    std::thread threads[MostWorkers];
    std::mutex lock;
    std::condition_variable posted;   // a job, or the end of the search
    std::condition_variable finished; // a worker is done with the job in hand
    uint64_t round;                   // jobs posted so far; a worker takes each round once
    uint32_t busy;                    // workers still on the job of this round
    bool closing;                     // the search is over: the threads end
    Work work;
    void* context;
};

uint32_t coresOfMachine();
// Starts `workers` - 1 threads (at most MostWorkers in all); those the system refuses only mean
// fewer workers, since every job takes its shares from a common counter.
void startWorkers(WorkerPool& pool, uint32_t workers);
// Runs `work(context, worker)` on every worker at once, worker 0 on the calling thread, and
// returns when all have.
void onWorkers(WorkerPool& pool, Work work, void* context);
void stopWorkers(WorkerPool& pool);
