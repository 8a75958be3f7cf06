// The folder search's picture of one folder: its counted files from the listing, what one read
// of every file tells of them (sizes and identities from the opened files, the files that cannot
// be compared, the segments they share), and what the early checks keep (first bytes, groups of
// byte-identical files, percentages already known). Shared by the search's stages; one instance
// per search.
#pragma once

#include <algorithm>
#include <cstdint>

#include "base/workers.h"
#include "compare/engine.h"
#include "compare/paired_reads.h"
#include "files/files.h"

// A percentage given to a pair shown to fall short of the threshold: rows need no more than
// that it falls short, and 0 is below every threshold.
constexpr uint32_t FallsShort = 0;
constexpr uint32_t NoGroupRow = 0xFFFFFFFF;
// The first read of the comparison that tells identical files, doubled up to a block at each
// further read.
constexpr uint32_t FirstChunk = 65536;

// The reads of a pair's comparison: both files from the start, first the settling bytes of the
// smaller file, then twice as many at each read up to a block, never across a block edge; the
// comparison ends once the threshold is out of reach at the end of a read. The bytes of the read
// that starts at `done` (of `smaller`), where `chunk` is the length asked for (for the first read,
// the settling bytes); `chunk` moves on to the next read's.
inline uint32_t nextRead(uint64_t done, uint64_t* chunk, uint64_t smaller) {
    uint64_t count = std::min({*chunk, smaller - done, BlockSize - done % BlockSize});
    *chunk = std::min<uint64_t>(*chunk * 2, BlockSize);
    return uint32_t(count);
}
// The end of the last of those reads that ends at or before `held`: what a comparison may settle
// with the first `held` bytes of both files; 0 when not even the first read fits.
uint64_t readsWithin(uint32_t threshold, uint64_t held, uint64_t smaller);

// Why a counted file takes part in no comparison; each but Compared gets a row of its own.
// NotExamined: the listing could not tell what the entry is. ChangedWhileCompared: its size or
// write time moved while the search read it, so no verdict of it stands for one state of its bytes.
// OpenedOther: the name opened another file than the one listed under it.
// SubfolderNotListed: the entry is a sub-folder that could not be listed whole (its files that
// were listed take part).
enum Uncompared : uint8_t {
    Compared,
    PathTooLong,
    NotOpened,
    NotRead,
    SizeRefused,
    NotExamined,
    ChangedWhileCompared,
    OpenedOther,
    SubfolderNotListed
};

// One counted file of the folder, in listing order; its fields ordered so that the record packs.
struct TwinFile {
    uint64_t size;         // as listed, until the read of the folder takes it from the open file
    uint64_t written;      // its write time at that first open, when `timed`
    uint64_t frequent;     // its segments that more files share than the index pairs up
    FileIdentity identity; // which file the name opens, when `identified`; as listed until then
    uint8_t* start;        // its first bytes, held in memory
    uint32_t startLength;  // how many; 0 when none are held
    uint32_t nameAt;       // where its name starts in TwinFolder::names
    uint32_t group;        // place of the first listed file with the same bytes; its own otherwise
    uint32_t groupRow;     // its group's row of known percentages, or NoGroupRow
    Uncompared uncompared; // why it cannot be compared, or Compared
    bool identified;
    bool timed;     // the system told its write time at the first open
    bool isLink;    // a symbolic link: a name of another file, never a copy of its own
    bool linkAsked; // whether it is a link was asked of its path, once it came to be in a set
    bool unusable;  // every pair of it gives 0: not comparable, or empty when opened
    bool alone;     // no other file has a size it could be a twin with: never read
    bool paired;    // the index found a segment it shares with a few other files
    // A read of the folder failed in it: it is out of the index, and its pairs are judged as on
    // the few-pairs path, so that the failure has a row only where a pair needs the bytes.
    bool misread;
};

