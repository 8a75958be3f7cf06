// The byte view's portable core: reading on demand, the lines' text and the run search.
#include "bytes/byte_view.h"

#include <algorithm>

#include "base/text.h"
#include "compare/block_scan.h"
#include "files/files.h"

namespace {

// Reads `count` bytes from `offset` of `file`, as many as the file has; false when a read failed.
bool readAt(FileHandle file, uint64_t offset, uint8_t* into, uint32_t count, uint32_t* got) {
    *got = 0;
    // A file that ends before `offset` is asked for 0 bytes (see bytesFrom), and that counts as a
    // good read with `*got` left at 0.
    if (count == 0) return true;
    if (!fileLayer.seekTo(file, offset)) return false;
    // One call may bring fewer bytes than asked, so the loop goes on until `count` have come or a
    // call brings none. A short total still returns true: readBlocks and bytesAsHex compare `got`
    // with what they wanted.
    while (*got < count) {
        int64_t arrived = fileLayer.readBytes(file, into + *got, count - *got);
        if (arrived < 0) return false;
        if (arrived == 0) break;
        *got += uint32_t(arrived);
    }
    return true;
}

// Whether one file still looks as it did when the view opened it, `short` when a read of it came
// back with fewer bytes than it had then; a change found stays found. True when this found it.
bool noteStamp(BytePair& pair, bool fileB, bool cutShort) {
    FileStamp now = stampOf(fileB ? pair.fileB : pair.fileA);
    (fileB ? pair.seenB : pair.seenA) = now;
    bool& altered = fileB ? pair.alteredB : pair.alteredA;
    bool found = !altered && (cutShort || !(now == (fileB ? pair.openedB : pair.openedA)));
    altered |= found;
    return found;
}

// Reads as readAt does from one file of the pair, and checks the file after the read, when a
// change that came before or during it shows.
bool readSide(BytePair& pair, bool fileB, uint64_t offset, uint8_t* into, uint32_t count,
              uint32_t* got) {
    bool read = readAt(fileB ? pair.fileB : pair.fileA, offset, into, count, got);
    noteStamp(pair, fileB, read && *got < count);
    return read;
}

// Bytes of a file of `size` from `offset`, at most `most`.
uint32_t bytesFrom(uint64_t size, uint64_t offset, uint32_t most) {
    // The test comes first because `size - offset` would wrap below zero. The minimum is taken in
    // 64 bits so that a remainder over 4 GiB is limited before it is narrowed.
    return offset >= size ? 0 : uint32_t(std::min<uint64_t>(size - offset, most));
}

// Zero still takes one digit; 255 in base 16 divides once, to 15, and gives 2.
uint32_t digitsOf(uint64_t value, uint32_t base) {
    uint32_t digits = 1;
    for (; value >= base; value /= base) ++digits;
    return digits;
}

Cell* putPadded(Cell* at, const char* digits, uint32_t width, char pad) {
    for (uint32_t length = textLength(digits); length < width; ++length) *at++ = Cell(pad);
    for (; *digits; ++digits) *at++ = Cell(*digits);
    return at;
}

Cell* putSpaces(Cell* at, uint32_t count) {
    return std::fill_n(at, count, Cell(' '));
}

Cell* putHexOffset(Cell* at, uint64_t offset, uint32_t width) {
    char digits[17];
    uint32_t length = digitsOf(offset, 16);
    for (uint32_t place = 0; place < length; ++place)
        digits[length - 1 - place] = "0123456789ABCDEF"[(offset >> (4 * place)) & 0xF];
    digits[length] = '\0';
    return putPadded(at, digits, width, '0');
}

// One side of a line: `held` bytes, then up to `wanted` bytes the file has lost.
Cell* putSide(Cell* at, const uint8_t* bytes, uint32_t held, uint32_t wanted) {
    for (uint32_t place = 0; place < LineBytes; ++place) {
        if (place) *at++ = ' ';
        if (place < held) {
            *at++ = Cell("0123456789ABCDEF"[bytes[place] >> 4]);
            *at++ = Cell("0123456789ABCDEF"[bytes[place] & 0xF]);
        } else if (place < wanted) {
            *at++ = Cell(LostByte[0]);
            *at++ = Cell(LostByte[1]);
        } else {
            at = putSpaces(at, 2);
        }
    }
    at = putSpaces(at, 2);
    for (uint32_t place = 0; place < LineBytes; ++place)
        *at++ = place < held ? shownCharacter(bytes[place]) : Cell(' ');
    return at;
}

// The run starts in bytes [0, count) of the two blocks, a start at 0 counted only when
// `firstCounts`: forward the first is `from` itself, backward the byte before the block. The
// first start when `first`, else the last; false when there is none.
bool runStartIn(const uint8_t* a, const uint8_t* b, uint32_t count, bool firstCounts, bool first,
                uint32_t* start) {
    // The loop hops from the start of a run to its end and on to the next. With differences at 2,
    // 3 and 7 of 10 bytes, `begins` is 2, then 7: `first` returns at 2, otherwise the last one
    // stored, 7, stands.
    bool any = false;
    for (uint32_t at = 0; at < count;) {
        uint32_t begins = firstDifference(a, b, at, count);
        if (begins == count) break;
        if (begins > 0 || firstCounts) {
            *start = begins;
            any = true;
            if (first) return true;
        }
        // Also leaves behind a run at 0 that did not count, so that its later bytes are not taken
        // for a start.
        at = firstAgreement(a, b, begins, count);
    }
    return any;
}

bool readBlocks(RunSearch& search, BytePair& pair, uint64_t offset, uint32_t count) {
    uint32_t gotA = 0, gotB = 0;
    if (readSide(pair, false, offset, search.blockA, count, &gotA) &&
        readSide(pair, true, offset, search.blockB, count, &gotB) && gotA == count && gotB == count)
        return true;
    search.failed = search.over = true; // a file shorter than it said is a failed read too
    return false;
}

void foundAt(RunSearch& search, uint64_t offset) {
    search.found = search.over = true;
    search.result = offset;
}

// One forward block: from `next` (a byte already looked at, or `from`) to the shorter end.
void forwardStep(RunSearch& search, BytePair& pair) {
    uint64_t shorter = std::min(pair.sizeA, pair.sizeB);
    uint32_t count = bytesFrom(shorter, search.next, search.blockSize + 1);
    if (count < 2) { // no byte after `next` to start a run
        if (pair.sizeA != pair.sizeB && search.from < shorter) return foundAt(search, shorter);
        search.over = true;
        return;
    }
    if (!readBlocks(search, pair, search.next, count)) return;
    uint32_t start;
    if (runStartIn(search.blockA, search.blockB, count, false, true, &start))
        return foundAt(search, search.next + start);
    search.next += count - 1; // the last byte read is the next block's first
}

// One backward block: the bytes before `next`, with the byte before them for context.
void backwardStep(RunSearch& search, BytePair& pair) {
    if (search.next == 0) {
        search.over = true;
        return;
    }
    uint64_t low = search.next > search.blockSize ? search.next - search.blockSize : 0;
    uint64_t read = low > 0 ? low - 1 : 0;
    uint32_t count = uint32_t(search.next - read);
    if (!readBlocks(search, pair, read, count)) return;
    uint32_t start;
    if (runStartIn(search.blockA, search.blockB, count, read == 0, false, &start))
        return foundAt(search, read + start);
    search.next = low;
}

// 16 stands for no digit: it is no smaller than either base parseOffset uses, so one comparison
// there refuses it.
uint32_t hexValue(char digit) {
    if (digit >= '0' && digit <= '9') return uint32_t(digit - '0');
    if (digit >= 'a' && digit <= 'f') return uint32_t(digit - 'a' + 10);
    if (digit >= 'A' && digit <= 'F') return uint32_t(digit - 'A' + 10);
    return 16;
}

} // namespace

