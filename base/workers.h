// Threads for work that every core can share: pools of threads that wait to be called for a job,
// do their share of it and report back. The folder search starts a pool of its own for each
// search; the file comparison takes its readers from pools that last as long as the program.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// The most threads any part runs at once.
constexpr uint32_t MostWorkers = 64;

// The machine's cores, 1 to MostWorkers.
uint32_t coresOfMachine();

using Work = void (*)(void* context, uint32_t worker);

// One thread's place in a pool: it takes a job when `round` moves past the last it took.
struct WorkerSeat {
    std::thread thread;
    std::condition_variable called;
    uint64_t round;
};

struct WorkerPool {
    uint32_t started; // threads running, the caller's own included (refused ones are left out)
    WorkerSeat seats[MostWorkers];
    std::mutex lock;
    std::condition_variable finished; // a worker is done with the job in hand
    uint64_t round;                   // jobs posted so far
    uint32_t busy;                    // threads still on the job in hand
    bool closing;                     // the pool's owner is done: the threads end
    Work work;
    void* context;
};

// Starts `workers` - 1 threads (at most MostWorkers in all); those the system refuses only mean
// fewer workers, since every job takes its shares from a common counter.
void startWorkers(WorkerPool& pool, uint32_t workers);
// Runs `work(context, worker)` on up to `shares` workers at once (a job of fewer shares than
// workers wakes no more threads than it can use), worker 0 on the calling thread, and returns
// when all have.
void onWorkers(WorkerPool& pool, Work work, void* context, uint32_t shares = MostWorkers);
void stopWorkers(WorkerPool& pool);

// onWorkers with `workers` workers of a pool that lasts as long as the program, grown to that
// many threads the first time a job asks for them. Jobs that run at once take pools of their own.
void onWorkers(uint32_t workers, Work work, void* context);
