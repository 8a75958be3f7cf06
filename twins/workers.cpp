// The folder search's pool of workers, for as long as the process lasts.
#include "twins/workers.h"

WorkerPool& searchWorkers(uint32_t workers) {
    // Never destroyed: its threads wait in it until the process ends.
    static WorkerPool* const pool = new WorkerPool;
    enlistWorkers(*pool, workers);
    return *pool;
}