// The index's counts of the segments pairs of files share at the same offset: a table of the
// pairs met, whose memory follows the files rather than their pairs.
struct PairCounts {
    uint64_t* keys;    // the pair's place + 1, 0 when free
    uint32_t* counts;  // per entry of `keys`, its pair's count
    uint32_t shift;    // 64 less the bits of an entry's number
    uint64_t capacity; // entries of the table
    uint64_t used;     // entries taken; past three quarters the table counts no more
    bool overflowed;   // it filled: a pair's count can no longer be told
    // Once the folder is read, the places each file met in the table, in order of place: from
    // met[metAt[place]] to met[metAt[place + 1]]. Null once the table filled, or without the
    // memory.
    uint32_t* metAt;
    uint32_t* met;
};

// The records of files' differences against a pivot file of their size (pivot.cpp).
struct PivotRecords {
    void** diffs;    // per place, its record, or null
    uint64_t room;   // bytes the records may still take
    uint32_t* heads; // per place in the size order, where its size begins there
    uint32_t* made;  // per pivot, the records made against it
    void** retired;  // per place, a record replaced by one against a consensus, kept to the end
};

struct TwinFolder {
    TwinFile* files;      // the counted files in listing order
    uint32_t count;       // how many
    uint32_t capacity;    // room in `files`
    char* names;          // their names, each zero-terminated
    uint32_t namesUsed;   // bytes of `names` in use
    uint32_t namesRoom;   // bytes of `names` obtained
    uint32_t* bySize;     // places of the comparable files, by size and then by place
    uint32_t sortedCount; // how many
    // Of them, in the same order, those whose partners the pairs met do not name
    // (indexNamesPartners): the only partners a file can have besides the pairs it met.
    uint32_t* walkedBySize;
    uint32_t walkedCount;
    uint8_t* starts;        // the first bytes of every file that keeps some
    uint8_t* groupRows;     // per group row, per place: 0 unknown, else the percentage + 1
    PivotRecords pivots;    // near copies' differences against a pivot file (pivot.cpp)
    uint32_t segment;       // bytes per indexed segment; 0 when the folder is not indexed
    PairCounts shared;      // the indexed segments pairs have equal at the same offset
    FileHandle* handles;    // per place, the file the read kept open for its first bytes, or 0
    uint32_t mostKept;      // files that may be kept open at once: what the system still grants
    uint32_t keptCount;     // files in `handles`
    bool anyMisread;        // some file's read failed while the folder was read
    bool judgedFirst;       // sizes left few pairs: not indexed, the pairs judged first
    uint32_t filesSearched; // the files comparable at their first open, and their bytes
    uint64_t bytesSearched;
    uint32_t workers;    // the search's workers
    uint32_t largePairs; // pairs being read on several threads at once
    uint32_t threshold;  // the search's similarity threshold, LeastThreshold to MostThreshold
    bool equalSizesOnly; // QuickDirMode
    JobControl* control; // the job's: stops, progress and the current name
};

// Whether the search is to stop: the user asked, or its rows found no more memory.
inline bool stopAsked(const TwinFolder& twins) {
    return twins.control->stopRequested != 0 || twins.control->memoryRefused != 0;
}

// Whether the open `handle` still shows the size and write time `file` had at its first open,
// taken after the reads a verdict rests on: Compared when it does, ChangedWhileCompared when
// either moved, NotRead when the system no longer tells them.
Uncompared stampHolds(const TwinFile& file, FileHandle handle);
// Marks the file at `place` as not compared for `why`, from any worker; a change, once seen, is
// what its row tells, whatever fails in it later.
void markUncompared(TwinFolder& twins, uint32_t place, Uncompared why);
// Whether the file at `place` was seen to change while the search read it, from any worker.
bool seenChanging(const TwinFolder& twins, uint32_t place);

