// The watching file layer: a table of the open handles under one lock.
#include "watched_files.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

// Wraps a file layer so that hooks see reads by path and offset. Opening or reopening enters a
// handle in a table, seeks and sequential reads keep its position current, and closing drops it. A
// read first asks readFails, then goes to the layer below, then reports to afterRead. One lock
// guards the table and is held while a hook runs, so a hook must not call a watched operation
// itself; the real file work runs outside the lock.
std::function<bool(const std::string& path, uint64_t offset, uint32_t count)> readFails;
std::function<void(const std::string& path, uint64_t reached)> afterRead;

namespace {

FileLayer below;
std::mutex lock;
std::map<FileHandle, std::pair<std::string, uint64_t>> handles; // path, next readBytes offset

FileHandle openWatched(const char* path, char* refusal) {
    FileHandle file = below.openForReading(path, refusal);
    std::lock_guard<std::mutex> hold(lock);
    if (file) handles[file] = {path, 0};
    return file;
}

// The new handle takes over the original's path but starts at 0 with a position of its own, so the
// original must still be in the table.
FileHandle reopenWatched(FileHandle original) {
    FileHandle file = below.reopenForReading(original);
    std::lock_guard<std::mutex> hold(lock);
    if (file) handles[file] = {handles[original].first, 0};
    return file;
}

void closeWatched(FileHandle file) {
    {
        std::lock_guard<std::mutex> hold(lock);
        // Erased before the close: once closed, the same handle value may be given to another
        // thread's open, whose new entry a later erase would remove.
        handles.erase(file);
    }
    below.closeFile(file);
}

bool seekWatched(FileHandle file, uint64_t offset) {
    {
        std::lock_guard<std::mutex> hold(lock);
        handles[file].second = offset;
    }
    return below.seekTo(file, offset);
}

bool fails(FileHandle file, uint64_t offset, uint32_t count) {
    std::lock_guard<std::mutex> hold(lock);
    return readFails && readFails(handles[file].first, offset, count);
}

// Moves the handle's position on when it read with readBytes, and tells afterRead.
void noteRead(FileHandle file, uint64_t offset, int64_t arrived, bool moves) {
    std::lock_guard<std::mutex> hold(lock);
    // Counts what arrived, not what was asked for: 30 bytes read from offset 50 reach 80.
    uint64_t reached = offset + uint64_t(std::max<int64_t>(arrived, 0));
    if (moves) handles[file].second = reached;
    if (afterRead) afterRead(handles[file].first, reached);
}

int64_t readWatched(FileHandle file, uint8_t* into, uint32_t count) {
    uint64_t at;
    {
        std::lock_guard<std::mutex> hold(lock);
        at = handles[file].second;
    }
    // The lock is released by now because fails takes it again; a refused read leaves the position
    // where it was.
    if (fails(file, at, count)) return -1;
    int64_t arrived = below.readBytes(file, into, count);
    noteRead(file, at, arrived, true);
    return arrived;
}

int64_t readAtWatched(FileHandle file, uint64_t offset, uint8_t* into, uint32_t count) {
    if (fails(file, offset, count)) return -1;
    int64_t arrived = below.readAt(file, offset, into, count);
    noteRead(file, offset, arrived, false);
    return arrived;
}

} // namespace

void watchFiles(const FileLayer& under) {
    // Copied before the entries below are replaced, so `under` may be fileLayer itself, provided
    // it isn't already being watched: the operations would then call themselves without end.
    below = under;
    readFails = nullptr;
    afterRead = nullptr;
    fileLayer.openForReading = openWatched;
    fileLayer.reopenForReading = reopenWatched;
    fileLayer.closeFile = closeWatched;
    fileLayer.seekTo = seekWatched;
    fileLayer.readBytes = readWatched;
    fileLayer.readAt = readAtWatched;
}
