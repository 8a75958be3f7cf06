// Pools of workers. Worker 0 is always the caller's own thread, so that it alone talks to the
// program around the engine. Each thread is called on its own, so a job wakes exactly the threads
// it asks for.
#include "base/workers.h"

#include <algorithm>
#include <system_error>

namespace {

void serve(WorkerPool* pool, uint32_t worker) {
    WorkerSeat& seat = pool->seats[worker];
    std::unique_lock<std::mutex> held(pool->lock);
    for (uint64_t taken = 0;;) {
        seat.called.wait(held, [&] { return seat.round != taken; });
        taken = seat.round;
        Work work = pool->work;
        void* context = pool->context;
        held.unlock();
        work(context, worker);
        held.lock();
        if (--pool->busy == 0) pool->finished.notify_one();
    }
}

// The pools no one holds, the one given back last first. Their threads are never joined: they
// wait for the next job until the program ends, so that no user pays for starting threads, nor
// for their ends, where the system gives each thread's stack back while the others still read
// and makes every core running them drop its address translations.
struct IdlePools {
    std::mutex lock;
    WorkerPool* first = nullptr;
};

IdlePools& idlePools() {
    static IdlePools* const pools = new IdlePools; // never destroyed, as its pools
    return *pools;
}

// Every thread starts before any job runs: a thread started while others read makes the system
// map its stack while they fault in their buffers, and each waits for the other.
void enlistWorkers(WorkerPool& pool, uint32_t workers) {
    uint32_t wanted = std::clamp(workers, 1u, MostWorkers);
    try {
        for (; pool.running < wanted; ++pool.running)
            pool.seats[pool.running].thread = std::thread(serve, &pool, pool.running);
    } catch (const std::system_error&) {
    }
    pool.started = std::min(wanted, pool.running);
}

} // namespace

uint32_t coresOfMachine() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, MostWorkers);
}

void onWorkers(WorkerPool& pool, Work work, void* context, uint32_t shares) {
    uint32_t helpers = std::min(pool.started, std::max(shares, 1u)) - 1;
    {
        std::lock_guard<std::mutex> held(pool.lock);
        pool.work = work;
        pool.context = context;
        pool.busy = helpers;
        ++pool.round;
        for (uint32_t worker = 1; worker <= helpers; ++worker)
            pool.seats[worker].round = pool.round;
    }
    for (uint32_t worker = 1; worker <= helpers; ++worker) pool.seats[worker].called.notify_one();
    work(context, 0);
    std::unique_lock<std::mutex> held(pool.lock);
    pool.finished.wait(held, [&] { return pool.busy == 0; });
}

WorkerPool& takeWorkers(uint32_t workers) {
    IdlePools& pools = idlePools();
    WorkerPool* taken;
    {
        std::lock_guard<std::mutex> held(pools.lock);
        taken = pools.first;
        if (taken) pools.first = taken->nextIdle;
    }
    if (!taken) taken = new WorkerPool; // never destroyed: its threads wait in it to the end
    enlistWorkers(*taken, workers);
    return *taken;
}

void giveBackWorkers(WorkerPool& pool) {
    IdlePools& pools = idlePools();
    std::lock_guard<std::mutex> held(pools.lock);
    pool.nextIdle = pools.first;
    pools.first = &pool;
}

void onWorkers(uint32_t workers, Work work, void* context) {
    if (workers <= 1) return work(context, 0);
    WorkerPool& pool = takeWorkers(workers);
    onWorkers(pool, work, context, workers);
    giveBackWorkers(pool);
}
