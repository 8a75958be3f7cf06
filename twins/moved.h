// The folder search with moved bytes allowed: every pair of the folder whose shared content
// (compare/alignment.h) reaches the threshold is a twin with that share, beside every twin of the
// plain search (twins/search.h), which keeps its share, its set and its place.
#pragma once

#include <cstdint>

#include "compare/alignment.h"
#include "compare/job.h"

// The folder-mode run of `job.request` with movedBytes: the plain search's rows with the pairs
// its shared content makes twins among them, in listing order, each with the larger of its two
// shares; its rows of files that could not be compared, and its closing row with the count.
// Returns the number of twins, or FolderNotListed (twins/search.h).
uint32_t searchMovedFolder(const Job& job);
uint32_t searchMovedFolderWith(const Job& job, const SearchLimits& limits,
                               const AlignmentSettings& settings);

// How the last search went past the plain search's part, for a console asked to tell.
struct MovedStats {
    uint64_t chunks;       // of the folder's files
    uint32_t averageChunk; // their mean length, as the memory bound allowed
    uint64_t pairsMet;     // pairs of files that share a chunk
    uint64_t candidates;   // of those, the pairs aligned
    bool dropped;          // the room for chunks or pairs ran out, and some pair counted less
};
const MovedStats& lastMovedStats();

// The run a request asks for: the file comparison or the folder search, each plain or with moved
// bytes allowed.
using JobEntry = uint32_t (*)(const Job& job);
JobEntry entryFor(const JobRequest& request);
