// The folder search's pool of workers: threads that wait to be called for a job and do their
// share of it, for as long as the process lasts. Each thread is called on its own, so a job wakes
// exactly the threads it asks for.
#include "twins/workers.h"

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

} // namespace

WorkerPool& searchWorkers(uint32_t workers) {
    // Never destroyed: its threads wait in it until the process ends.
    static WorkerPool* const pool = new WorkerPool;
    uint32_t wanted = std::clamp(workers, 1u, MostWorkers);
    try {
        for (; pool->running < wanted; ++pool->running)
            pool->seats[pool->running].thread = std::thread(serve, pool, pool->running);
    } catch (const std::system_error&) {
    }
    pool->started = std::min(wanted, pool->running);
    return *pool;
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
