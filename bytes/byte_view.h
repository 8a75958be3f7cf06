// The byte view's portable core: the two files of a comparison open for reading, a screenful of
// 16-byte lines read on demand, each line as text with its differing bytes marked, and the search
// for the next or the previous run of differing bytes, made in steps so that a window can stop it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "files/file_stamp.h"

constexpr uint32_t LineBytes = 16;
constexpr uint32_t MostLines = 512;       // the most lines one screenful holds
constexpr uint32_t LineTextSize = 512;    // room for one line's text, in UTF-8 (LineCells and
                                          // up to two more bytes for each of 32 text cells)
constexpr uint32_t SearchBlock = 1 << 20; // bytes of each file one pass of a search reads

// Why the pair could not be opened, for the user.
enum PairProblem : uint32_t {
    PairOpen = 0, // both files are open
    UnopenedA,    // File A cannot be opened or sized
    UnopenedB,    // File B cannot be opened or sized
};

// The two files as the view holds them. Others may write, cut short or delete them while they are
// open, so every read is checked against what they looked like when the view opened them.
struct BytePair {
    FileHandle fileA;
    FileHandle fileB;
    uint64_t sizeA; // when the view opened it: the bytes it reads and shows
    uint64_t sizeB;
    bool changedA; // size or write time differ from those the comparison saw
    bool changedB;
    FileStamp openedA; // as the view opened it
    FileStamp openedB;
    FileStamp seenA; // as the last read or check found it
    FileStamp seenB;
    bool alteredA; // changed since the view opened it: a short read, another size or write time
    bool alteredB;
};

// Opens both files for viewing (others may go on writing and deleting them), and tells whether
// either changed since the comparison that took `comparedA` and `comparedB`. Holds nothing when
// it fails.
PairProblem openPair(BytePair& pair, const char* pathA, const char* pathB,
                     const FileStamp& comparedA, const FileStamp& comparedB);
void closePair(BytePair& pair);
// Looks at both files again; true when this found a change since the view opened them that no
// read or check had found before.
bool checkPair(BytePair& pair);
// What the view says of changes to the files, since the comparison or while shown, or "" when
// there are none; room for TextSize bytes.
void changeText(const BytePair& pair, char* text);
// Bytes of the longer file: the view's extent.
uint64_t pairLength(const BytePair& pair);
uint64_t lineStart(uint64_t offset);

struct Screen {
    uint64_t top;   // offset of the first line, a multiple of LineBytes
    uint32_t lines; // lines held
    uint32_t gotA;  // bytes of File A held from `top`
    uint32_t gotB;
    uint32_t wantA; // bytes File A had from `top` when opened: those past gotA it has lost since
    uint32_t wantB;
    bool failed; // a read failed: the bytes held are not the file's
    uint8_t a[MostLines * LineBytes];
    uint8_t b[MostLines * LineBytes];
};

// Reads `lines` lines from `top` of both files; false when a read failed.
bool readScreen(BytePair& pair, uint64_t top, uint32_t lines, Screen& screen);
// Bit i set when byte i of the line is marked: the two files differ there, or one of them has no
// byte there because it is the shorter. A byte a file has lost since the view opened it is no
// difference the view can tell, and is not marked.
uint32_t lineMarks(const Screen& screen, uint32_t line);

// Where a line's parts stand, in character cells from its start, for files of this length.
struct LineLayout {
    uint32_t hexDigits;     // the offset in hexadecimal, at least 8 digits
    uint32_t decimalDigits; // and in decimal
    uint32_t sideA;         // first cell of File A's hexadecimal bytes
    uint32_t sideB;
    uint32_t cells; // the whole line
};
LineLayout layoutFor(uint64_t length);
// Cells of one side: the bytes in hexadecimal, two spaces, the bytes as text.
constexpr uint32_t SideHexCells = LineBytes * 3 - 1;
constexpr uint32_t SideTextAt = SideHexCells + 2;
constexpr uint32_t LineCells = 256; // room for the cells of a line of any length's offsets
// One character cell: a character of the Basic Multilingual Plane, as UTF-16 has it.
using Cell = char16_t;
// The line as the view shows it, a cell per character: offset in hexadecimal and decimal, then
// for each file its bytes in hexadecimal and as text (shownCharacter), a byte a file does not
// have as blanks, and one it has lost since the view opened it as LostByte in hexadecimal and a
// blank in text. Fills layout.cells cells.
constexpr char LostByte[] = "--";
void lineCells(const Screen& screen, uint32_t line, const LineLayout& layout, Cell* cells);
// The same line in UTF-8, ended.
void lineText(const Screen& screen, uint32_t line, const LineLayout& layout, char* text);
// One byte as the text part shows it: the Western code page's character (Windows-1252), a dot for
// controls and for the five places the code page leaves empty.
Cell shownCharacter(uint8_t value);

// A search for the nearest run of differing bytes after or before an offset, in steps. The bytes
// past the shorter file count as one run from the shorter size, as their row in the list does.
struct RunSearch {
    bool forward;
    uint64_t from;      // the search looks past (or before) this offset
    uint64_t next;      // forward: where the next block begins; backward: where it ends
    uint32_t blockSize; // bytes of each file per block
    uint8_t* blockA;    // blockSize + 1 bytes each: a block and the byte before it
    uint8_t* blockB;
    bool over; // nothing more to read
    bool found;
    bool failed;     // a read failed
    uint64_t result; // the run's first byte, once found
};

// Starts a search from `from`; false when its blocks cannot be had.
bool beginSearch(RunSearch& search, const BytePair& pair, uint64_t from, bool forward,
                 uint32_t blockSize);
// Reads and scans at most about `budget` bytes of each file; true once the search is over.
bool stepSearch(RunSearch& search, BytePair& pair, uint64_t budget);
void endSearch(RunSearch& search);

// The `count` bytes of one file from `first` as hexadecimal text, 16 a line, into `text` (room
// for count * 3 + 1 bytes); false when a read failed.
bool bytesAsHex(BytePair& pair, bool fileB, uint64_t first, uint64_t count, char* text);
// Room bytesAsHex needs for `count` bytes.
size_t hexTextRoom(uint64_t count);
// An offset as the user types it: decimal, or hexadecimal after 0x; false when it is not one.
bool parseOffset(const char* text, uint64_t* offset);
