// The cells of a File-mode row and of a twin row.
#include "compare/run_row.h"

#include <algorithm>

#include "base/size_text.h"
#include "base/text.h"

namespace {

// Any form other than ExactCell gets the short text with a unit.
void formatSizeIn(CellForm form, uint64_t size, char* text) {
    if (form == ExactCell)
        formatDecimal(size, text);
    else
        formatSize(size, text);
}

} // namespace

void formatRunCells(const RunRow& row, char* position, char* length, char* details) {
    formatDecimal(row.position, position);
    formatDecimal(row.length, length);
    char shownA[3 * RunDetailLimit + 3], shownB[3 * RunDetailLimit + 3]; // room for describeRun
    // The minimum is taken in 64 bits before narrowing: a run of 4294967296 bytes cast first would
    // become 0 and show no bytes.
    describeRun(row.firstA, row.firstB, uint32_t(std::min<uint64_t>(row.length, RunDetailLimit)),
                shownA, shownB);
    copyText("File A is ", details);
    // The innermost call runs first, so the text grows in reading order: File A's bytes, the
    // separator, File B's bytes.
    appendText(appendText(appendText(details, shownA), ", File B is "), shownB);
}

namespace {

// One side's first bytes as describeRun shows a run's, decided on that side alone: a moved row's
// two sides have lengths of their own, or only one side.
void appendRunBytes(char* details, const uint8_t* first, uint64_t length) {
    char shown[3 * RunDetailLimit + 3], same[3 * RunDetailLimit + 3];
    // The same bytes go in as both sides, so the choice between quotes and hexadecimal rests on
    // them alone; the second result is dropped.
    describeRun(first, first, uint32_t(std::min<uint64_t>(length, RunDetailLimit)), shown, same);
    appendText(details, shown);
}

// Writes 1000 and 1001 as "1000 / 1001"; `text` needs up to 44 bytes, two numbers of 20 digits,
// the separator and the end.
void formatPair(uint64_t first, uint64_t second, char* text) {
    char number[RunNumberSize];
    formatDecimal(first, text);
    formatDecimal(second, number);
    appendText(appendText(text, " / "), number);
}

} // namespace

void formatMovedCells(const MovedRow& row, char* position, char* length, char* details) {
    formatPair(row.positionA, row.positionB, position);
    formatPair(row.lengthA, row.lengthB, length);
    // With no bytes on File B's side, firstB holds nothing to show and is not read.
    if (row.lengthB == 0) {
        copyText("Only in File A: ", details);
        return appendRunBytes(details, row.firstA, row.lengthA);
    }
    if (row.lengthA == 0) {
        copyText("Only in File B: ", details);
        return appendRunBytes(details, row.firstB, row.lengthB);
    }
    // Each side picks its own form here, so one may be quoted and the other hexadecimal.
    copyText("Changed: File A is ", details);
    appendRunBytes(details, row.firstA, row.lengthA);
    appendText(details, ", File B is ");
    appendRunBytes(details, row.firstB, row.lengthB);
}

void formatTwinCell(const TwinRow& row, int column, CellForm form, char* text) {
    // Emptied first, so a twin without a set number and a column outside the enum both leave an
    // empty cell.
    text[0] = '\0';
    switch (column) {
    case FileAColumn: return copyText(row.fileA, text);
    case FileBColumn: return copyText(row.fileB, text);
    case PercentColumn: return formatDecimal(row.percent, text);
    case SetColumn:
        if (row.copySet) formatDecimal(row.copySet, text);
        return;
    case SizeColumn: break;
    default: return;
    }
    formatSizeIn(form, row.sizeA, text);
    // The sizes are compared, not their texts, so two different sizes are both shown even if their
    // short forms read alike.
    if (row.sizeB == row.sizeA) return;
    char second[SizeTextSize];
    formatSizeIn(form, row.sizeB, second);
    appendText(appendText(text, " / "), second);
}
