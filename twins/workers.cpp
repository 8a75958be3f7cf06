// The folder search's pool of workers: threads that wait to be called for a job, do their share
// of it and report back, for as long as the search lasts. Each thread is called on its own, so
// a job wakes exactly the threads it asks for.
#include "twins/workers.h"

#include <algorithm>
#include <system_error>

namespace {

void serve(WorkerPool* pool, uint32_t worker) {
    WorkerSeat& seat = pool->seats[worker];
    std::unique_lock<std::mutex> held(pool->lock);
    for (uint64_t taken = 0;;) {
        seat.called.wait(held, [&] { return pool->closing || seat.round != taken; });
        if (pool->closing) return;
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

void startWorkers(WorkerPool& pool, uint32_t workers) {
    pool.started = 1;
    pool.round = 0;
    pool.busy = 0;
    pool.closing = false;
    for (WorkerSeat& seat : pool.seats) seat.round = 0;
    try {
        for (; pool.started < std::clamp(workers, 1u, MostWorkers); ++pool.started)
            pool.seats[pool.started].thread = std::thread(serve, &pool, pool.started);
    } catch (const std::system_error&) {
    }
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

void stopWorkers(WorkerPool& pool) {
    {
        std::lock_guard<std::mutex> held(pool.lock);
        pool.closing = true;
    }
    // Every thread is woken before any is waited for, so that their ends overlap.
    for (uint32_t worker = 1; worker < pool.started; ++worker)
        pool.seats[worker].called.notify_one();
    for (uint32_t worker = 1; worker < pool.started; ++worker) pool.seats[worker].thread.join();
    pool.started = 1;
}
