// The plain folder search: a counting pass that also opens every counted file, and reads of each
// pair that sizes allow as far as its comparison must go to settle it, to find the files that
// cannot be compared; an outer walk over the listing and, for every file of it, an inner walk
// over the listing again, each pair of counted files that are not one file under two names
// compared in full.
#include "plain_search.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/percent.h"
#include "base/text.h"
#include "compare/engine.h"
#include "files/folder_walk.h"
#include "files/files.h"
#include "twins/copy_sets.h"
#include "twins/search.h"

namespace {

// Only files with content take part; folders are listed with size 0.
bool counted(const FolderEntry& entry) {
    return entry.sizeLow != 0 || entry.sizeHigh != 0;
}

// The files that cannot be compared: the path (or the name, when the path does not fit) and why.
std::vector<std::pair<std::string, std::string>> uncompared;
SearchedFiles searched; // the files the counting pass opened without trouble, and their bytes
// Blocks of each file as the comparison reads them.
std::vector<uint8_t> blockA(BlockSize), blockB(BlockSize);

// Why the file at `path` cannot be compared as far as opening it tells, or null; its size and
// identity.
const char* openTrouble(const char* path, uint64_t* size, CopyFile* copy, FileIdentity listed) {
    if (!path[0]) return "Path too long";
    FileHandle file = fileLayer.openForReading(path, nullptr);
    if (!file) return "Error opening file";
    const char* trouble = nullptr;
    copy->identified = fileLayer.identify(file, {}, &copy->identity);
    if (!fileLayer.writeTime(file, &copy->written)) copy->written = 0;
    if (!fileLayer.fileSize(file, size))
        trouble = "Error reading file";
    else if (!copy->isLink && !fileLayer.opensListed(file, listed))
        trouble = "Name opens another file";
    else if (*size != 0 && !comparableSize(*size))
        trouble = "Size cannot be compared";
    fileLayer.closeFile(file);
    return trouble;
}

// Whether sizes alone leave a pair of these sizes a chance to reach the threshold.
bool sizesAllow(const JobRequest& request, uint64_t one, uint64_t other) {
    uint64_t smaller = std::min(one, other), larger = std::max(one, other);
    if (request.mode == QuickDirMode) return one == other;
    return smaller * 100 >= uint64_t(request.threshold) * larger;
}

struct Checked {
    std::string path, shown;
    uint64_t size;
    const char* trouble;
    CopyFile copy; // its identity, whether it is a link, its write time
};

// Per counted place (from 1), what the sets are told of the file.
std::vector<CopyFile> copyFiles;

// The trouble a read of `count` bytes of `file` meets, or null.
const char* readInto(FileHandle file, std::vector<uint8_t>& block, uint64_t count) {
    return fileLayer.readBytes(file, block.data(), uint32_t(count)) == int64_t(count)
               ? nullptr
               : "Error reading file";
}

// Reads the pair as its comparison does until the pair is settled: the first read as long as the
// most bytes a pair of the smaller file's size may differ in, an eighth more and 4,096 bytes,
// each further read twice the last up to a block and never across a block edge, both files read
// in turn, until the differing bytes found pass what the threshold allows at the end of a read,
// or the end (in Quick Dir, two sizes that differ are not read). Each file that fails to open or
// to read there has the trouble; the pair ends at it.
void settlePair(const JobRequest& request, Checked& a, Checked& b) {
    uint64_t smaller = std::min(a.size, b.size), larger = std::max(a.size, b.size);
    auto least = [&](uint64_t size) { // the bytes in common the threshold asks of `size`
        return (size * request.threshold + 99) / 100;
    };
    uint64_t allowed = smaller - least(larger), own = smaller - least(smaller);
    FileHandle fileA = fileLayer.openForReading(a.path.c_str(), nullptr);
    FileHandle fileB = fileLayer.openForReading(b.path.c_str(), nullptr);
    if (!fileA) a.trouble = "Error opening file";
    if (!fileB) b.trouble = "Error opening file";
    uint64_t differing = 0, chunk = std::min(smaller, own + own / 8 + 4096);
    bool reading = fileA && fileB && (request.mode != QuickDirMode || a.size == b.size);
    for (uint64_t done = 0; reading && done < smaller && differing <= allowed;) {
        uint64_t count = std::min({chunk, smaller - done, BlockSize - done % BlockSize});
        const char* troubleA = readInto(fileA, blockA, count);
        const char* troubleB = readInto(fileB, blockB, count);
        if (troubleA) a.trouble = troubleA;
        if (troubleB) b.trouble = troubleB;
        reading = !troubleA && !troubleB;
        for (uint64_t at = 0; reading && at < count; ++at) differing += blockA[at] != blockB[at];
        done += count;
        chunk = std::min<uint64_t>(chunk * 2, BlockSize);
    }
    if (fileA) fileLayer.closeFile(fileA);
    if (fileB) fileLayer.closeFile(fileB);
}

// Counts the folder's counted entries into `fileCount`, opens each for its size and identity and
// reads each pair that sizes allow as far as settling it takes; false when it cannot be listed.
bool countFiles(const JobRequest& request, const char* prefix, uint32_t* fileCount) {
    uncompared.clear();
    searched = {};
    FolderEntry entry;
    ListingHandle listing = fileLayer.firstEntry(request.pathA, &entry);
    if (!listing) return false;
    std::vector<Checked> files;
    do {
        if (!counted(entry)) continue;
        ++*fileCount;
        char path[TextSize];
        joinTexts(path, prefix, entry.name);
        Checked file = {path, path[0] ? path : entry.name, 0, nullptr, {}};
        file.copy.isLink = entry.isLink || fileLayer.namesLink(path);
        file.trouble = openTrouble(path, &file.size, &file.copy, entry.identity);
        if (!file.trouble && file.size) searched.files += 1, searched.bytes += file.size;
        files.push_back(file);
    } while (fileLayer.nextEntry(listing, &entry) == ListingStep::Entry);
    fileLayer.closeListing(listing);
    size_t opened = files.size();
    std::vector<bool> usable(opened);
    for (size_t one = 0; one < opened; ++one) usable[one] = !files[one].trouble && files[one].size;
    for (size_t one = 0; one < opened; ++one)
        for (size_t other = one + 1; other < opened; ++other) {
            Checked &a = files[one], &b = files[other];
            bool oneFile =
                a.copy.identified && b.copy.identified && a.copy.identity == b.copy.identity;
            if (usable[one] && usable[other] && !oneFile && a.path != b.path &&
                sizesAllow(request, a.size, b.size))
                settlePair(request, a, b);
        }
    copyFiles.assign(1, CopyFile{});
    for (const Checked& file : files) {
        if (file.trouble) uncompared.push_back({file.shown, file.trouble});
        copyFiles.push_back(file.copy);
    }
    return true;
}

// The sets of identical files, by the places of the files in the listing (from 1).
CopySets copies;

// The opened file's size; a file that cannot be opened keeps the size it was listed with.
uint64_t sizeOf(const char* path, const FolderEntry& listed) {
    uint64_t size = uint64_t(listed.sizeHigh) << 32 | listed.sizeLow;
    FileHandle file = fileLayer.openForReading(path, nullptr);
    if (!file) return size;
    if (!fileLayer.fileSize(file, &size)) size = 0;
    fileLayer.closeFile(file);
    return size;
}

// Whether the two paths open one file, whatever its names.
bool oneFile(const char* pathA, const char* pathB) {
    FileHandle a = fileLayer.openForReading(pathA, nullptr),
               b = fileLayer.openForReading(pathB, nullptr);
    FileIdentity identityA, identityB;
    bool one = a && b && fileLayer.identify(a, {}, &identityA) &&
               fileLayer.identify(b, {}, &identityB) && identityA == identityB;
    if (a) fileLayer.closeFile(a);
    if (b) fileLayer.closeFile(b);
    return one;
}

} // namespace