PairProblem openPair(BytePair& pair, const char* pathA, const char* pathB,
                     const FileStamp& comparedA, const FileStamp& comparedB) {
    pair = {};
    pair.fileA = fileLayer.openForViewing(pathA);
    pair.fileB = fileLayer.openForViewing(pathB);
    FileStamp nowA = stampOf(pair.fileA), nowB = stampOf(pair.fileB);
    PairProblem problem = !nowA.known ? UnopenedA : !nowB.known ? UnopenedB : PairOpen;
    if (problem != PairOpen) {
        closePair(pair);
        return problem;
    }
    pair.sizeA = nowA.size;
    pair.sizeB = nowB.size;
    pair.changedA = !(nowA == comparedA);
    pair.changedB = !(nowB == comparedB);
    pair.openedA = pair.seenA = nowA;
    pair.openedB = pair.seenB = nowB;
    return PairOpen;
}

// Takes a pair with one file open, as openPair leaves it on failure, and clears the handles so
// that a second call closes nothing twice.
void closePair(BytePair& pair) {
    if (pair.fileA) fileLayer.closeFile(pair.fileA);
    if (pair.fileB) fileLayer.closeFile(pair.fileB);
    pair.fileA = pair.fileB = 0;
}

bool checkPair(BytePair& pair) {
    bool foundA = noteStamp(pair, false, false);
    return noteStamp(pair, true, false) || foundA;
}

