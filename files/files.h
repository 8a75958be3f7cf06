// The small file layer under the comparison: the only place that differs between the Win32
// program and the POSIX build. Inputs are opened for reading with read sharing and never written.
#pragma once

#include <cstdint>

#include "base/limits.h"

// An open file; 0 means none.
using FileHandle = intptr_t;

// Which file an open handle reads, whatever name opened it: two names (a hard link, a symbolic
// link) of one file give the same identity. Device and inode on POSIX; on Windows the volume
// serial number and the 128-bit file id where the system gives them (ReFS's 64-bit index need
// not be unique), else the 32-bit serial and the 64-bit file index.
struct FileIdentity {
    uint64_t volume;
    uint64_t file;     // the file's number on the volume, or the low half of a 128-bit id
    uint64_t fileHigh; // the high half of a 128-bit id; 0 where the system has none
    bool operator==(const FileIdentity&) const = default;
};

// Why the walk of a tree could not list a sub-folder whole.
enum class Unlisted : uint8_t {
    No,      // listed whole, or not a sub-folder
    Refused, // the system refused its listing or failed part way, or it is not the folder listed
    TooLong, // its path, or that of an entry within, does not fit a text
};

// One entry of a folder listing: its name, its size in two 32-bit halves, and what kind of
// entry it is. Folders are listed with size 0, as Windows lists them.
struct FolderEntry {
    char name[TextSize];
    uint32_t sizeLow;
    uint32_t sizeHigh;
    bool isFolder; // a folder, or a link to one
    bool isLink;   // a symbolic link, junction or other reparse point, not the thing it names
    bool unknown;  // the system could not tell what it is (it exists, but its status was refused)
    // Which file or folder the entry named when it was listed, so that what its name opens later
    // can be told to be the same (entering a folder refuses whatever has been put in its place
    // since): device and inode on POSIX; on Windows the file number within the folder's volume,
    // with the volume's serial only where the listing vouches that the entry lies on that volume
    // and that the number is the file's whole identity there (else volume 0); all 0 where the
    // listing does not tell.
    FileIdentity identity;
    // Set by the walk of a tree (folder_walk.h), never by the layer: a sub-folder visited once
    // more after its entries, since it could not be listed whole.
    Unlisted unlisted;
};

// An open listing; 0 means none.
using ListingHandle = intptr_t;

// What a step of a listing found: a listing that fails part way must not read as its end.
enum class ListingStep : uint8_t {
    Entry,  // the next entry
    End,    // the folder has no more entries
    Failed, // the listing could not go on: the entries so far are not the whole folder
};

// The separator the search puts between a folder and a file name.
extern const char PathSeparator[];

// `path` as a full path into `full` (a text), so that it names the same file wherever it is
// shown, pasted or opened later, whatever the current folder is by then: on Windows as
// GetFullPathNameW makes it (joined to the current folder or drive, separators made
// backslashes, "." and ".." taken out); on POSIX joined to the current folder, with "." and
// doubled separators taken out but ".." kept, since the folder a symbolic link leads to has
// another parent than the link's. False, `full` empty, when the path is empty or the full path
// does not fit.
bool makeFullPath(const char* path, char* full);
// Gives back the backslash that Windows' rule for command lines took from a path given between
// quotes: a backslash before a quote escapes it, so "D:\" and "C:\dir\" (as Send To and
// scripts quote a folder) arrive as D:" and C:\dir". No Windows name holds a quote, so one at the
// end was the folder's own backslash. On POSIX, where a quote is a character like any in a name
// and the shell has already taken the quotes, the path stays as it is.
void mendQuotedFolder(char* path);