// 0 when a file does not open, tells no size, is empty, or a read fails or comes back short, and
// in Quick Dir when the sizes differ; the job's state tells which, as a comparison's would. A
// stop ends it after the block in hand with no percentage at all (0, and `*cut` set): a pair read
// in part is never listed.
uint32_t plainPairPercent(const Job& job, const char* pathA, const char* pathB, uint32_t blockSize,
                          bool* cut) {
    std::atomic<uint32_t>& state = job.control->state;
    state = Running;
    FileHandle a = fileLayer.openForReading(pathA, nullptr),
               b = fileLayer.openForReading(pathB, nullptr);
    uint64_t sizeA = 0, sizeB = 0;
    if (!a || !b)
        state = OpenError;
    else if (!fileLayer.fileSize(a, &sizeA) || !fileLayer.fileSize(b, &sizeB))
        state = ReadError;
    else if (!comparableSize(sizeA) || !comparableSize(sizeB))
        state = Fault;
    bool compared = state == Running && (job.request->mode != QuickDirMode || sizeA == sizeB);
    uint64_t smaller = std::min(sizeA, sizeB), larger = std::max(sizeA, sizeB);
    uint64_t differing = larger - smaller, done = 0;
    while (compared && done < smaller && !(done && job.control->stopRequested)) {
        uint32_t count = uint32_t(std::min<uint64_t>(blockSize, smaller - done));
        if (fileLayer.readBytes(a, blockA.data(), count) != int64_t(count) ||
            fileLayer.readBytes(b, blockB.data(), count) != int64_t(count)) {
            state = ReadError;
            compared = false;
            break;
        }
        for (uint32_t at = 0; at < count; ++at) differing += blockA[at] != blockB[at];
        done += count;
    }
    if (a) fileLayer.closeFile(a);
    if (b) fileLayer.closeFile(b);
    if (cut) *cut = compared && done < smaller;
    if (!compared || done < smaller) return 0;
    state = Stopping;
    return percentInCommon(larger, differing);
}

