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

// One thread's place in the pool: it takes a job when `round` moves past the last it took.
struct WorkerSeat {
    std::thread thread;
    std::condition_variable called;
    uint64_t round;
};

struct WorkerPool {
    uint32_t started; // threads running, the search's own included (refused ones are left out)
    WorkerSeat seats[MostWorkers];
    std::mutex lock;
    std::condition_variable finished; // a worker is done with the job in hand
    uint64_t round;                   // jobs posted so far
    uint32_t busy;                    // threads still on the job in hand
    bool closing;                     // the search is over: the threads end
    Work work;
    void* context;
};

uint32_t coresOfMachine();
// Starts `workers` - 1 threads (at most MostWorkers in all); those the system refuses only mean
// fewer workers, since every job takes its shares from a common counter.
void startWorkers(WorkerPool& pool, uint32_t workers);
// Runs `work(context, worker)` on up to `shares` workers at once (a job of fewer shares than
// workers wakes no more threads than it can use), worker 0 on the calling thread, and returns
// when all have.
void onWorkers(WorkerPool& pool, Work work, void* context, uint32_t shares = MostWorkers);
void stopWorkers(WorkerPool& pool);
