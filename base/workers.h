// Threads for work that every core can share: pools of threads that wait to be called for a job,
// do their share of it and report back. The pools last as long as the process: starting and
// ending a thread costs as much as the search of a small folder, and threads started while
// others read, or ended while others still read, slow every one of them. The folder search takes
// one for the whole search, each file comparison one for its reads.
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
    WorkerPool* nextIdle = nullptr; // the next pool no one holds, while no one holds this one
};

// One of the process's lasting pools that no one else holds, until it is given back, with
// `workers` of it (at most MostWorkers, the caller's thread included) taking part in the jobs
// that follow; its threads are started as needed, each before any job runs, and threads the
// system refuses only mean fewer workers, since every job takes its shares from a common
// counter. Users at once each hold their own, so there are never more pools than users that ran
// at once.
WorkerPool& takeWorkers(uint32_t workers);
void giveBackWorkers(WorkerPool& pool);
// Runs `work(context, worker)` on up to `shares` workers at once (a job of fewer shares than
// workers wakes no more threads than it can use), worker 0 on the calling thread, and returns
// when all have.
void onWorkers(WorkerPool& pool, Work work, void* context, uint32_t shares = MostWorkers);

// onWorkers with `workers` workers of a lasting pool taken for the job.
void onWorkers(uint32_t workers, Work work, void* context);
