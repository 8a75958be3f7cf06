// The folders of one search, listed as one folder: each named once, the reference first, and
// every file's name kept relative to what all their paths begin with, so that each stage joins a
// name to one prefix whichever folder it came from.
#pragma once

#include <cstdint>

#include "compare/job.h"
#include "twins/twins.h"

struct SearchRoots {
    uint32_t count;                        // folders searched, each once
    char prefix[TextSize];                 // what the paths of all their files begin with
    const char* folder[MostFolders];       // each as the request names it, the reference first
    const char* own[MostFolders];          // each one's prefix (it and a separator), in `prefixes`
    char prefixes[TextSize + MostFolders]; // the folders' prefixes one after another
    uint32_t first[MostFolders + 1];       // the place of each folder's first file; then the count
    bool reference;                        // folder[0] is the reference
};

// The request's folders (pathA alone when it names none) into `roots`: a folder named twice is
// taken once (the reference's naming wins), and a reference is put first. False when a folder's
// path does not fit.
bool gatherRoots(const JobRequest& request, SearchRoots& roots);

// What the listing counted besides the files it kept.
struct ListingFigures {
    uint64_t files;   // files met, kept or not
    uint64_t leftOut; // files the filters left out, never opened
};

// The listing stage: the counted files of every folder (with `request.subfolders`, of their
// trees, a folder that lies in another's tree listed as itself and not again within it), their
// names relative to roots.prefix and listed sizes, folder after folder in listing order, and
// roots.first. A file or folder the filters leave out is not kept. A folder that cannot be
// listed ends the listing NotListed when it is the only one; one of several is kept as an entry
// that cannot be compared, so that it has a row.
ListingOutcome listRoots(const JobRequest& request, SearchRoots& roots, TwinFolder& twins,
                         ListingFigures& figures);
// Whether two folders' prefixes name one folder: on Windows, whose names ignore case, with ASCII
// letters in either case.
bool sameFolder(const char* a, const char* b);
// The folder of the file at `place`.
uint32_t rootOf(const SearchRoots& roots, uint32_t place);