void changeText(const BytePair& pair, char* text) {
    bool altered = pair.alteredA || pair.alteredB;
    bool a = altered ? pair.alteredA : pair.changedA, b = altered ? pair.alteredB : pair.changedB;
    copyText(a && b ? "Files A and B have" : a ? "File A has" : b ? "File B has" : "", text);
    if (!a && !b) return;
    if (!altered) {
        appendText(text, " changed since the comparison (size or write time): the rows may no "
                         "longer match the bytes shown.");
        return;
    }
    appendText(text, " changed while shown: the rows may no longer match the bytes shown");
    bool lost = (pair.alteredA && pair.seenA.size < pair.sizeA) ||
                (pair.alteredB && pair.seenB.size < pair.sizeB) || !pair.seenA.known ||
                !pair.seenB.known;
    appendText(text, lost ? ", and -- marks bytes a file no longer has." : ".");
}

uint64_t pairLength(const BytePair& pair) {
    return std::max(pair.sizeA, pair.sizeB);
}

uint64_t lineStart(uint64_t offset) {
    return offset - offset % LineBytes;
}

bool readScreen(BytePair& pair, uint64_t top, uint32_t lines, Screen& screen) {
    lines = std::min(lines, MostLines);
    screen.top = top;
    screen.lines = lines;
    uint32_t room = lines * LineBytes;
    screen.wantA = bytesFrom(pair.sizeA, top, room);
    screen.wantB = bytesFrom(pair.sizeB, top, room);
    bool readA = readSide(pair, false, top, screen.a, screen.wantA, &screen.gotA);
    bool readB = readSide(pair, true, top, screen.b, screen.wantB, &screen.gotB);
    screen.failed = !readA || !readB;
    return !screen.failed;
}

uint32_t lineMarks(const Screen& screen, uint32_t line) {
    uint32_t marks = 0;
    for (uint32_t place = 0; place < LineBytes; ++place) {
        uint32_t at = line * LineBytes + place;
        bool inA = at < screen.gotA, inB = at < screen.gotB;
        if ((!inA && at < screen.wantA) || (!inB && at < screen.wantB)) continue; // lost
        if (inA != inB || (inA && screen.a[at] != screen.b[at])) marks |= 1u << place;
    }
    return marks;
}

LineLayout layoutFor(uint64_t length) {
    // The widest offset is that of the last byte. For 1,000,000 bytes it is 999,999: 8 hexadecimal
    // digits, 6 decimal ones, `sideA` 19, `sideB` 87 and 152 cells in all.
    uint64_t last = length ? length - 1 : 0;
    LineLayout layout = {};
    layout.hexDigits = std::max(8u, digitsOf(last, 16));
    layout.decimalDigits = digitsOf(last, 10);
    layout.sideA = layout.hexDigits + 2 + layout.decimalDigits + 3;
    layout.sideB = layout.sideA + SideTextAt + LineBytes + 3;
    layout.cells = layout.sideB + SideTextAt + LineBytes;
    return layout;
}

Cell shownCharacter(uint8_t value) {
    // Controls, and the places the code page leaves undefined (shown as C1 controls), as dots.
    bool control = value < 32 || value == 127 || value == 0x81 || value == 0x8D || value == 0x8F ||
                   value == 0x90 || value == 0x9D;
    return control ? Cell('.') : Cell(westernCharacter(value));
}

