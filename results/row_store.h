// The result rows of a job, kept compactly in the program so that a list asks for the cells of the
// rows it shows: a comparison's rows as 56-byte records (position, length, first bytes), the
// folder search's rows as 32-byte records (three references into one store of texts, each text
// kept once, the set of identical files and the two sizes), and once per name of a set's rows,
// which file it is, whether it is a link and its write time (16 bytes in a table of names).
//
// One thread writes (the worker) while another reads (the interface thread): a row is written
// whole before the count that shows it grows, and blocks are never moved, so a reader that goes
// by storedRows() sees only finished rows. Emptying the store needs both threads to agree that
// neither is inside it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "base/limits.h"
#include "compare/job.h"
#include "compare/run_row.h"

// What the rows of one job hold.
enum RowShape : uint32_t {
    RunRows = 0,  // File mode: runs of differing bytes, and rows of texts
    TextRows = 1, // the folder modes: twin rows and rows of texts
};

// The cells a row of each shape has: File mode's columns, or the folder modes' (the table of
// compare/run_row.h).
int rowColumns(RowShape shape);

constexpr uint32_t NoText = 0xFFFFFFFF; // an empty cell
constexpr size_t RowBlockBytes = 1 << 20;
constexpr uint32_t RowBlocks = 1 << 17; // 128 GiB of rows: more than a list can count
constexpr uint32_t TextBlockBytes = 1 << 16;
constexpr uint32_t TextBlocks = 1 << 16; // texts are found by 32-bit places

// A row kept for after the store filled up: the latest row refused, so that a job's closing row,
// written last, can still be shown.
struct HeldRow {
    bool isRun;
    RunRow run;
    char cells[TwinColumns][TextSize]; // as shown
};

// What the store keeps of a name of a set's rows, once per name: the CopyName the rows told.
struct StoredName {
    uint32_t text; // the name's place among the texts; NoText where the slot is free
    uint32_t file; // its file's number, the top bit set for a symbolic link
    uint64_t written;
};

struct RowStore {
    std::atomic<uint32_t> count; // rows written whole, readable by the other thread
    RowShape shape;
    uint32_t rowBytes;     // bytes of one row's record
    uint32_t rowsPerBlock; // records in one block of rows
    size_t bytesLeft;      // what the store may still obtain
    bool full;             // a row was refused: out of memory, or past the bound
    bool heldShown;        // `held` counts as the row after the stored ones
    HeldRow held;          // the latest refused row
    uint8_t* rows[RowBlocks];
    char* texts[TextBlocks];
    uint32_t textsUsed;     // bytes taken of the text blocks, their places in one numbering
    uint32_t* textIndex;    // open addressing: places of the texts kept, NoText where free
    uint32_t indexCapacity; // slots of textIndex, a power of two (0 before the first text)
    uint32_t indexUsed;
    StoredName* names;  // open addressing by text place: the names of the sets' rows
    uint32_t namesRoom; // slots of `names`, a power of two (0 before the first set row)
    uint32_t namesUsed;
};

// Gives every block back and starts over with rows of `shape`, obtaining at most `bound` bytes.
void emptyStore(RowStore& store, RowShape shape, size_t bound);
// Appends a row of three texts (null: an empty cell), or a run (in a RunRows store). False when
// memory ran out: the store is full, the row is held instead of the one held before, and every
// later row is held in its turn.
bool storeTextRow(RowStore& store, const char* first, const char* second, const char* third);
bool storeRunRow(RowStore& store, const RunRow& run);
// A twin row, in a TextRows store.
bool storeTwinRow(RowStore& store, const TwinRow& twin);
// Rows to show: those stored, and the held row once heldShown is set.
uint32_t shownRows(const RowStore& store);
// The text of cell `column` (below rowColumns) of row `row` (below shownRows) into `text`
// (TextSize bytes).
void rowCell(const RowStore& store, uint32_t row, int column, char* text,
             CellForm form = ShownCell);

// What ordering the rows looks at, without making cells: the text of a cell of a stored row of
// texts ("" for an empty cell or a run), and the length of a stored run (0 for a row of texts).
const char* storedText(const RowStore& store, uint32_t row, int column);
uint64_t storedRunLength(const RowStore& store, uint32_t row);
// The set of identical files of a stored twin row (0 for none, and for every other row), and the
// larger of its two sizes (0 for a row without sizes).
uint32_t storedCopySet(const RowStore& store, uint32_t row);
// What the set row `row` told of its File A (column 0) or File B (column 1); {} for a row in no
// set.
CopyName storedCopyName(const RowStore& store, uint32_t row, int column);
// Whether a stored row is a twin row (written by storeTwinRow).
bool storedTwin(const RowStore& store, uint32_t row);
uint64_t storedSize(const RowStore& store, uint32_t row);

// The columns a header click orders by, and how.
enum RowOrder : int {
    FileOrder = -1, // as the job listed them
    ByFileA = 0,    // the folder modes: File A, then File B, A to Z
    ByFileB = 1,    // File B, then File A
    ByPercent = 2,  // the percentage, highest first
    BySet = 3,      // the set of identical files, first set first; rows in no set after them
    BySize = 4,     // the larger file's size, largest first
    ByLength = 5,   // File mode: the run's length, longest first
};
// Fills `order` with the places of the `count` rows shown, ordered by `by` (reversed when asked);
// rows that tie keep the order they were listed in. A comparison's "Start" row stays first
// and the closing row (the last) stays last.
void orderRows(const RowStore& store, RowOrder by, bool reversed, uint32_t* order, uint32_t count);