// How the listing stage (twins/roots.h) went.
enum ListingOutcome { Listed, NotListed, NoMemory };
// Every block the picture obtained goes back, and every file it kept open is closed.
void releaseTwinFolder(TwinFolder& twins);
void closeKeptFiles(TwinFolder& twins);
// Opens a file of the search. An open refused for want of handles closes every file the search
// keeps, which keeps fewer from then on, and is tried again: only a refusal that stays fails.
FileHandle openForSearch(TwinFolder& twins, const char* path);
// The handle kept for the file at `place`, taken out of `handles` so that no other thread closes
// it while it is read; 0 when none is kept.
FileHandle takeKept(TwinFolder& twins, uint32_t place);
// Keeps the handle for the file's later reads while the search may keep more; else closes it.
void keepOrClose(TwinFolder& twins, uint32_t place, FileHandle handle);
const char* nameOf(const TwinFolder& twins, uint32_t place);

// One read of every counted file, on every worker of `pool`: sizes and identities from the
// opened files, the files that cannot be compared, and, within `indexBound` bytes, the index of
// equal segments that rules pairs out (none where sizes leave few pairs: judgedFirst). A file
// whose read fails is left to its pairs' comparisons (misread). Progress moves from 0 to
// SizingShare as the files are first opened, then on to `progressShare` as the bytes are read.
// Worker 0 reads into `leadBlock` (BufferSize bytes, the caller's). `indexBytes` tells the bytes
// the index keeps until releaseTwinFolder. False when not even the bookkeeping of the read can be
// had.
constexpr uint32_t SizingShare = 5; // of the progress strip, for the first open of every file
bool readFolder(TwinFolder& twins, const char* prefix, const SearchLimits& limits, WorkerPool& pool,
                uint64_t indexBound, uint32_t progressShare, uint8_t* leadBlock,
                uint64_t* indexBytes);
// Whether the pairs that sizes allow among the `sorted` comparable files of `bySize` (in order of
// size) cost less to judge one by one, nearly all on their first bytes, than an index of the
// files' bytes would: then nothing is read whole but what a pair needs. A sample of the pairs
// reads the first bytes of their files (names joined to `prefix`), since pairs of files that
// agree there are read far.
bool fewPairs(TwinFolder& twins, const char* prefix, const uint32_t* bySize, uint32_t sorted);
// Whether the index may leave the file any partner at all; false rules out all its pairs.
bool indexMayPair(const TwinFolder& twins, const TwinFile& file);
// Whether the index leaves the file no partner but the files it met in the table of pair counts
// (PairCounts::met), so that its partners are looked for there rather than among its sizes; a
// file for which it does not may also pair with the others for which it does not
// (TwinFolder::walkedBySize), and with no other file it never met.
bool indexNamesPartners(const TwinFolder& twins, const TwinFile& file);
// Whether the index leaves the pair of places `first` < `second` a chance to reach the threshold.
bool indexAllows(const TwinFolder& twins, uint32_t first, uint32_t second);

// Past this many bytes still to compare, a pair's blocks are read by several threads at once.
constexpr uint64_t InPairsFrom = uint64_t(16) * BlockSize;
// Reads the first `length` bytes of `a` and `b` a block to a chunk and hands each chunk's
// stretches of differing bytes to `take` in order (see readInPairs), on the search's share of
// threads for one large pair: as many as its workers, divided among the large pairs read at once.
// ReadFailed also when the memory for the chunks cannot be had.
PairedEnd readLargePair(TwinFolder& twins, FileHandle a, FileHandle b, uint64_t length,
                        bool (*take)(void* context, const ChunkPart& part), void* context);

// What one worker judges pairs with: the two paths and its own comparison blocks, and whether a
// pair read whole keeps the second file's differences against the first, its pivot: the first
// has partners enough that its partners' pairs are worth judging from such records.
struct PairReader {
    char pathA[TextSize];
    char pathB[TextSize];
    uint8_t* bufferA;
    uint8_t* bufferB;
    bool pivoting;
    // The walk's outer file (pathA), kept open from the first of its pairs read to the end of its
    // pairs, so that its pairs open one file each; 0 when none is.
    FileHandle outer;
};
// A reader's comparison blocks (BufferSize bytes each); false, with neither kept, when either is
// refused. The reader's outer file, if kept, is closed by closeOuter.
bool obtainReader(PairReader& reader);
void releaseReader(PairReader& reader);
void closeOuter(PairReader& reader);

