// Threads for work that every core can share: pools of threads that wait to be called for a job,
// do their share of it and report back. The pools last as long as the process: starting and
// ending a thread costs as much as the search of a small folder, and threads started while
// others read, or ended while others still read, slow every one of them. The folder search has
// a pool of its own (twins/workers.h); the file comparison takes its readers from pools here.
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
    uint64_t round = 0;
};

struct WorkerPool {
    uint32_t started = 1; // workers of the jobs in hand, the caller's own thread included
    uint32_t running = 1; // seats with a thread, the caller's own counted
    WorkerSeat seats[MostWorkers];
    std::mutex lock;
    std::condition_variable finished; // a worker is done with the job in hand
    uint64_t round = 0;               // jobs posted so far
    uint32_t busy = 0;                // threads still on the job in hand
    Work work = nullptr;
    void* context = nullptr;
};

// Has `workers` of the pool (at most MostWorkers, the caller's thread included) take part in the
// jobs that follow, starting threads as needed, each of them before any job runs; threads the
// system refuses only mean fewer workers, since every job takes its shares from a common counter.
void enlistWorkers(WorkerPool& pool, uint32_t workers);
// Runs `work(context, worker)` on up to `shares` workers at once (a job of fewer shares than
// workers wakes no more threads than it can use), worker 0 on the calling thread, and returns
// when all have.
void onWorkers(WorkerPool& pool, Work work, void* context, uint32_t shares = MostWorkers);

// onWorkers with `workers` workers of one of the process's lasting pools, grown to that many
// threads the first time a job asks for them. Jobs that run at once take pools of their own.
void onWorkers(uint32_t workers, Work work, void* context);