// The layer's operations. They live in one table so that tests can put a failing read (or any
// other fault) in place of the real one and put it back afterwards.
struct FileLayer {
    // Opens an existing file for reading, letting others read it too, and tells the system it
    // will be read from start to end; 0 when it cannot be opened (missing, a folder, no access,
    // held open by another program without sharing). Then `refusal`, unless null, a text, takes
    // the system's words for why, taken at the failure: a later look could find another reason,
    // or none.
    FileHandle (*openForReading)(const char* path, char* refusal);
    // The file's size; false when it cannot be taken.
    bool (*fileSize)(FileHandle file, uint64_t* size);
    // Reads up to `count` bytes; returns how many arrived, or -1 when the read failed.
    int64_t (*readBytes)(FileHandle file, uint8_t* into, uint32_t count);
    void (*closeFile)(FileHandle file);
    // Reads up to `count` bytes from `offset`; returns how many arrived (fewer only at the end
    // of the file), or -1 when the read failed. Where the handle's next readBytes starts is then
    // unknown. A handle is read by one thread at a time: several threads read one file at once
    // through handles of their own.
    int64_t (*readAt)(FileHandle file, uint64_t offset, uint8_t* into, uint32_t count);
    // Another handle on the file that `file` reads, for another thread's reads; 0 when the
    // system gives none.
    FileHandle (*reopenForReading)(FileHandle file);
    // Starts listing `folder` (its entries, not its sub-folders' entries) into `entry`;
    // 0 when the folder cannot be listed or the listing pattern would not fit a text.
    ListingHandle (*firstEntry)(const char* folder, FolderEntry* entry);
    // Starts listing the sub-folder `name` of the open listing `parent` (`path` is the
    // sub-folder's whole path), opened without following a link; 0 when it cannot be listed or
    // what is there now is not the folder `listed` (a link or another folder put there since).
    ListingHandle (*firstSubEntry)(ListingHandle parent, const char* path, const char* name,
                                   FileIdentity listed, FolderEntry* entry);
    // The next entry into `entry`, the end of the listing, or its failure.
    ListingStep (*nextEntry)(ListingHandle listing, FolderEntry* entry);
    void (*closeListing)(ListingHandle listing);
    // A zero-filled block of `size` bytes, or null when there is not enough memory.
    uint8_t* (*obtainBlock)(uint32_t size);
    void (*releaseBlock)(uint8_t* block);
    // The identity of the open file; false when the system cannot tell it or cannot vouch for
    // it (a file number of 0, which some network servers give every file). `listed` is the
    // identity the folder's listing gave the file's name ({} when there is none): where the open
    // file shows it is the file listed, the listing's word spares the system's slower answer.
    bool (*identify)(FileHandle file, FileIdentity listed, FileIdentity* identity);
    // Moves the next read to `offset` bytes from the start; false when that fails.
    bool (*seekTo)(FileHandle file, uint64_t offset);
    // The machine's physical memory in bytes; 0 when it cannot be told.
    uint64_t (*physicalMemory)();
    // How many files a search that would keep `wanted` files open may keep open at once, leaving
    // the process room for the rest; room for those it may keep is made at once.
    uint32_t (*openFilesAllowed)(uint32_t wanted);
    // When the open file was last written, in the system's own units (only ever compared with
    // another time from here); false when the system cannot tell.
    bool (*writeTime)(FileHandle file, uint64_t* time);
    // Opens an existing file for looking at while others may go on using it: they may read,
    // write, cut short or delete it while it is open, so every read must be checked against what
    // the file looked like when opened. Only ever read; 0 when it cannot be opened.
    FileHandle (*openForViewing)(const char* path);
    // Whether the open file is the file that a listing described as `listed` (the identity the
    // listing gave its name; {} when it gave none, which every file passes): false only where the
    // system shows the name opened another file (under Wine, two names whose bytes are not UTF-8
    // can both open one of them).
    bool (*opensListed)(FileHandle file, FileIdentity listed);
    // Whether the file at `path` is a symbolic link to another: the name is a link (POSIX), or
    // the file it opens has another name of its own (Windows, where Wine lists a link made on
    // the Unix side as the file it names). False when it cannot be told.
    bool (*namesLink)(const char* path);
    // Whether the last open of this thread that failed (openForReading, reopenForReading) was
    // refused for want of handles, by the process's limit or the system's (under Wine, by its
    // server, whose descriptors every program of the session shares): closing files makes room.
    bool (*outOfHandles)();
};

extern FileLayer fileLayer;

// The most bytes one block holds: obtainBlock takes a 32-bit size.
constexpr uint64_t BlockLimit = 0xFFFFFFFFu;
// A zero-filled block of `bytes` through the layer, at least one byte so that a need of none is
// never taken for a refusal; null past BlockLimit or without the memory.
uint8_t* obtainBytes(uint64_t bytes);
// Gives back a block the layer obtained; null is no block.
void releaseBytes(void* block);