// The files reader.pathA and reader.pathB of one pair's reads, both opened before either is
// judged and closed with the pair; a handle is 0 where its open failed. With `keepOuter`, A is
// the reader's outer file, kept open (or put back at its start) for the next pair.
struct OpenPair {
    OpenPair(TwinFolder& twins, PairReader& reader, bool keepOuter = false);
    OpenPair(const OpenPair&) = delete;
    ~OpenPair();
    FileHandle a, b;
    FileHandle kept; // a, when it stays open with the reader
};
// A yes or no for each file of an open pair.
struct EachFile {
    bool a, b;
};
// The next `count` bytes of both files into the reader's blocks, read side by side from where
// each file stands: every read of a pair on one thread is one of these. Which came back whole.
EachFile readBoth(const OpenPair& files, PairReader& reader, uint32_t count);
// Which files of the pair at places `first` (files.a) and `second` (files.b) were seen to change
// (stampHolds), looked at once the reads a verdict rests on are done.
EachFile changedWhileRead(const TwinFolder& twins, uint32_t first, uint32_t second,
                          const OpenPair& files);

// The early checks' preparation, before the walks, on the workers of `pool`: sizes in order,
// first bytes held within `memoryBound` bytes, byte-identical files grouped (worker 0 reads
// through `reader`). False only when the size order or the bookkeeping of the workers cannot
// be had.
bool prepareTwins(TwinFolder& twins, const char* prefix, uint64_t memoryBound, WorkerPool& pool,
                  PairReader& reader);
// Places of the files after `place` whose pairs with it are not ruled out by sizes, by identity
// or by the index, in listing order, into `partners`; returns how many. With `most`, only up to
// that many are looked for (one tells whether the file has a pair left at all), and which of them
// are found is not in listing order.
uint32_t collectPartners(const TwinFolder& twins, uint32_t place, uint32_t* partners,
                         uint32_t most = UINT32_MAX);

// The percentage of one pair and whether it is the whole pair's: false when a stop cut its
// comparison short, and the pair has no verdict at all (a part compared says nothing of the rest).
struct PairVerdict {
    uint32_t percent;
    bool whole;
    // A file could not be opened or read, or changed while it was read: it is marked, the pair
    // gives 0.
    bool failed = false;
    bool read = false; // both files were read to the end of the smaller
};
// Records of near copies' differences against a shared pivot file of their size, within `room`
// bytes: the pairs of files recorded against one pivot are judged from the records, exactly.
bool obtainPivotDiffs(TwinFolder& twins, uint64_t room);
void releasePivotDiffs(TwinFolder& twins);
// Starts the record of one file of the pair of places `first` and `second` against the other
// (or against its pivot, when the other has a record of its own) as the pair's comparison reads
// both from the start: of the second when it can be made, else of the first; null when neither is
// to be made (sizes differ, the files are large or recorded already, or the room is taken).
void* startPivotRecord(TwinFolder& twins, uint32_t first, uint32_t second);
// Adds the next `count` bytes from `offset` of the first and the second file; false once the file
// differs in more bytes than a twin of the pivot may, when the record is to be ended unmade. The
// pivot's bytes are read where a file recorded against the pivot stands for it: they are put
// back (in the bytes the comparison has counted already) first.
bool recordPivotChunk(void* record, uint64_t offset, uint8_t* first, uint8_t* second,
                      uint32_t count);
// Ends the record: kept when `whole` (the comparison read both files to their end, and neither
// failed nor changed), else given up.
void endPivotRecord(TwinFolder& twins, void* record, bool whole);
// The pair's percentage from the records of its files against one pivot (or of one against the
// other); false when they have none.
bool judgeByPivot(const TwinFolder& twins, uint32_t first, uint32_t second, uint32_t* percent);
// Judges the pair of places `first` and `second` (reader.pathA and reader.pathB name them) by
// the cheapest stage that settles it; exact for every pair that reaches the threshold.
PairVerdict judgePair(TwinFolder& twins, uint32_t first, uint32_t second, PairReader& reader);
