// The small file layer under the comparison: the only place that differs between the Win32
// program and the POSIX build. Inputs are opened for reading with read sharing and never written.
#pragma once

#include <cstdint>

#include "base/limits.h"

// An open file; 0 means none.
using FileHandle = intptr_t;

// One entry of a folder listing: its name, its size in two 32-bit halves, and what kind of
// entry it is. Folders are listed with size 0, as Windows lists them.
struct FolderEntry {
    char name[TextSize];
    uint32_t sizeLow;
    uint32_t sizeHigh;
    bool isFolder; // a folder, or a link to one
    bool isLink;   // a symbolic link, junction or other reparse point, not the thing it names
};

// Which file an open handle reads, whatever name opened it: two names (a hard link, a symbolic
// link) of one file give the same identity. Device and inode on POSIX; volume serial number and
// file index on Windows.
struct FileIdentity {
    uint64_t volume;
    uint64_t file;
    bool operator==(const FileIdentity&) const = default;
};

// An open listing; 0 means none.
using ListingHandle = intptr_t;

// The separator the search puts between a folder and a file name.
extern const char PathSeparator[];

// The layer's operations. They live in one table so that tests can put a failing read (or any
// other fault) in place of the real one and put it back afterwards.
struct FileLayer {
    // Opens an existing file for reading, letting others read it too; 0 when it cannot be
    // opened (missing, a folder, no access, held open by another program without sharing).
    FileHandle (*openForReading)(const char* path);
    // The file's size; false when it cannot be taken.
    bool (*fileSize)(FileHandle file, uint64_t* size);
    // Reads up to `count` bytes; returns how many arrived, or -1 when the read failed.
    int64_t (*readBytes)(FileHandle file, uint8_t* into, uint32_t count);
    void (*closeFile)(FileHandle file);
    // Starts listing `folder` (its entries, not its sub-folders' entries) into `entry`;
    // 0 when the folder cannot be listed or the listing pattern would not fit a text.
    ListingHandle (*firstEntry)(const char* folder, FolderEntry* entry);
    // The next entry into `entry`; false at the end or when the listing fails.
    bool (*nextEntry)(ListingHandle listing, FolderEntry* entry);
    void (*closeListing)(ListingHandle listing);
    // A zero-filled block of `size` bytes, or null when there is not enough memory.
    uint8_t* (*obtainBlock)(uint32_t size);
    void (*releaseBlock)(uint8_t* block);
    // The identity of the open file; false when the system cannot tell it.
    bool (*identify)(FileHandle file, FileIdentity* identity);
    // Moves the next read to `offset` bytes from the start; false when that fails.
    bool (*seekTo)(FileHandle file, uint64_t offset);
    // The machine's physical memory in bytes; 0 when it cannot be told.
    uint64_t (*physicalMemory)();
    // How many files a search may keep open at once, leaving the process room for the rest.
    uint32_t (*openFilesAllowed)();
};

extern FileLayer fileLayer;

// The most bytes one block holds: obtainBlock takes a 32-bit size.
constexpr uint64_t BlockLimit = 0xFFFFFFFFu;
// A zero-filled block of `bytes` through the layer, at least one byte so that a need of none is
// never taken for a refusal; null past BlockLimit or without the memory.
uint8_t* obtainBytes(uint64_t bytes);
// Gives back a block the layer obtained; null is no block.
void releaseBytes(void* block);
