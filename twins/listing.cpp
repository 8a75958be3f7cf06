// The folder search's one listing pass: names, sizes and listing order of the counted files,
// held in memory so that every walk sees the same files in the same order.
#include <algorithm>
#include <cstring>
#include <memory>

#include "base/name_mask.h"
#include "base/text.h"
#include "files/folder_walk.h"
#include "twins/index.h"
#include "twins/roots.h"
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

// Keeps the entry under `name`, its name relative to the search's prefix.
bool keepListedFile(TwinFolder& twins, const FolderEntry& entry, const char* name) {
    uint32_t nameBytes = textLength(name) + 1;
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
    std::memcpy(twins.names + twins.namesUsed, name, nameBytes);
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

// One folder's walk: where its names go, what the filters take, and the other folders.
struct RootWalk {
    const JobRequest* request;
    SearchRoots* roots;
    uint32_t root; // the folder walked
    TwinFolder* twins;
    ListingFigures* figures;
    char name[TextSize]; // the entry's name as kept: the folder's part of the prefix, then its own
};

// The part of a path after its last separator.
const char* lastPart(const char* path) {
    const char* part = path;
    for (const char* at = path; *at; ++at)
        if (*at == '/' || *at == PathSeparator[0]) part = at + 1;
    return part;
}

// Whether the listed file is left out by the filters: a mask of `exclude` takes it, no mask of
// `include` does, or its listed size lies outside the bounds. A size the system would not tell
// passes the sizes, so that the file still has its row.
bool leftOut(const JobRequest& request, const FolderEntry& entry) {
    const char* name = lastPart(entry.name);
    if (matchesMasks(request.exclude, name, entry.name)) return true;
    if (anyMask(request.include) && !matchesMasks(request.include, name, entry.name)) return true;
    uint64_t size = (uint64_t(entry.sizeHigh) << 32) | entry.sizeLow;
    return !entry.unknown &&
           (size < request.leastSize || (request.mostSize && size > request.mostSize));
}

// The entry's name as kept; false (the entry's own kept instead, which is then too long to
// open) when the two do not fit one text.
const char* keptName(RootWalk& walk, const char* name) {
    const char* own = walk.roots->own[walk.root] + textLength(walk.roots->prefix);
    return joinTexts(walk.name, own, name) ? walk.name : name;
}

bool keepCounted(const FolderEntry& entry, void* context) {
    RootWalk& walk = *static_cast<RootWalk*>(context);
    if (!counted(entry)) return true;
    bool file = entry.unlisted == Unlisted::No;
    if (file && leftOut(*walk.request, entry)) {
        ++walk.figures->leftOut;
        return true;
    }
    walk.figures->files += file;
    return keepListedFile(*walk.twins, entry, keptName(walk, entry.name));
}

// A sub-folder is entered unless the filters leave it out or it is another folder of the search,
// which lists its own files.
bool enterCounted(const FolderEntry& entry, void* context) {
    RootWalk& walk = *static_cast<RootWalk*>(context);
    if (matchesMasks(walk.request->exclude, lastPart(entry.name), entry.name)) return false;
    char path[TextSize];
    if (!joinTexts(path, walk.roots->own[walk.root], entry.name) ||
        !joinTexts(path, path, PathSeparator))
        return true;
    for (uint32_t other = 0; other < walk.roots->count; ++other)
        if (other != walk.root && sameFolder(walk.roots->own[other], path)) return false;
    return true;
}

// A folder of several that cannot be listed: an entry of its own, with its row.
bool keepUnlistedRoot(RootWalk& walk, FolderEntry& entry) {
    entry = {};
    copyText(walk.roots->own[walk.root] + textLength(walk.roots->prefix), entry.name);
    uint32_t length = textLength(entry.name);
    if (length > 0) entry.name[length - 1] = '\0'; // its separator: the row names the folder
    entry.isFolder = true;
    entry.unlisted = Unlisted::Refused;
    return keepListedFile(*walk.twins, entry, entry.name);
}

} // namespace

ListingOutcome listRoots(const JobRequest& request, SearchRoots& roots, TwinFolder& twins,
                         ListingFigures& figures) {
    FolderEntry entry;
    figures = {};
    auto walk = std::make_unique<RootWalk>(); // a text of its own: off the worker's stack
    *walk = {&request, &roots, 0, &twins, &figures, {}};
    for (uint32_t root = 0; root < roots.count; ++root) {
        roots.first[root] = twins.count;
        walk->root = root;
        switch (walkFolder(roots.folder[root], request.subfolders, entry, keepCounted, walk.get(),
                           enterCounted)) {
        case Walked: break;
        case Stopped: return NoMemory;
        default:
            if (roots.count == 1) return NotListed;
            if (!keepUnlistedRoot(*walk, entry)) return NoMemory;
        }
    }
    roots.first[roots.count] = twins.count;
    return Listed;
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
