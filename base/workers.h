// Threads for work that every core can share: the folder search's stages and the file
// comparison's reads.
#pragma once

#include <cstdint>

// The most threads any part runs at once.
constexpr uint32_t MostWorkers = 64;

// The machine's cores, 1 to MostWorkers.
uint32_t coresOfMachine();
// Runs `work(context, worker)` on `workers` threads at once, worker 0 on the calling thread, and
// returns when all have; a thread that cannot start leaves its share to the others.
void onWorkers(uint32_t workers, void (*work)(void* context, uint32_t worker), void* context);
