// The lasting pools of workers: a job of n workers has n threads at once, also
// once an earlier, smaller job made the pool, and jobs asked for at once from several threads
// each call every one of their workers once, never another job's.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "base/workers.h"

namespace {

// One job: which workers it called, and a meeting place that tells whether they were all in the
// job at once.
struct Job {
    uint32_t workers;
    std::atomic<uint32_t> calls[MostWorkers];
    std::mutex lock;
    std::condition_variable arrived;
    uint32_t present = 0;
    bool allMet = false;
};

// Counts the call, then waits (for long enough that a missing worker, not a slow one, is what
// keeps the rest waiting) until every worker of the job is in it.
void meet(void* context, uint32_t worker) {
    Job& job = *static_cast<Job*>(context);
    ++job.calls[worker];
    std::unique_lock<std::mutex> held(job.lock);
    if (++job.present == job.workers) job.arrived.notify_all();
    bool met = job.arrived.wait_for(held, std::chrono::seconds(20),
                                    [&] { return job.present == job.workers; });
    if (worker == 0) job.allMet = met;
}

void runJob(Job& job, uint32_t workers) {
    job.workers = workers;
    for (std::atomic<uint32_t>& calls : job.calls) calls = 0;
    onWorkers(workers, meet, &job);
}

// The calls of every worker of the job once and of no other.
std::vector<uint32_t> callsOf(const Job& job) {
    return std::vector<uint32_t>(job.calls, job.calls + MostWorkers);
}
std::vector<uint32_t> onceEach(uint32_t workers) {
    std::vector<uint32_t> calls(MostWorkers, 0);
    std::fill_n(calls.begin(), workers, 1);
    return calls;
}

TEST(LastingWorkers, AJobHasAllItsWorkersAtOnceAsThePoolGrows) {
    for (uint32_t workers : {2u, 5u, 3u, 8u}) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        Job job;
        runJob(job, workers);
        EXPECT_TRUE(job.allMet);
        EXPECT_EQ(callsOf(job), onceEach(workers));
    }
}

TEST(LastingWorkers, JobsAskedForAtOnceEachCallTheirOwnWorkers) {
    constexpr uint32_t Callers = 4, Rounds = 30;
    std::atomic<uint32_t> faults = 0;
    std::vector<std::thread> callers;
    for (uint32_t caller = 0; caller < Callers; ++caller)
        callers.emplace_back([&, caller] {
            for (uint32_t round = 0; round < Rounds; ++round) {
                uint32_t workers = 2 + (caller + round) % 4;
                Job job;
                runJob(job, workers);
                faults += !job.allMet || callsOf(job) != onceEach(workers);
            }
        });
    for (std::thread& caller : callers) caller.join();
    EXPECT_EQ(faults.load(), 0u);
}

} // namespace
