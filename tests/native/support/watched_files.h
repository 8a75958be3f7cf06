// The file layer with an eye on every read, for hooks that act on a file by its name from any
// thread (the workers of a large pair read one file at once, through handles of their own): the
// path each handle reads and where its next readBytes starts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "files/files.h"

// Whether a read of `count` bytes from `offset` of the file at `path` fails; none does while it
// is empty.
extern std::function<bool(const std::string& path, uint64_t offset, uint32_t count)> readFails;
// Called after each read that did not fail, with the file's path and the offset just past the
// bytes that arrived.
extern std::function<void(const std::string& path, uint64_t reached)> afterRead;

// Puts the watching operations (open, reopen, close, seek and both reads) in the file layer's
// place, each calling `under`'s own, and empties both hooks. The hooks run one at a time.
void watchFiles(const FileLayer& under);
