// The file layer on Win32: kernel32 files, find-first listings and zero-filled global blocks.
#include "files/files.h"

#include <windows.h>

#include <cstring>
#include <new>

#include "base/text.h"

const char PathSeparator[] = "\\";

namespace {

HANDLE handleOf(intptr_t value) {
    return reinterpret_cast<HANDLE>(value);
}

FileHandle openForReading(const char* path) {
    // Read sharing only: while we compare, nobody may write the file and change it under us.
    // A folder cannot be opened this way (that would need FILE_FLAG_BACKUP_SEMANTICS).
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    return file == INVALID_HANDLE_VALUE ? 0 : reinterpret_cast<FileHandle>(file);
}

bool fileSize(FileHandle file, uint64_t* size) {
    DWORD high = 0;
    DWORD low = GetFileSize(handleOf(file), &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return false; // a real failure
    *size = (uint64_t(high) << 32) | low;
    return true;
}

int64_t readBytes(FileHandle file, uint8_t* into, uint32_t count) {
    DWORD arrived = 0;
    if (!ReadFile(handleOf(file), into, count, &arrived, nullptr)) return -1;
    return arrived;
}

void closeFile(FileHandle file) {
    CloseHandle(handleOf(file));
}

bool seekTo(FileHandle file, uint64_t offset) {
    LARGE_INTEGER distance;
    distance.QuadPart = LONGLONG(offset);
    return offset <= uint64_t(INT64_MAX) &&
           SetFilePointerEx(handleOf(file), distance, nullptr, FILE_BEGIN);
}

// A seek and a read, not a read placed by an OVERLAPPED record: under Wine the completion such
// a read signals costs a round trip to its server, forty times the read of a small block.
int64_t readAt(FileHandle file, uint64_t offset, uint8_t* into, uint32_t count) {
    DWORD arrived = 0;
    if (!seekTo(file, offset) || !ReadFile(handleOf(file), into, count, &arrived, nullptr))
        return -1;
    return arrived;
}

// Windows runs the reads of one synchronous handle one at a time, so every thread that reads
// at once needs a handle of its own: a new one on the same file, not a new open of its name,
// which might by now name another file.
FileHandle reopenForReading(FileHandle file) {
    HANDLE again =
        ReOpenFile(handleOf(file), GENERIC_READ, FILE_SHARE_READ, FILE_FLAG_SEQUENTIAL_SCAN);
    return again == INVALID_HANDLE_VALUE ? 0 : reinterpret_cast<FileHandle>(again);
}

// A junction or a symbolic link to a folder is a folder with a reparse point: the search must
// never enter it, or a link to a folder above would make it walk in circles. Windows' own tags
// that are no name surrogate (cloud files such as OneDrive's, deduplication) mark real folders
// and files, which count as any. Any other tag counts as a link: Wine, for one, reports its
// symbolic links as reparse points but leaves the tag (dwReserved0) at 1.
bool isLink(DWORD attributes, DWORD tag) {
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
    return IsReparseTagNameSurrogate(tag) || !IsReparseTagMicrosoft(tag);
}

void describeEntry(const WIN32_FIND_DATAA& found, FolderEntry* entry) {
    copyText(found.cFileName, entry->name);
    entry->sizeLow = found.nFileSizeLow;
    entry->sizeHigh = found.nFileSizeHigh;
    entry->isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entry->isLink = isLink(found.dwFileAttributes, found.dwReserved0);
    entry->unknown = false; // the listing itself tells every entry's kind and size
    entry->identity = {};   // a find-first listing tells no identity
}

// An open listing, and the sub-folder it lists held open so that it cannot be renamed away or
// removed while listed; no handle where the listing is of the folder walked.
struct Listing {
    HANDLE found;
    HANDLE folder;
};

Listing* listingOf(ListingHandle listing) {
    return reinterpret_cast<Listing*>(listing);
}

ListingHandle firstEntry(const char* folder, FolderEntry* entry) {
    char pattern[TextSize];
    if (!joinTexts(pattern, folder, "\\*.*")) return 0;
    WIN32_FIND_DATAA found;
    HANDLE listing = FindFirstFileA(pattern, &found);
    if (listing == INVALID_HANDLE_VALUE) return 0;
    Listing* held = new (std::nothrow) Listing{listing, INVALID_HANDLE_VALUE};
    if (!held) {
        FindClose(listing);
        return 0;
    }
    describeEntry(found, entry);
    return reinterpret_cast<ListingHandle>(held);
}

// Whether the handle opens a real folder, not a link or junction. A find-first listing tells no
// identity to compare with; holding the handle is what keeps the folder the one listed.
bool isRealFolder(HANDLE folder) {
    FILE_ATTRIBUTE_TAG_INFO kind;
    return GetFileInformationByHandleEx(folder, FileAttributeTagInfo, &kind, sizeof kind) &&
           (kind.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !isLink(kind.FileAttributes, kind.ReparseTag);
}

// Opens the sub-folder itself, not what a link there names, without delete sharing: while the
// handle is held nobody can rename the folder away and put a link in its place, so the listing
// of its path that follows lists the folder checked.
ListingHandle firstSubEntry(ListingHandle, const char* path, const char*, FileIdentity,
                            FolderEntry* entry) {
    HANDLE folder = CreateFileA(path, FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (folder == INVALID_HANDLE_VALUE) return 0;
    ListingHandle listing = isRealFolder(folder) ? firstEntry(path, entry) : 0;
    if (listing)
        listingOf(listing)->folder = folder;
    else
        CloseHandle(folder);
    return listing;
}

ListingStep nextEntry(ListingHandle listing, FolderEntry* entry) {
    WIN32_FIND_DATAA found;
    if (!FindNextFileA(listingOf(listing)->found, &found))
        return GetLastError() == ERROR_NO_MORE_FILES ? ListingStep::End : ListingStep::Failed;
    describeEntry(found, entry);
    return ListingStep::Entry;
}

void closeListing(ListingHandle listing) {
    FindClose(listingOf(listing)->found);
    if (listingOf(listing)->folder != INVALID_HANDLE_VALUE) CloseHandle(listingOf(listing)->folder);
    delete listingOf(listing);
}

uint8_t* obtainBlock(uint32_t size) {
    return static_cast<uint8_t*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, size));
}

void releaseBlock(uint8_t* block) {
    GlobalFree(block);
}

// The 128-bit id from Windows 8 on, which ReFS needs; Wine also gives each Unix mount its own
// volume number there, where the older query reports serial 0 for every mount.
bool identifyById(HANDLE file, FileIdentity* identity) {
    FILE_ID_INFO id;
    if (!GetFileInformationByHandleEx(file, FileIdInfo, &id, sizeof id)) return false;
    uint64_t halves[2];
    static_assert(sizeof halves == sizeof id.FileId.Identifier);
    std::memcpy(halves, id.FileId.Identifier, sizeof halves);
    *identity = {id.VolumeSerialNumber, halves[0], halves[1]};
    return true;
}

bool identify(FileHandle file, FileIdentity* identity) {
    if (!identifyById(handleOf(file), identity)) {
        BY_HANDLE_FILE_INFORMATION information;
        if (!GetFileInformationByHandle(handleOf(file), &information)) return false;
        *identity = {information.dwVolumeSerialNumber,
                     (uint64_t(information.nFileIndexHigh) << 32) | information.nFileIndexLow, 0};
    }
    // A file number of 0 names no file: a server that gives it to every file would make them one.
    return identity->file != 0 || identity->fileHigh != 0;
}

uint64_t physicalMemory() {
    MEMORYSTATUSEX status = {};
    status.dwLength = sizeof status;
    return GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
}

bool writeTime(FileHandle file, uint64_t* time) {
    FILETIME written;
    if (!GetFileTime(handleOf(file), nullptr, nullptr, &written)) return false;
    *time = (uint64_t(written.dwHighDateTime) << 32) | written.dwLowDateTime;
    return true;
}

// Windows sets no small limit on open handles, but each costs kernel memory (and under Wine a
// descriptor in its server): enough to keep every file of a large folder open between windows.
uint32_t openFilesAllowed(uint32_t) {
    return 8192;
}

} // namespace

FileLayer fileLayer = {openForReading,   fileSize,     readBytes,     closeFile, readAt,
                       reopenForReading, firstEntry,   firstSubEntry, nextEntry, closeListing,
                       obtainBlock,      releaseBlock, identify,      seekTo,    physicalMemory,
                       openFilesAllowed, writeTime};
