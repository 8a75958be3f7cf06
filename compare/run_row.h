// The columns of each mode and the cells of the rows the engine hands over (a File-mode run, a
// twin pair), made from what it found: the same text in the window, the saved text, the console
// companion and the tests.
#pragma once

#include "compare/job.h"

// The columns of each kind of row: how many, and their headings as the window's list, the saved
// text and the console companion's CSV header show them. File mode lists runs of differing
// bytes, both folder modes twins.
constexpr int MostColumns = 5;
struct ModeColumns {
    int count;
    const char* headings[MostColumns];
};
constexpr ModeColumns RunRowColumns = {3, {"Position", "Length", "Details"}};
constexpr ModeColumns TwinRowColumns = {5, {"File A", "File B", "%", "Set", "Size"}};
constexpr int RunColumns = RunRowColumns.count, TwinColumns = TwinRowColumns.count;
// The columns of a CompareMode's rows.
inline const ModeColumns& modeColumns(uint32_t mode) {
    return mode == FileMode ? RunRowColumns : TwinRowColumns;
}

// The columns of a twin row, in their order.
enum TwinColumn { FileAColumn, FileBColumn, PercentColumn, SetColumn, SizeColumn };
// How a Size cell is written: in a few digits and a unit for the list, in bytes for the text
// that is copied or saved and for the console companion. Two files of different sizes show
// both, "1.4 MB / 1.5 MB".
enum CellForm { ShownCell, ExactCell };
// Cell `column` of a twin row into `text` (TextSize bytes): File A and File B as they are, "%"
// in decimal, Set the set's number (empty for near twins) and Size in `form`.
void formatTwinCell(const TwinRow& row, int column, CellForm form, char* text);

// Room for the position or the length: the 20 digits of the largest 64-bit value and the end.
constexpr uint32_t RunNumberSize = 21;

// A File-mode row of a comparison with moved bytes allowed: a stretch between two shared runs
// (compare/alignment.h), `lengthA` bytes at positionA in File A where File B has `lengthB` at
// positionB, one of the two lengths possibly 0.
struct MovedRow {
    uint64_t positionA, positionB;
    uint64_t lengthA, lengthB;
    uint8_t firstA[RunDetailLimit]; // its first min(lengthA, RunDetailLimit) bytes in File A
    uint8_t firstB[RunDetailLimit]; // and in File B
};
// Room for a moved row's position or length: two numbers, " / " and the end.
constexpr uint32_t MovedNumberSize = 2 * RunNumberSize + 3;
// "Position" and "Length" as File A's and File B's, "1000 / 1001", and "Details" (at most
// TextSize bytes with the end): `Only in File A: ".."`, `Only in File B: ".."` or
// `Changed: File A is "..", File B is ".."`, the bytes shown as formatRunCells shows them.
void formatMovedCells(const MovedRow& row, char* position, char* length, char* details);

// "Position" and "Length" in decimal, and "Details" (at most TextSize bytes with the end):
// `File A is "..", File B is ".."`, the run's first bytes as describeRun shows them: quoted
// while they are text, else in hexadecimal (`File A is 89 50 4E 47, File B is 89 50 4E 00`).
void formatRunCells(const RunRow& row, char* position, char* length, char* details);
