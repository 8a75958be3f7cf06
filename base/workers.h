// Threads for work that every core can share: the folder search's stages and the file
// comparison's reads.
#pragma once

#include <cstdint>

// The machine's cores, at least 1 and at most 64.
uint32_t coresOfMachine();
// Runs `work(context, worker)` on `workers` threads at once, worker 0 on the calling thread, and
// returns when all have; a thread that cannot start leaves its share to the others.
void onWorkers(uint32_t workers, void (*work)(void* context, uint32_t worker), void* context);
