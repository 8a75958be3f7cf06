// The file layer on Win32: kernel32 files, listings read from folder handles and zero-filled
// global blocks.
#include "files/files.h"

#include <windows.h>
#include <winternl.h>

#include <cstring>
#include <cwchar>
#include <new>
#include <utility>

#include "base/text.h"
#include "files/file_identity.h"
#include "files/wide_path_win.h"

const char PathSeparator[] = "\\";

// The long-path form and the wide texts behind it; see wide_path_win.h.
namespace {

constexpr size_t MostPathUnits = 32767;

// `path` in UTF-16, from the program's code page, as the ANSI calls would read it.
bool toWide(const char* path, WidePath& wide) {
    int units = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
    if (units <= 0) return false;
    wide.block = new (std::nothrow) wchar_t[size_t(units)];
    wide.text = wide.block;
    return wide.block && MultiByteToWideChar(CP_ACP, 0, path, -1, wide.block, units) == units;
}

// The full path of `wide` as GetFullPathNameW makes it, with `room` units free before it.
bool fullOf(const wchar_t* wide, uint32_t room, WidePath& full) {
    DWORD units = GetFullPathNameW(wide, 0, nullptr, nullptr); // with its terminator
    if (units == 0) return false;
    full.block = new (std::nothrow) wchar_t[room + units];
    if (!full.block) return false;
    full.text = full.block + room;
    DWORD written = GetFullPathNameW(wide, units, full.block + room, nullptr);
    return written > 0 && written < units;
}

bool startsWith(const wchar_t* text, const wchar_t* start) {
    return std::wcsncmp(text, start, std::wcslen(start)) == 0;
}

} // namespace

WidePath::~WidePath() {
    delete[] block;
}

bool longForm(const char* path, WidePath& form) {
    WidePath wide;
    if (!toWide(path, wide)) return false;
    if (startsWith(wide.text, L"\\\\?\\") || startsWith(wide.text, L"\\\\.\\")) {
        std::swap(form.block, wide.block);
        form.text = form.block;
        return std::wcslen(form.text) <= MostPathUnits;
    }
    constexpr uint32_t Room = 8; // "\\?\UNC\" in place of a share's leading "\\"
    if (!fullOf(wide.text, Room, form)) return false;
    bool share = startsWith(form.text, L"\\\\");
    const wchar_t* prefix = share ? L"\\\\?\\UNC" : L"\\\\?\\";
    wchar_t* start = form.text + (share ? 1 : 0) - std::wcslen(prefix);
    std::wmemcpy(start, prefix, std::wcslen(prefix));
    form.text = start;
    // The system's own limit: its counted strings hold 32,767 units (Wine's open hangs past it).
    return std::wcslen(form.text) <= MostPathUnits;
}

DWORD attributesOf(const char* path) {
    WidePath form;
    return longForm(path, form) ? GetFileAttributesW(form.text) : INVALID_FILE_ATTRIBUTES;
}

namespace {

HANDLE handleOf(intptr_t value) {
    return reinterpret_cast<HANDLE>(value);
}

// Whether this thread's last failed open was refused for want of handles. Wine's server answers
// with STATUS_TOO_MANY_OPENED_FILES (ERROR_TOO_MANY_OPEN_FILES) when its descriptors, which every
// program of the session shares, run out; Windows refuses a handle table or kernel pool that is
// full with ERROR_NO_SYSTEM_RESOURCES or a quota error.
thread_local bool refusedForRoom = false;

HANDLE noted(HANDLE file) {
    if (file != INVALID_HANDLE_VALUE) return file;
    DWORD error = GetLastError();
    refusedForRoom = error == ERROR_TOO_MANY_OPEN_FILES || error == ERROR_NO_SYSTEM_RESOURCES ||
                     error == ERROR_NOT_ENOUGH_QUOTA || error == ERROR_NOT_ENOUGH_MEMORY;
    return file;
}

bool outOfHandles() {
    return refusedForRoom;
}

// The system's words for `error` into `refusal` (a text), without the closing full stop and
// line break.
void describeRefusal(DWORD error, char* refusal) {
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, 0, refusal, TextSize, nullptr);
    while (length > 0 && (refusal[length - 1] == '\n' || refusal[length - 1] == '\r' ||
                          refusal[length - 1] == '.' || refusal[length - 1] == ' '))
        --length;
    refusal[length] = '\0';
    if (length == 0) copyText("unknown reason", refusal);
}