namespace {

// Compares the outer walk's file, the `outerPlace`-th counted one, with each counted file listed
// after it; returns the twin count after its rows.
uint32_t pairWithLaterFiles(const Job& job, const char* prefix, const FolderEntry& outer,
                            uint32_t outerPlace, uint32_t twinCount) {
    FolderEntry inner;
    ListingHandle listing = fileLayer.firstEntry(job.request->pathA, &inner);
    if (!listing) return twinCount;
    char pathA[TextSize], pathB[TextSize];
    joinTexts(pathA, prefix, outer.name);
    uint32_t innerPlace = 0;
    do {
        if (job.control->stopRequested) break;
        if (!counted(inner) || ++innerPlace <= outerPlace) continue;
        // Should the listing change between walks, a file is still never paired with itself.
        if (std::strcmp(inner.name, outer.name) == 0) continue;
        // A path that does not fit is left empty, which opens nothing: the pair gives 0.
        joinTexts(pathB, prefix, inner.name);
        if (oneFile(pathA, pathB)) continue;
        bool cut = false;
        uint32_t percent = plainPairPercent(job, pathA, pathB, BlockSize, &cut);
        if (cut) break; // the stop came in this pair: the last, and not listed
        if (percent < job.request->threshold) continue;
        TwinRow row = {pathA, pathB, percent, 0, sizeOf(pathA, outer), sizeOf(pathB, inner),
                       {},    {}};
        if (identicalPair(percent, row.sizeA, row.sizeB))
            row.copySet =
                joinCopies(copies, outerPlace, innerPlace, row.sizeA, copyFiles.at(outerPlace),
                           copyFiles.at(innerPlace), &row.nameA, &row.nameB);
        writeTwinRow(job, twinCount++, row);
    } while (fileLayer.nextEntry(listing, &inner) == ListingStep::Entry);
    fileLayer.closeListing(listing);
    return twinCount;
}

// The outer walk over every counted file; returns the number of twins found.
uint32_t pairAllFiles(const Job& job, const char* prefix, uint32_t fileCount) {
    uint32_t twinCount = 0;
    uint32_t filesDone = 0;
    FolderEntry outer;
    ListingHandle listing = fileLayer.firstEntry(job.request->pathA, &outer);
    if (!listing) return 0;
    do {
        if (job.control->stopRequested) break;
        if (!counted(outer)) continue;
        copyText(outer.name, job.control->currentName);
        twinCount = pairWithLaterFiles(job, prefix, outer, filesDone + 1, twinCount);
        ++filesDone;
        if (fileCount != 0) // a file may have come after the count
            job.control->progressPercent = uint32_t(uint64_t(filesDone) * 100 / fileCount);
    } while (fileLayer.nextEntry(listing, &outer) == ListingStep::Entry);
    fileLayer.closeListing(listing);
    return twinCount;
}

} // namespace

uint32_t plainSearchFolder(const Job& job) {
    job.host->refreshControls();
    job.host->clearRows(*job.request);
    char prefix[TextSize];
    uint32_t fileCount = 0;
    bool listed =
        folderPrefix(prefix, job.request->pathA) && countFiles(*job.request, prefix, &fileCount);
    startCopySets(copies, fileCount + 1);
    uint32_t twinCount = listed ? pairAllFiles(job, prefix, fileCount) : 0;
    char copiesFound[TextSize];
    describeCopies(copies, copiesFound);
    releaseCopySets(copies);
    uint32_t rows = twinCount;
    for (const auto& [path, reason] : listed ? uncompared : decltype(uncompared){})
        writeUncomparedRow(job, rows++, path.c_str(), reason.c_str());
    writeSearchClosingRow(job, rows, twinCount, listed, searched, copiesFound);
    job.host->finishRows();
    endJob(job);
    return listed ? twinCount : FolderNotListed;
}
