// The file layer on POSIX: plain descriptors, directory streams and the C allocator, made to
// behave as the Win32 layer does wherever the comparison can tell the difference.
#include "files/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/text.h"

const char PathSeparator[] = "/";

namespace {

// A handle is its descriptor + 1 (a descriptor may be 0, which the layer's handles reserve for
// "none"), and above it the number of the open that gave it, so that a descriptor closed and
// given out again makes another handle.
std::atomic<uint32_t> opens{0};
FileHandle handleOf(int descriptor) {
    return FileHandle((uint64_t(opens++ & 0x7FFFFFFF) << 32) | (uint64_t(descriptor) + 1));
}
int descriptorOf(FileHandle file) {
    return int((uint64_t(file) & 0xFFFFFFFF) - 1);
}

// The statuses the thread's last two opens took (a pair's comparison opens both files, then asks
// both sizes), which answer its questions about those open files (size, write time, identity)
// asked right after, before the thread calls the layer for anything else: taken at the open they
// tell one state of the file, and any later look (after a read, or after this thread did
// something else meanwhile) asks the system afresh. A status asked afresh answers the one
// question that may follow at once (a stamp is a size and a write time), and no more, since a
// file watched asks the same questions again and again.
struct Opened {
    FileHandle file; // 0: none
    bool once;       // it answers one more question only
    struct stat status;
};
thread_local Opened opened[2] = {};

void forgetOpened() {
    opened[0].file = opened[1].file = 0;
}

bool statusOf(FileHandle file, struct stat* status) {
    for (Opened& open : opened)
        if (file == open.file) {
            *status = open.status;
            if (open.once) open.file = 0;
            if (&open == &opened[0]) opened[1].file = 0; // the questions moved on to the newest
            return true;
        }
    forgetOpened();
    if (fstat(descriptorOf(file), status) != 0) return false;
    opened[0] = {file, true, *status};
    return true;
}

// The read-ahead the system gives any file reads this much at once; a file no larger needs no
// advice, which would cost a call of its own for every small file of a folder.
constexpr off_t DefaultReadAhead = 128 << 10;

// Whether this thread's last failed open was refused for want of descriptors.
thread_local bool refusedForRoom = false;

// Notes why an open that gave `descriptor` failed, if it did.
int noted(int descriptor) {
    if (descriptor < 0) refusedForRoom = errno == EMFILE || errno == ENFILE;
    return descriptor;
}

bool outOfHandles() {
    return refusedForRoom;
}

// The system's words for `error` into `refusal`, when the caller asked for them; no handle.
FileHandle refused(int error, char* refusal) {
    if (refusal) copyText(std::strerror(error), refusal);
    return 0;
}

FileHandle openForReading(const char* path, char* refusal) {
    // O_NONBLOCK keeps a FIFO from blocking the open; regular files ignore it.
    int descriptor = noted(open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (descriptor < 0) return refused(errno, refusal);
    struct stat status;
    if (fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode)) { // Windows opens no folder
        int error = S_ISDIR(status.st_mode) ? EISDIR : errno;
        close(descriptor);
        return refused(error, refusal);
    }
    // Read ahead further than for random access; advice, so a refusal changes nothing.
    if (status.st_size > DefaultReadAhead) posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
    FileHandle file = handleOf(descriptor);
    opened[1] = opened[0];
    opened[0] = {file, false, status};
    return file;
}

// POSIX has no share modes: others may write or remove a file whoever holds it open.
// Its status is never kept: a view looks at the file again long after opening it.
FileHandle openForViewing(const char* path) {
    FileHandle file = openForReading(path, nullptr);
    forgetOpened();
    return file;
}

bool fileSize(FileHandle file, uint64_t* size) {
    struct stat status;
    if (!statusOf(file, &status)) return false;
    *size = uint64_t(status.st_size);
    return true;
}

constexpr uint64_t FromItsPlace = UINT64_MAX; // read from where the descriptor stands

// Reads until `count` bytes arrived, the file ended or a read failed (-1), from `offset` or
// FromItsPlace. A regular file delivers all at once; anything else may deliver part and the rest
// on the next call.
int64_t readAll(FileHandle file, uint64_t offset, uint8_t* into, uint32_t count) {
    forgetOpened();
    uint32_t arrived = 0;
    while (arrived < count) {
        int descriptor = descriptorOf(file);
        ssize_t got = offset == FromItsPlace ? read(descriptor, into + arrived, count - arrived)
                                             : pread(descriptor, into + arrived, count - arrived,
                                                     off_t(offset + arrived));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        arrived += uint32_t(got);
    }
    return arrived;
}

int64_t readBytes(FileHandle file, uint8_t* into, uint32_t count) {
    return readAll(file, FromItsPlace, into, count);
}

void closeFile(FileHandle file) {
    forgetOpened();
    close(descriptorOf(file));
}

int64_t readAt(FileHandle file, uint64_t offset, uint8_t* into, uint32_t count) {
    if (offset > uint64_t(INT64_MAX) - count) return -1;
    return readAll(file, offset, into, count);
}

// pread leaves the descriptor's place alone, so any descriptor of the file will do.
FileHandle reopenForReading(FileHandle file) {
    forgetOpened();
    int descriptor = noted(fcntl(descriptorOf(file), F_DUPFD_CLOEXEC, 0));
    return descriptor < 0 ? 0 : handleOf(descriptor);
}

// Whether a failed fstatat says the entry (or what a link names) is gone, rather than that the
// system refused to tell (a folder readable without execute permission refuses every entry).
bool gone() {
    return errno == ENOENT || errno == ENOTDIR;
}

// Fills `entry` from a directory entry. Anything but a regular file is listed with size 0, as
// Windows lists folders, so the search never opens a folder, a device or a FIFO. A symbolic
// link is described by what it names, and marked as a link. An entry whose status is refused
// is marked unknown, so that it is reported rather than taken for an empty file.
void describeEntry(DIR* folder, const dirent* found, FolderEntry* entry) {
    copyText(found->d_name, entry->name);
    struct stat status;
    bool known = fstatat(dirfd(folder), found->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0;
    entry->isLink = known && S_ISLNK(status.st_mode);
    if (entry->isLink) known = fstatat(dirfd(folder), found->d_name, &status, 0) == 0;
    // "." and ".." are folders even where the system refuses their status.
    bool dots = std::strcmp(found->d_name, ".") == 0 || std::strcmp(found->d_name, "..") == 0;
    entry->unknown = !known && !dots && !gone();
    bool regular = known && S_ISREG(status.st_mode);
    entry->isFolder = dots || (known && S_ISDIR(status.st_mode));
    uint64_t size = regular ? uint64_t(status.st_size) : 0;
    entry->identity = {};
    if (known) entry->identity = {uint64_t(status.st_dev), uint64_t(status.st_ino), 0};
    entry->sizeLow = uint32_t(size);
    entry->sizeHigh = uint32_t(size >> 32);
}

ListingStep nextEntry(ListingHandle listing, FolderEntry* entry) {
    forgetOpened();
    DIR* folder = reinterpret_cast<DIR*>(listing);
    errno = 0; // readdir gives null at the end too, and only errno tells the two apart
    const dirent* found = readdir(folder);
    if (!found) return errno == 0 ? ListingStep::End : ListingStep::Failed;
    describeEntry(folder, found, entry);
    return ListingStep::Entry;
}

// Takes the first entry of a listing just opened; 0, and the listing closed, when it has none.
ListingHandle startListing(DIR* listing, FolderEntry* entry) {
    if (!listing) return 0;
    ListingHandle handle = reinterpret_cast<ListingHandle>(listing);
    if (nextEntry(handle, entry) == ListingStep::Entry) return handle;
    closedir(listing);
    return 0;
}

ListingHandle firstEntry(const char* folder, FolderEntry* entry) {
    forgetOpened();
    char pattern[TextSize]; // Windows lists "folder/*.*"; a folder whose pattern does not fit
    if (!joinTexts(pattern, folder, "/*.*")) return 0; // is refused alike on both
    return startListing(opendir(folder), entry);
}

// Opens the sub-folder by its name within the parent's open descriptor, never through a link,
// and lists it only if it is still the folder the parent's listing described: a folder renamed
// away and replaced by a link or another folder between the two is refused.
ListingHandle firstSubEntry(ListingHandle parent, const char* path, const char* name,
                            FileIdentity listed, FolderEntry* entry) {
    forgetOpened();
    char pattern[TextSize]; // refused where Windows would refuse it, as firstEntry does
    if (!joinTexts(pattern, path, "/*.*")) return 0;
    int descriptor = openat(dirfd(reinterpret_cast<DIR*>(parent)), name,
                            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) return 0;
    struct stat status;
    bool same = fstat(descriptor, &status) == 0 &&
                FileIdentity{uint64_t(status.st_dev), uint64_t(status.st_ino), 0} == listed;
    DIR* listing = same ? fdopendir(descriptor) : nullptr;
    if (!listing) close(descriptor);
    return startListing(listing, entry);
}

void closeListing(ListingHandle listing) {
    closedir(reinterpret_cast<DIR*>(listing));
}

uint8_t* obtainBlock(uint32_t size) {
    return static_cast<uint8_t*>(calloc(size, 1));
}

void releaseBlock(uint8_t* block) {
    free(block);
}

// The open file's own status, which costs no more than taking the listing's word for it.
bool identify(FileHandle file, FileIdentity, FileIdentity* identity) {
    struct stat status;
    if (!statusOf(file, &status)) return false;
    *identity = {uint64_t(status.st_dev), uint64_t(status.st_ino), 0};
    return true;
}

bool seekTo(FileHandle file, uint64_t offset) {
    forgetOpened();
    return offset <= uint64_t(INT64_MAX) &&
           lseek(descriptorOf(file), off_t(offset), SEEK_SET) == off_t(offset);
}

uint64_t physicalMemory() {
    long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : 0;
}

bool writeTime(FileHandle file, uint64_t* time) {
    struct stat status;
    if (!statusOf(file, &status)) return false;
    *time = uint64_t(status.st_mtim.tv_sec) * 1000000000u + uint64_t(status.st_mtim.tv_nsec);
    return true;
}

bool opensListed(FileHandle file, FileIdentity listed) {
    struct stat status;
    if (listed == FileIdentity{} || !statusOf(file, &status)) return true;
    return FileIdentity{uint64_t(status.st_dev), uint64_t(status.st_ino), 0} == listed;
}

bool namesLink(const char* path) {
    struct stat status;
    return lstat(path, &status) == 0 && S_ISLNK(status.st_mode);
}

// Grows the process's table of descriptors to hold `descriptors` at once. The system doubles it
// as descriptors are opened, and in a process with threads each doubling waits until every core
// has passed a quiescent point (13-27 ms here), and every open of every thread waits with it:
// 20,000 files kept open would cost seven such waits rather than one. A table of up to 1,024
// is left to grow as it would.
void makeRoomFor(uint32_t descriptors) {
    if (descriptors <= 1024) return;
    int probe = open("/", O_RDONLY | O_CLOEXEC);
    if (probe < 0) return;
    int highest = fcntl(probe, F_DUPFD_CLOEXEC, int(descriptors - 1)); // grows the table once
    if (highest >= 0) close(highest);
    close(probe);
}

// The descriptors the process holds now, where the system lists them (Linux), else 0.
rlim_t descriptorsOpen() {
    DIR* listing = opendir("/proc/self/fd");
    if (!listing) return 0;
    rlim_t entries = 0;
    while (readdir(listing)) ++entries;
    closedir(listing);
    return entries > 3 ? entries - 3 : 0; // ".", ".." and the listing's own
}

// What the soft limit on descriptors still grants, less a margin for the listings, the pair
// comparisons and whatever else the process opens meanwhile.
uint32_t openFilesAllowed(uint32_t wanted) {
    constexpr rlim_t Margin = 128, Most = 1 << 20;
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    rlim_t taken = descriptorsOpen();
    if (limit.rlim_cur <= taken + 2 * Margin) return 0;
    uint32_t allowed = uint32_t(std::min(limit.rlim_cur - taken - Margin, Most));
    makeRoomFor(std::min(wanted, allowed) + 64);
    return allowed;
}

} // namespace

bool makeFullPath(const char* path, char* full) {
    char whole[TextSize] = "";
    bool joined = path[0] == '/'
                      ? joinTexts(whole, path, "")
                      : path[0] != '\0' && getcwd(whole, TextSize) &&
                            joinTexts(whole, whole, "/") && joinTexts(whole, whole, path);
    full[0] = '\0';
    if (!joined) return false;
    // Each part but "" (between doubled separators) and "." after one separator; never longer
    // than `whole`.
    uint32_t length = 0;
    for (const char* part = whole; *part;) {
        const char* end = std::strchr(part, '/');
        uint32_t partLength = end ? uint32_t(end - part) : textLength(part);
        if (partLength > 1 || (partLength == 1 && part[0] != '.')) {
            full[length++] = '/';
            std::memcpy(full + length, part, partLength);
            length += partLength;
        }
        part = end ? end + 1 : part + partLength;
    }
    if (length == 0) full[length++] = '/'; // the root
    full[length] = '\0';
    return true;
}

void mendQuotedFolder(char*) {}

FileLayer fileLayer = {openForReading,   fileSize,     readBytes,      closeFile,   readAt,
                       reopenForReading, firstEntry,   firstSubEntry,  nextEntry,   closeListing,
                       obtainBlock,      releaseBlock, identify,       seekTo,      physicalMemory,
                       openFilesAllowed, writeTime,    openForViewing, opensListed, namesLink,
                       outOfHandles};
