// The file layer on Win32: kernel32 files, find-first listings and zero-filled global blocks.
#include "files/files.h"

#include <windows.h>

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
                              FILE_ATTRIBUTE_NORMAL, nullptr);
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

// A junction or a symbolic link to a folder is a folder with a reparse point: the search must
// never enter it, or a link to a folder above would make it walk in circles. Windows' own tags
// that are no name surrogate (cloud files such as OneDrive's, deduplication) mark real folders
// and files, which count as any. Any other tag counts as a link: Wine, for one, reports its
// symbolic links as reparse points but leaves the tag (dwReserved0) at 1.
bool isLinkEntry(const WIN32_FIND_DATAA& found) {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
    return IsReparseTagNameSurrogate(found.dwReserved0) ||
           !IsReparseTagMicrosoft(found.dwReserved0);
}

void describeEntry(const WIN32_FIND_DATAA& found, FolderEntry* entry) {
    copyText(found.cFileName, entry->name);
    entry->sizeLow = found.nFileSizeLow;
    entry->sizeHigh = found.nFileSizeHigh;
    entry->isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entry->isLink = isLinkEntry(found);
}

ListingHandle firstEntry(const char* folder, FolderEntry* entry) {
    char pattern[TextSize];
    if (!joinTexts(pattern, folder, "\\*.*")) return 0;
    WIN32_FIND_DATAA found;
    HANDLE listing = FindFirstFileA(pattern, &found);
    if (listing == INVALID_HANDLE_VALUE) return 0;
    describeEntry(found, entry);
    return reinterpret_cast<ListingHandle>(listing);
}

bool nextEntry(ListingHandle listing, FolderEntry* entry) {
    WIN32_FIND_DATAA found;
    if (!FindNextFileA(handleOf(listing), &found)) return false;
    describeEntry(found, entry);
    return true;
}

void closeListing(ListingHandle listing) {
    FindClose(handleOf(listing));
}

uint8_t* obtainBlock(uint32_t size) {
    return static_cast<uint8_t*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, size));
}

void releaseBlock(uint8_t* block) {
    GlobalFree(block);
}

bool identify(FileHandle file, FileIdentity* identity) {
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(handleOf(file), &information)) return false;
    *identity = {information.dwVolumeSerialNumber,
                 (uint64_t(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
    return true;
}

bool seekTo(FileHandle file, uint64_t offset) {
    LARGE_INTEGER distance;
    distance.QuadPart = LONGLONG(offset);
    return offset <= uint64_t(INT64_MAX) &&
           SetFilePointerEx(handleOf(file), distance, nullptr, FILE_BEGIN);
}

uint64_t physicalMemory() {
    MEMORYSTATUSEX status = {};
    status.dwLength = sizeof status;
    return GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
}

// Windows sets no small limit on open handles, but each costs kernel memory (and under Wine a
// descriptor in its server): enough to keep every file of a large folder open between windows.
uint32_t openFilesAllowed() {
    return 8192;
}

} // namespace

FileLayer fileLayer = {openForReading, fileSize,       readBytes,       closeFile,    firstEntry,
                       nextEntry,      closeListing,   obtainBlock,     releaseBlock, identify,
                       seekTo,         physicalMemory, openFilesAllowed};