FileHandle openForReading(const char* path, char* refusal) {
    // Read sharing only: while we compare, nobody may write the file and change it under us.
    // A folder cannot be opened this way (that would need FILE_FLAG_BACKUP_SEMANTICS).
    WidePath form;
    HANDLE file =
        longForm(path, form)
            ? noted(CreateFileW(form.text, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr))
            : INVALID_HANDLE_VALUE;
    if (file != INVALID_HANDLE_VALUE) return reinterpret_cast<FileHandle>(file);
    if (refusal) describeRefusal(GetLastError(), refusal);
    return 0;
}

// Full sharing, so that a file left open in a view never stops another program from saving or
// deleting it; read at random, so no read-ahead.
FileHandle openForViewing(const char* path) {
    WidePath form;
    if (!longForm(path, form)) return 0;
    HANDLE file =
        CreateFileW(form.text, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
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
        noted(ReOpenFile(handleOf(file), GENERIC_READ, FILE_SHARE_READ, FILE_FLAG_SEQUENTIAL_SCAN));
    return again == INVALID_HANDLE_VALUE ? 0 : reinterpret_cast<FileHandle>(again);
}

// A junction or a symbolic link to a folder is a folder with a reparse point: the search must
// never enter it, or a link to a folder above would make it walk in circles. Windows' own tags
// that are no name surrogate (cloud files such as OneDrive's, deduplication) mark real folders
// and files, which count as any. Any other tag counts as a link: Wine, for one, reports its
// symbolic links as reparse points with a tag that is no Microsoft tag.
bool isLink(DWORD attributes, DWORD tag) {
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
    return IsReparseTagNameSurrogate(tag) || !IsReparseTagMicrosoft(tag);
}

// The entries are asked of the system a batch at a time: a few hundred names of a usual length.
constexpr DWORD BatchBytes = 32 * 1024;
constexpr DWORD BatchUsed = MAXDWORD; // no entry of the batch is left to take

// An open listing, read from the folder's own handle: the folder is held without delete sharing,
// so that nobody can rename it away or remove it (and put something else in its place) while it
// is listed, and each entry comes with the file number it has on the volume.
struct Listing {
    HANDLE folder;
    // The serial its entries on the folder's volume are given (see entriesVolume), or 0.
    uint64_t volume;
    DWORD next; // where the next entry of the batch starts, or BatchUsed
    alignas(LARGE_INTEGER) uint8_t batch[BatchBytes];
};

Listing* listingOf(ListingHandle listing) {
    return reinterpret_cast<Listing*>(listing);
}

// Fills `entry`; false when the name cannot be given in the program's code page.
bool describeEntry(const Listing& listing, const FILE_ID_BOTH_DIR_INFO& found, FolderEntry* entry) {
    int length =
        WideCharToMultiByte(CP_ACP, 0, found.FileName, int(found.FileNameLength / sizeof(WCHAR)),
                            entry->name, int(TextSize - 1), nullptr, nullptr);
    if (length <= 0) return false;
    entry->name[length] = '\0';
    entry->isFolder = (found.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    uint64_t size = entry->isFolder ? 0 : uint64_t(found.EndOfFile.QuadPart);
    entry->sizeLow = uint32_t(size);
    entry->sizeHigh = uint32_t(size >> 32);
    // A reparse point's tag stands where the entry's extended attributes' size would be.
    entry->isLink = isLink(found.FileAttributes, found.EaSize);
    entry->unknown = false; // the listing itself tells every entry's kind and size
    // Its number within the folder's volume, and the volume's serial where the entry lies on that
    // volume: on Windows only a reparse point (a mount point, a junction, a symbolic link) leads
    // to another volume, and Wine numbers 0 every entry on another Unix device than the folder (a
    // link to another file system, a mount point, a file mounted in place).
    uint64_t number = uint64_t(found.FileId.QuadPart);
    bool onVolume = !entry->isLink && number != 0;
    entry->identity = {onVolume ? listing.volume : 0, number, 0};
    return true;
}

ListingStep nextEntry(ListingHandle handle, FolderEntry* entry) {
    Listing& listing = *listingOf(handle);
    if (listing.next == BatchUsed) {
        if (!GetFileInformationByHandleEx(listing.folder, FileIdBothDirectoryInfo, listing.batch,
                                          BatchBytes))
            return GetLastError() == ERROR_NO_MORE_FILES ? ListingStep::End : ListingStep::Failed;
        listing.next = 0;
    }
    const auto& found =
        *reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(listing.batch + listing.next);
    listing.next = found.NextEntryOffset == 0 ? BatchUsed : listing.next + found.NextEntryOffset;
    return describeEntry(listing, found, entry) ? ListingStep::Entry : ListingStep::Failed;
}

void closeListing(ListingHandle listing) {
    CloseHandle(listingOf(listing)->folder);
    delete listingOf(listing);
}

// Lists the open `folder`, whose entries on its volume are given the serial `volume` (or none),
// from its first entry; 0, and the folder closed, when it has none or cannot be listed.
ListingHandle startListing(HANDLE folder, uint64_t volume, FolderEntry* entry) {
    Listing* listing = new (std::nothrow) Listing; // the batch is filled before it is read
    if (!listing) {
        CloseHandle(folder);
        return 0;
    }
    listing->folder = folder;
    listing->volume = volume;
    listing->next = BatchUsed;
    ListingHandle handle = reinterpret_cast<ListingHandle>(listing);
    if (nextEntry(handle, entry) == ListingStep::Entry) return handle;
    closeListing(handle);
    return 0;
}

// Opens a folder to list it, letting others read and write it but not rename or remove it;
// `flags` add to the backup semantics that any open of a folder needs.
HANDLE openFolder(const char* path, DWORD flags) {
    WidePath form;
    if (!longForm(path, form)) return INVALID_HANDLE_VALUE;
    return CreateFileW(form.text, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
}

// Whether the folder's find-first pattern ("folder\\*.*") fits a text: a folder that would not
// fit is refused on every system alike, as the POSIX layer refuses it.
bool patternFits(const char* folder) {
    char pattern[TextSize];
    return joinTexts(pattern, folder, "\\*.*");
}

// What the 128-bit id query (Windows 8 on) says of an open file or folder, into `report`.
void askFullId(HANDLE file, IdentityReport* report) {
    FILE_ID_INFO id;
    if (!GetFileInformationByHandleEx(file, FileIdInfo, &id, sizeof id)) return;
    static_assert(sizeof report->fullLow + sizeof report->fullHigh == sizeof id.FileId.Identifier);
    report->hasFullId = true;
    report->fullVolume = id.VolumeSerialNumber;
    std::memcpy(&report->fullLow, id.FileId.Identifier, sizeof report->fullLow);
    std::memcpy(&report->fullHigh, id.FileId.Identifier + sizeof report->fullLow,
                sizeof report->fullHigh);
}

// The serial the listing of the open `folder` gives its entries on its volume; see
// entriesVolume. Under Wine each answer costs a call to its mount manager (half a millisecond or
// more), so a walk asks it once per volume, not once per file.
uint64_t volumeOfFolder(HANDLE folder) {
    IdentityReport report = {};
    askFullId(folder, &report);
    WCHAR wide[MAX_PATH + 1];
    char name[MAX_PATH + 1] = "";
    if (GetVolumeInformationByHandleW(folder, nullptr, 0, nullptr, nullptr, nullptr, wide,
                                      MAX_PATH + 1))
        WideCharToMultiByte(CP_ACP, 0, wide, -1, name, sizeof name, nullptr, nullptr);
    return entriesVolume(report, name);
}

ListingHandle firstEntry(const char* folder, FolderEntry* entry) {
    if (!patternFits(folder)) return 0;
    HANDLE listed = openFolder(folder, 0);
    return listed == INVALID_HANDLE_VALUE ? 0 : startListing(listed, volumeOfFolder(listed), entry);
}

// The number a folder's listing gives the file (FileIdBothDirectoryInfo's FileId), asked of the
// open file as the file system keeps it: NtQueryInformationFile's documented
// FileInternalInformation, which kernel32 offers only inside GetFileInformationByHandle, whose
// volume serial costs a call to Wine's mount manager (a millisecond a folder under Wine).
constexpr FILE_INFORMATION_CLASS InternalInformation = FILE_INFORMATION_CLASS(6);
struct InternalNumber {
    LARGE_INTEGER index;
};

bool fileNumber(HANDLE file, uint64_t* number) {
    IO_STATUS_BLOCK status;
    InternalNumber internal;
    if (NtQueryInformationFile(file, &status, &internal, sizeof internal, InternalInformation) < 0)
        return false; // a failure status is negative
    *number = uint64_t(internal.index.QuadPart);
    return true;
}

// Whether the handle opens a real folder, not a link or junction, and the folder `listed` that
// the parent's listing described (where the listing told its number).
bool isFolderListed(HANDLE folder, FileIdentity listed) {
    FILE_ATTRIBUTE_TAG_INFO kind;
    uint64_t number = 0;
    return GetFileInformationByHandleEx(folder, FileAttributeTagInfo, &kind, sizeof kind) &&
           (kind.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !isLink(kind.FileAttributes, kind.ReparseTag) &&
           (listed.file == 0 || (fileNumber(folder, &number) && number == listed.file));
}

// Opens the sub-folder itself, not what a link there names, and lists that very handle if it is
// the folder listed: a folder renamed away between the two and replaced by a link or another
// folder is refused. Its parent is held open, so only its own name could have been swapped. A
// sub-folder that its parent's listing placed on the parent's volume has that volume's serial.
ListingHandle firstSubEntry(ListingHandle, const char* path, const char*, FileIdentity listed,
                            FolderEntry* entry) {
    if (!patternFits(path)) return 0;
    HANDLE folder = openFolder(path, FILE_FLAG_OPEN_REPARSE_POINT);
    if (folder == INVALID_HANDLE_VALUE) return 0;
    if (isFolderListed(folder, listed))
        return startListing(folder, listed.volume ? listed.volume : volumeOfFolder(folder), entry);
    CloseHandle(folder);
    return 0;
}

uint8_t* obtainBlock(uint32_t size) {
    return static_cast<uint8_t*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, size));
}

void releaseBlock(uint8_t* block) {
    GlobalFree(block);
}

// The listing's identity where it vouched for the volume and the open file has the number
// listed: then the file opened is the file listed, and its number is all that is asked, which
// under Wine costs a few microseconds against half a millisecond or more for the volume's
// serial. Otherwise the system's answers, for vouchedIdentity to choose from: the 128-bit id
// from Windows 8 on, which ReFS needs (its 64-bit index need not be unique), and the older query
// only where that is missing or hollow.
bool identify(FileHandle file, FileIdentity listed, FileIdentity* identity) {
    uint64_t number = 0;
    if (listed.volume != 0 && fileNumber(handleOf(file), &number) && number != 0 &&
        number == listed.file) {
        *identity = {listed.volume, number, 0};
        return true;
    }
    IdentityReport report = {};
    askFullId(handleOf(file), &report);
    if (vouchedIdentity(report, identity)) return true;
    BY_HANDLE_FILE_INFORMATION information; // no 128-bit id, or a hollow one: the older query
    if (GetFileInformationByHandle(handleOf(file), &information)) {
        report.hasIndex = true;
        report.indexVolume = information.dwVolumeSerialNumber;
        report.index = (uint64_t(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    }
    return vouchedIdentity(report, identity);
}

// The listing's number is the file system's own (FileIdBothDirectoryInfo's FileId), which the
// open file tells as such whatever volume serial either has.
bool opensListed(FileHandle file, FileIdentity listed) {
    uint64_t number = 0;
    return listed.file == 0 || !fileNumber(handleOf(file), &number) || number == listed.file;
}

// The last part of a path, from the character after its last separator.
const WCHAR* lastPart(const WCHAR* path, DWORD length, DWORD* partLength) {
    DWORD start = length;
    while (start > 0 && path[start - 1] != L'\\' && path[start - 1] != L'/') --start;
    *partLength = length - start;
    return path + start;
}

// A symbolic link is opened as the file it names, whose own name the system tells: Windows
// names the file reached, and so does Wine, which lists a link made on the Unix side as a plain
// file. A hard link is a name of the file's own, so its name is the one opened.
bool namesLink(const char* path) {
    WCHAR opened[TextSize];
    int openedLength = MultiByteToWideChar(CP_ACP, 0, path, -1, opened, TextSize);
    WidePath form;
    HANDLE file = longForm(path, form) ? CreateFileW(form.text, FILE_READ_ATTRIBUTES,
                                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)
                                       : INVALID_HANDLE_VALUE;
    if (openedLength <= 1 || file == INVALID_HANDLE_VALUE) {
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        return false;
    }
    struct {
        FILE_NAME_INFO info;
        WCHAR more[TextSize];
    } own;
    bool told = GetFileInformationByHandleEx(file, FileNameInfo, &own, sizeof own);
    CloseHandle(file);
    if (!told) return false;
    DWORD ownLength, openedPart;
    const WCHAR* ownName =
        lastPart(own.info.FileName, own.info.FileNameLength / sizeof(WCHAR), &ownLength);
    const WCHAR* openedName = lastPart(opened, DWORD(openedLength - 1), &openedPart);
    return CompareStringOrdinal(ownName, int(ownLength), openedName, int(openedPart), TRUE) !=
           CSTR_EQUAL;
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
// Nothing tells what Wine's server still grants, which other programs of the session share: a
// search whose open is refused for want of handles closes the files it keeps and keeps fewer.
uint32_t openFilesAllowed(uint32_t) {
    return 8192;
}

} // namespace

bool makeFullPath(const char* path, char* full) {
    full[0] = '\0';
    WidePath wide, whole;
    if (!toWide(path, wide) || !fullOf(wide.text, 0, whole)) return false;
    int bytes =
        WideCharToMultiByte(CP_ACP, 0, whole.text, -1, full, int(TextSize), nullptr, nullptr);
    if (bytes > 0) return true;
    full[0] = '\0'; // too long for a text: nothing of it is kept
    return false;
}

void mendQuotedFolder(char* path) {
    uint32_t length = textLength(path);
    if (length > 0 && path[length - 1] == '"') path[length - 1] = '\\';
}

FileLayer fileLayer = {openForReading,   fileSize,     readBytes,      closeFile,   readAt,
                       reopenForReading, firstEntry,   firstSubEntry,  nextEntry,   closeListing,
                       obtainBlock,      releaseBlock, identify,       seekTo,      physicalMemory,
                       openFilesAllowed, writeTime,    openForViewing, opensListed, namesLink,
                       outOfHandles};
