// The file layer on POSIX: plain descriptors, directory streams and the C allocator, made to
// behave as the Win32 layer does wherever the comparison can tell the difference.
#include "files/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "base/text.h"

const char PathSeparator[] = "/";

namespace {

// A descriptor may be 0, which the layer's handles reserve for "none".
FileHandle handleOf(int descriptor) {
    return FileHandle(descriptor) + 1;
}
int descriptorOf(FileHandle file) {
    return int(file - 1);
}

FileHandle openForReading(const char* path) {
    // O_NONBLOCK keeps a FIFO from blocking the open; regular files ignore it.
    int descriptor = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) return 0;
    struct stat status;
    if (fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode)) { // Windows opens no folder
        close(descriptor);
        return 0;
    }
    return handleOf(descriptor);
}

bool fileSize(FileHandle file, uint64_t* size) {
    struct stat status;
    if (fstat(descriptorOf(file), &status) != 0) return false;
    *size = uint64_t(status.st_size);
    return true;
}

int64_t readBytes(FileHandle file, uint8_t* into, uint32_t count) {
    uint32_t arrived = 0;
    while (arrived < count) { // a regular file delivers all at once; anything else may not
        ssize_t got = read(descriptorOf(file), into + arrived, count - arrived);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        arrived += uint32_t(got);
    }
    return arrived;
}

void closeFile(FileHandle file) {
    close(descriptorOf(file));
}

// Fills `entry` from a directory entry. Anything but a regular file is listed with size 0, as
// Windows lists folders, so the search never opens a folder, a device or a FIFO. A symbolic
// link is described by what it names, and marked as a link.
void describeEntry(DIR* folder, const dirent* found, FolderEntry* entry) {
    copyText(found->d_name, entry->name);
    struct stat status;
    bool known = fstatat(dirfd(folder), found->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0;
    entry->isLink = known && S_ISLNK(status.st_mode);
    if (entry->isLink) known = fstatat(dirfd(folder), found->d_name, &status, 0) == 0;
    bool regular = known && S_ISREG(status.st_mode);
    entry->isFolder = known && S_ISDIR(status.st_mode);
    uint64_t size = regular ? uint64_t(status.st_size) : 0;
    entry->sizeLow = uint32_t(size);
    entry->sizeHigh = uint32_t(size >> 32);
}

bool nextEntry(ListingHandle listing, FolderEntry* entry) {
    DIR* folder = reinterpret_cast<DIR*>(listing);
    const dirent* found = readdir(folder);
    if (!found) return false;
    describeEntry(folder, found, entry);
    return true;
}

ListingHandle firstEntry(const char* folder, FolderEntry* entry) {
    char pattern[TextSize]; // Windows lists "folder/*.*"; a folder whose pattern does not fit
    if (!joinTexts(pattern, folder, "/*.*")) return 0; // is refused alike on both
    DIR* listing = opendir(folder);
    if (!listing) return 0;
    ListingHandle handle = reinterpret_cast<ListingHandle>(listing);
    if (nextEntry(handle, entry)) return handle;
    closedir(listing);
    return 0;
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

bool identify(FileHandle file, FileIdentity* identity) {
    struct stat status;
    if (fstat(descriptorOf(file), &status) != 0) return false;
    *identity = {uint64_t(status.st_dev), uint64_t(status.st_ino)};
    return true;
}

bool seekTo(FileHandle file, uint64_t offset) {
    return offset <= uint64_t(INT64_MAX) &&
           lseek(descriptorOf(file), off_t(offset), SEEK_SET) == off_t(offset);
}

uint64_t physicalMemory() {
    long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : 0;
}

// The soft limit on descriptors, less a margin for the listings, the pair comparisons and
// whatever else the process holds.
uint32_t openFilesAllowed() {
    constexpr rlim_t Margin = 128, Most = 1 << 20;
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur <= 2 * Margin) return 0;
    return uint32_t(std::min(limit.rlim_cur - Margin, Most));
}

} // namespace

FileLayer fileLayer = {openForReading, fileSize,       readBytes,       closeFile,    firstEntry,
                       nextEntry,      closeListing,   obtainBlock,     releaseBlock, identify,
                       seekTo,         physicalMemory, openFilesAllowed};