void lineCells(const Screen& screen, uint32_t line, const LineLayout& layout, Cell* cells) {
    uint64_t offset = screen.top + uint64_t(line) * LineBytes;
    char decimal[21];
    formatDecimal(offset, decimal);
    Cell* at = putHexOffset(cells, offset, layout.hexDigits);
    at = putSpaces(at, 2);
    at = putPadded(at, decimal, layout.decimalDigits, ' ');
    at = putSpaces(at, 3);
    uint32_t first = line * LineBytes;
    auto held = [&](uint32_t got) { return got > first ? std::min(got - first, LineBytes) : 0u; };
    at = putSide(at, screen.a + first, held(screen.gotA), held(screen.wantA));
    at = putSpaces(at, 3);
    putSide(at, screen.b + first, held(screen.gotB), held(screen.wantB));
}

void lineText(const Screen& screen, uint32_t line, const LineLayout& layout, char* text) {
    Cell cells[LineCells];
    lineCells(screen, line, layout, cells);
    for (uint32_t cell = 0; cell < layout.cells; ++cell) text = putCharacter(cells[cell], text);
    *text = '\0';
}

bool beginSearch(RunSearch& search, const BytePair& pair, uint64_t from, bool forward,
                 uint32_t blockSize) {
    search = {};
    search.forward = forward;
    search.from = search.next = from;
    // A block of 0 bytes would let a step advance by nothing, so the size is at least 1.
    search.blockSize = std::max(blockSize, 1u);
    search.blockA = fileLayer.obtainBlock(search.blockSize + 1);
    search.blockB = search.blockA ? fileLayer.obtainBlock(search.blockSize + 1) : nullptr;
    if (!search.blockB) {
        endSearch(search);
        return false;
    }
    if (forward) return true;
    // Backward, nothing starts a run between the shorter end and the longer one but that end.
    uint64_t shorter = std::min(pair.sizeA, pair.sizeB);
    if (pair.sizeA != pair.sizeB && from > shorter) foundAt(search, shorter);
    // Below the shorter end both files have bytes, so the backward blocks can be read whole from
    // each.
    search.next = std::min(from, shorter);
    return true;
}

bool stepSearch(RunSearch& search, BytePair& pair, uint64_t budget) {
    for (uint64_t read = 0; !search.over && read < budget; read += search.blockSize)
        search.forward ? forwardStep(search, pair) : backwardStep(search, pair);
    return search.over;
}

void endSearch(RunSearch& search) {
    if (search.blockA) fileLayer.releaseBlock(search.blockA);
    if (search.blockB) fileLayer.releaseBlock(search.blockB);
    search.blockA = search.blockB = nullptr;
}

size_t hexTextRoom(uint64_t count) {
    return size_t(count) * 3 + count / LineBytes + 2;
}

bool bytesAsHex(BytePair& pair, bool fileB, uint64_t first, uint64_t count, char* text) {
    uint8_t bytes[4096];
    char* at = text;
    for (uint64_t done = 0; done < count;) {
        uint32_t want = uint32_t(std::min<uint64_t>(count - done, sizeof bytes)), got = 0;
        if (!readSide(pair, fileB, first + done, bytes, want, &got) || got != want) return false;
        for (uint32_t place = 0; place < got; ++place, ++done) {
            if (done % LineBytes != 0)
                *at++ = ' ';
            else if (done != 0)
                *at++ = '\n';
            *at++ = "0123456789ABCDEF"[bytes[place] >> 4];
            *at++ = "0123456789ABCDEF"[bytes[place] & 0xF];
        }
    }
    *at = '\0';
    return true;
}

bool parseOffset(const char* text, uint64_t* offset) {
    while (*text == ' ') ++text;
    bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    if (hex) text += 2;
    uint32_t base = hex ? 16 : 10;
    uint64_t value = 0;
    const char* digit = text;
    for (; *digit && *digit != ' '; ++digit) {
        uint32_t place = hexValue(*digit);
        // Checked before the multiplication, which could overflow: 18446744073709551615 still
        // passes, and with a last digit of 6 it is refused.
        if (place >= base || value > (UINT64_MAX - place) / base) return false;
        value = value * base + place;
    }
    while (*digit == ' ') ++digit;
    // Anything after the closing spaces, such as the 34 of "12 34", refuses the text, and
    // `*offset` is then left as it was.
    if (digit == text || *digit) return false;
    *offset = value;
    return true;
}
