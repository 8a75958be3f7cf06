// The files the folder search keeps open from one read to the next, and every open of the
// search: what it keeps follows what the system still grants, so an open refused for want of
// handles closes the files kept and is tried again, rather than leave a file uncompared.
#include <atomic>
#include <thread>

#include "twins/twins.h"

namespace {

// Tries after a refusal: once the files kept are closed, the handles other workers hold for a
// read or two may still take the room, and come back within moments.
constexpr uint32_t TriesForRoom = 64;

// Closes every file kept and keeps at most half as many from now on, so that a search that
// meets the system's bound (or other programs' share of it) settles below it.
void closeEveryKept(TwinFolder& twins) {
    std::atomic_ref<uint32_t> most(twins.mostKept);
    uint32_t lowered = std::atomic_ref<uint32_t>(twins.keptCount).load() / 2;
    for (uint32_t now = most.load(); now > lowered && !most.compare_exchange_weak(now, lowered);) {
    }
    for (uint32_t place = 0; twins.handles && place < twins.count; ++place)
        if (FileHandle handle = takeKept(twins, place)) fileLayer.closeFile(handle);
}

} // namespace

FileHandle takeKept(TwinFolder& twins, uint32_t place) {
    if (!twins.handles) return 0;
    FileHandle handle = std::atomic_ref<FileHandle>(twins.handles[place]).exchange(0);
    if (handle) std::atomic_ref<uint32_t>(twins.keptCount).fetch_sub(1);
    return handle;
}

void keepOrClose(TwinFolder& twins, uint32_t place, FileHandle handle) {
    std::atomic_ref<uint32_t> kept(twins.keptCount);
    if (twins.handles) {
        if (kept.fetch_add(1) < std::atomic_ref<uint32_t>(twins.mostKept).load())
            return std::atomic_ref<FileHandle>(twins.handles[place]).store(handle);
        kept.fetch_sub(1);
    }
    fileLayer.closeFile(handle);
}

FileHandle openForSearch(TwinFolder& twins, const char* path) {
    FileHandle handle = fileLayer.openForReading(path, nullptr);
    for (uint32_t tried = 0; !handle && tried < TriesForRoom && fileLayer.outOfHandles(); ++tried) {
        if (std::atomic_ref<uint32_t>(twins.keptCount).load() > 0)
            closeEveryKept(twins); // also what other workers kept since this one last closed
        else
            std::this_thread::yield();
        handle = fileLayer.openForReading(path, nullptr);
    }
    return handle;
}
