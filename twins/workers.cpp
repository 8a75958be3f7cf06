// The folder search's pool of workers: threads that wait for a job, each do their share of it
// and report back, for as long as the search lasts.
#include "twins/workers.h"

#include <algorithm>
#include <system_error>

namespace {

void serve(WorkerPool* pool, uint32_t worker) {
    std::unique_lock<std::mutex> held(pool->lock);
    for (uint64_t taken = 0;;) {
        pool->posted.wait(held, [&] { return pool->closing || pool->round != taken; });
        if (pool->closing) return;
        taken = pool->round;
        Work work = pool->work;
        void* context = pool->context;
        held.unlock();
        work(context, worker);
        held.lock();
        if (--pool->busy == 0) pool->finished.notify_one();
    }
}

} // namespace

uint32_t coresOfMachine() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, MostWorkers);
}

void startWorkers(WorkerPool& pool, uint32_t workers) {
    pool.workers = std::clamp(workers, 1u, MostWorkers);
    pool.started = 1;
    pool.round = 0;
    pool.busy = 0;
    pool.closing = false;
    try {
        for (; pool.started < pool.workers; ++pool.started)
            pool.threads[pool.started] = std::thread(serve, &pool, pool.started);
    } catch (const std::system_error&) {
    }
}

void onWorkers(WorkerPool& pool, Work work, void* context) {
    {
        std::lock_guard<std::mutex> held(pool.lock);
        pool.work = work;
        pool.context = context;
        pool.busy = pool.started - 1;
        ++pool.round;
    }
    pool.posted.notify_all();
    work(context, 0);
    std::unique_lock<std::mutex> held(pool.lock);
    pool.finished.wait(held, [&] { return pool.busy == 0; });
}

void stopWorkers(WorkerPool& pool) {
    {
        std::lock_guard<std::mutex> held(pool.lock);
        pool.closing = true;
    }
    pool.posted.notify_all();
    for (uint32_t worker = 1; worker < pool.started; ++worker) pool.threads[worker].join();
    pool.started = 1;
}
