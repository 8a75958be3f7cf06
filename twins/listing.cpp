// The folder search's one listing pass: names, sizes and listing order of the counted files,
// held in memory so that every walk sees the same files in the same order.
#include <algorithm>
#include <cstring>

#include "files/folder_walk.h"
#include "base/text.h"
#include "twins/index.h"
#include "twins/twins.h"

namespace {

constexpr uint32_t FirstCapacity = 256; // files before the table first grows

// Only files with content take part, whatever their size; folders are listed with size 0. An
// entry the system would not describe may be either, and is counted so that it gets its row, as
// is a sub-folder that could not be listed whole.
bool counted(const FolderEntry& entry) {
    return entry.sizeLow != 0 || entry.sizeHigh != 0 || entry.unknown ||
           entry.unlisted != Unlisted::No;
}

// Why a counted entry can take part in no comparison, from the listing alone.
Uncompared uncomparedAsListed(const FolderEntry& entry) {
    if (entry.unknown) return NotExamined;
    switch (entry.unlisted) {
    case Unlisted::Refused: return SubfolderNotListed;
    case Unlisted::TooLong: return PathTooLong;
    default: return Compared;
    }
}

// Moves `used` bytes of `*block` into a fresh block of twice its room (at least `least`);
// false, with the old block kept, when the memory cannot be had.
bool grow(void** block, uint32_t* room, uint64_t used, uint64_t least) {
    uint64_t wanted = std::max<uint64_t>(uint64_t(*room) * 2, least);
    if (wanted > BlockLimit) return false;
    uint8_t* larger = fileLayer.obtainBlock(uint32_t(wanted));
    if (!larger) return false;
    if (*block) {
        std::memcpy(larger, *block, used);
        fileLayer.releaseBlock(static_cast<uint8_t*>(*block));
    }
    *block = larger;
    *room = uint32_t(wanted);
    return true;
}

bool keepListedFile(TwinFolder& twins, const FolderEntry& entry) {
    uint32_t nameBytes = textLength(entry.name) + 1;
    uint32_t fileRoom = twins.capacity * uint32_t(sizeof(TwinFile));
    void* files = twins.files;
    if (twins.count == twins.capacity) {
        if (!grow(&files, &fileRoom, uint64_t(twins.count) * sizeof(TwinFile),
                  FirstCapacity * sizeof(TwinFile)))
            return false;
        twins.files = static_cast<TwinFile*>(files);
        twins.capacity = fileRoom / uint32_t(sizeof(TwinFile));
    }
    void* names = twins.names;
    if (uint64_t(twins.namesUsed) + nameBytes > twins.namesRoom) {
        if (!grow(&names, &twins.namesRoom, twins.namesUsed,
                  std::max(uint64_t(FirstCapacity) * 32, uint64_t(twins.namesUsed) + nameBytes)))
            return false;
        twins.names = static_cast<char*>(names);
    }
    std::memcpy(twins.names + twins.namesUsed, entry.name, nameBytes);
    TwinFile& file = twins.files[twins.count++];
    file = {};
    file.nameAt = twins.namesUsed;
    file.size = (uint64_t(entry.sizeHigh) << 32) | entry.sizeLow;
    file.identity = entry.identity; // the listing's word, for the first open to confirm
    file.isLink = entry.isLink;
    file.group = twins.count - 1;
    file.groupRow = NoGroupRow;
    file.uncompared = uncomparedAsListed(entry);
    file.unusable = file.uncompared != Compared;
    twins.namesUsed += nameBytes;
    return true;
}

bool keepCounted(const FolderEntry& entry, void* twins) {
    return !counted(entry) || keepListedFile(*static_cast<TwinFolder*>(twins), entry);
}

} // namespace

// A tree's names are relative to the folder, so its files pair as any. A sub-folder that could not
// be listed whole is kept as an entry that can be compared with nothing, so that it has its row.
ListingOutcome listFolder(const char* folder, bool subfolders, TwinFolder& twins) {
    FolderEntry entry;
    switch (walkFolder(folder, subfolders, entry, keepCounted, &twins)) {
    case Walked: return Listed;
    case Stopped: return NoMemory;
    default: return NotListed;
    }
}

const char* nameOf(const TwinFolder& twins, uint32_t place) {
    return twins.names + twins.files[place].nameAt;
}

void closeKeptFiles(TwinFolder& twins) {
    for (uint32_t place = 0; twins.handles && place < twins.count; ++place)
        if (twins.handles[place]) fileLayer.closeFile(twins.handles[place]);
    releaseBytes(twins.handles);
    twins.handles = nullptr;
    twins.keptCount = 0;
}

void releaseTwinFolder(TwinFolder& twins) {
    closeKeptFiles(twins);
    for (void* block : {static_cast<void*>(twins.files), static_cast<void*>(twins.names),
                        static_cast<void*>(twins.bySize), static_cast<void*>(twins.walkedBySize),
                        static_cast<void*>(twins.starts), static_cast<void*>(twins.groupRows)})
        if (block) fileLayer.releaseBlock(static_cast<uint8_t*>(block));
    releasePairCounts(twins.shared);
    releasePivotDiffs(twins);
    twins = {};
}
