// The folder search's workers: one thread per core for reading, indexing and judging. Worker 0
// is the search's own thread, so that it alone talks to the program around the engine.
#include <algorithm>
#include <system_error>
#include <thread>

#include "twins/twins.h"

namespace {} // namespace

uint32_t coresOfMachine() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, MostWorkers);
}

void onWorkers(uint32_t workers, void (*work)(void* context, uint32_t worker), void* context) {
    std::thread threads[MostWorkers];
    uint32_t started = 1;
    // A thread the system refuses (no memory, a process limit) only means fewer workers: every
    // share of the work is taken from a common counter, so the others do it.
    try {
        for (; started < std::min(workers, MostWorkers); ++started)
            threads[started] = std::thread(work, context, started);
    } catch (const std::system_error&) {
    }
    work(context, 0);
    for (uint32_t worker = 1; worker < started; ++worker) threads[worker].join();
}
