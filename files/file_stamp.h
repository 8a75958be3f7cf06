// What a file looked like when it was compared, so that a later look at its bytes can tell
// whether it changed since: its size and its last write time.
#pragma once

#include <cstdint>

#include "files/files.h"

struct FileStamp {
    bool known; // the file opened and told both
    uint64_t size;
    uint64_t written;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the open `file`, or of the file at `path` (opened for reading with read sharing
// and closed again); unknown when it cannot be had.
FileStamp stampOf(FileHandle file);
FileStamp stampOfPath(const char* path);
